#include "app/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>

TEST(InstanceChannelTest, ALaterStartHandsItsLinkToTheRunningOne)
{
    const QString name = QStringLiteral("oratelle-test-") + QUuid::createUuid().toString(QUuid::Id128);
    EXPECT_FALSE(sendInstanceNotice(name, QStringLiteral("link"), QStringLiteral("x://y"), 200)) << "nobody runs yet";

    InstanceServer running(name);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(&running, &InstanceServer::noticeReceived,
                     [&](const QString &kind, const QString &value) { received << kind + QLatin1Char('|') + value; });
    const QString link = QStringLiteral("io.supabase.oratelle://login-callback#access_token=a&type=recovery");
    EXPECT_TRUE(sendInstanceNotice(name, QStringLiteral("link"), link));
    QElapsedTimer guard;
    guard.start();
    while (received.isEmpty() && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, QStringList{QStringLiteral("link|") + link});

    // A second instance of the same name does not take over a live one.
    InstanceServer second(name);
    EXPECT_FALSE(second.listen());
}
