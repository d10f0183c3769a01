#include "app/InstanceChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QString freshName()
{
    return QDir::tempPath() + QStringLiteral("/oratelle-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

QStringList noticesWithin(InstanceServer &server, const std::function<void()> &send, int limitMs)
{
    QStringList received;
    const QMetaObject::Connection connection =
        QObject::connect(&server, &InstanceServer::noticeReceived, [&](const QString &kind, const QString &value) {
            received << kind + QLatin1Char('|') + value;
        });
    send();
    QElapsedTimer guard;
    guard.start();
    while (received.isEmpty() && guard.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    return received;
}

// The other end as a process of another user would show.
const PeerUserReader anotherUser = [](qintptr) { return std::optional<uint>(uint(geteuid()) + 1); };
} // namespace

TEST(InstanceChannelTest, ALaterStartHandsItsLinkToTheRunningOne)
{
    const QString name = freshName();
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

TEST(InstanceChannelTest, NothingCrossesToOrFromAnotherUser)
{
    const QString name = freshName();
    const QString link = QStringLiteral("io.supabase.oratelle://login-callback#access_token=secret");
    // The listening end belongs to another user: the link is not sent.
    InstanceServer running(name);
    ASSERT_TRUE(running.listen());
    bool sent = true;
    EXPECT_EQ(
        noticesWithin(
            running, [&] { sent = sendInstanceNotice(name, QStringLiteral("link"), link, 1000, anotherUser); }, 500),
        QStringList());
    EXPECT_FALSE(sent);

    // A start of another user is not listened to.
    InstanceServer guarded(freshName(), anotherUser);
    ASSERT_TRUE(guarded.listen());
    EXPECT_EQ(noticesWithin(
                  guarded, [&] { sendInstanceNotice(guarded.name(), QStringLiteral("link"), link); }, 500),
              QStringList());

    // A socket of another user is no running instance of ours: a start takes the name over.
    InstanceServer ours(name, anotherUser);
    EXPECT_TRUE(ours.listen());
}

TEST(InstanceChannelTest, TheSocketLiesInAFolderOnlyTheUserEnters)
{
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir folder;
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    const auto privateToUser = [](const QString &path) {
        const QFileInfo info(path);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        return info.isDir() && !info.isSymLink() && info.ownerId() == uint(geteuid()) &&
               (info.permissions() & others) == 0;
    };
    for (const auto &[permissions, taken] :
         {std::pair{QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true},
          std::pair{QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther,
                    false}}) {
        ASSERT_TRUE(QFile::setPermissions(runtime, permissions));
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        const QString name = defaultInstanceName();
        const QString used = QFileInfo(name).absolutePath();
        EXPECT_EQ(used == runtime, taken) << used.toStdString();
        EXPECT_TRUE(privateToUser(used)) << used.toStdString();
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("oratelle-")));
    }
    if (previous.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous);
}
