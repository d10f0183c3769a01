// Keep-awake over a private session bus: the test starts its own dbus-daemon and registers a
// fake org.freedesktop.ScreenSaver on it.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestWait.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/ScreenSaverKeepAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Answers Inhibit and UnInhibit like a desktop's screen saver service. It logs each call as text
// and keeps the cookies still held, so tests can check both the order of calls and what is left
// over.
class FakeScreenSaver : public QDBusVirtualObject
{
public:
    QStringList calls;
    std::set<uint> held;
    // The first Inhibit gets 41 and the next 42, so tests can name the exact cookie.
    uint nextCookie = 41;

    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false tells Qt that the message was not handled here, which also covers calls
        // to other interfaces on this path.
        if (message.interface() != QStringLiteral("org.freedesktop.ScreenSaver"))
            return false;
        if (message.member() == QStringLiteral("Inhibit")) {
            const uint cookie = nextCookie++;
            held.insert(cookie);
            calls << QStringLiteral("Inhibit(%1, %2) -> %3")
                         .arg(message.arguments().value(0).toString(), message.arguments().value(1).toString())
                         .arg(cookie);
            // The cookie is sent as an unsigned integer, the type that UnInhibit reads back.
            connection.send(message.createReply(QVariant::fromValue(cookie)));
            return true;
        }
        if (message.member() == QStringLiteral("UnInhibit")) {
            const uint cookie = message.arguments().value(0).toUInt();
            // Erasing an unknown cookie does nothing to the set, but the call is still logged and
            // would show up in the comparison of calls.
            held.erase(cookie);
            calls << QStringLiteral("UnInhibit(%1)").arg(cookie);
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
};

// Each test gets its own bus daemon with two connections, one for the fake service and one for the
// code under test, so calls really travel over the bus and never touch the desktop's own session.
class PromptingSessionKeepAwakeDbus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeepAwakeSerializer::clearOwner();
        // GoogleTest still runs TearDown after a skip in SetUp, so the cleanup has to cope with
        // connections that were never made and a daemon that was never started.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Without forking, the daemon stays this process's child and can be killed in TearDown. It
        // prints its address as a line on standard output, which is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("saver")));
        ASSERT_TRUE(service->isConnected());
        // The object is registered before the service name, so a caller that can find the name
        // also finds the object.
        ASSERT_TRUE(service->registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake));
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("app")));
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override
    {
        KeepAwakeSerializer::clearOwner();
        // The local handles are dropped first and then Qt's named connections, all while the
        // daemon still runs. The names are used again by the next test, which must connect to its
        // own new bus.
        client.reset();
        service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished();
        }
    }

    QProcess daemon;
    QString address;
    FakeScreenSaver fake;
    std::unique_ptr<QDBusConnection> service;
    std::unique_ptr<QDBusConnection> client;
    // Declared before the scheduler, which takes its address.
    FakeClock clock;
    FakeTimerScheduler timers{&clock};
};

// The second request for the same state must not reach the bus. A second Inhibit would take cookie
// 42 and leave a hold behind after the single release.
TEST_F(PromptingSessionKeepAwakeDbus, OneInhibitThenOneUnInhibitWithItsCookie)
{
    ScreenSaverKeepAwake saver(*client);
    KeepAwakeHandle handle([&](bool enabled) { return saver.setEnabled(enabled); }, timers);
    handle.setKeepScreenAwake(true);
    handle.setKeepScreenAwake(true);
    // Waits for the serializer as well as the hold, so that a wrongly queued second request would
    // already have run before the cookies are compared.
    ASSERT_TRUE(waitUntil([&] { return saver.isHeld() && !handle.serializer()->isRunning(); }));
    EXPECT_EQ(fake.held, std::set<uint>{41});
    ASSERT_TRUE(waitUntilFinished(handle.releaseKeepAwakeOnce()));
    ASSERT_TRUE(waitUntil([&] { return fake.held.empty(); }));
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("Inhibit(Oratelle, Voice follow is listening) -> 41"),
                                       QStringLiteral("UnInhibit(41)")}));
    EXPECT_FALSE(saver.isHeld());
}

TEST_F(PromptingSessionKeepAwakeDbus, MissingServiceFailsTheApplyAndTheNextRequestRetries)
{
    // Only the name is withdrawn; the object and the connection stay, so the service can return
    // later in the test.
    service->unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    ScreenSaverKeepAwake saver(*client);
    QStringList failures;
    KeepAwakeHandle handle([&](bool enabled) { return saver.setEnabled(enabled); }, timers,
                           [&](const QString &error) { failures << error; });
    handle.setKeepScreenAwake(true);
    // The error arrives through the handle's failure callback, and its text begins with the D-Bus
    // error name.
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")))
        << failures.first().toStdString();
    EXPECT_FALSE(saver.isHeld());

    ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    handle.setKeepScreenAwake(true); // state unknown after the failure: applies again
    ASSERT_TRUE(waitUntil([&] { return saver.isHeld(); }));
    // The failed attempt never reached the fake, so the retry's hold is the only one.
    EXPECT_EQ(fake.held.size(), 1u);
}

TEST_F(PromptingSessionKeepAwakeDbus, ReleaseNowHandsTheHeldCookieBack)
{
    // What the app's start-up release and quitting do with a hold that is still taken.
    ScreenSaverKeepAwake saver(*client);
    ASSERT_TRUE(waitUntilFinished(saver.setEnabled(true)));
    ASSERT_TRUE(saver.isHeld());
    // The held flag is cleared at once, while the service learns of it later; that is why the next
    // check is immediate and the one on the fake has to wait.
    saver.releaseNow();
    EXPECT_FALSE(saver.isHeld());
    ASSERT_TRUE(waitUntil([&] { return fake.held.empty(); }));
    saver.releaseNow(); // nothing held: no call
    QCoreApplication::processEvents();
    // One Inhibit and one UnInhibit: the second release added nothing.
    EXPECT_EQ(fake.calls.size(), 2);
}

} // namespace
