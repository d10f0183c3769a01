/*
 * Sends window commands from the app's side to a fake host and checks what arrives, what is logged
 * and which state changes. Both sides talk through messengers on a hub private to each test, and
 * the host's answer can be switched between calls. Calls are asynchronous, so each goes through
 * finish(), which returns once the done callback has run. An error from the host is logged, while
 * a host that does not implement a call, or is not there, stays silent.
 */
#include "app/WindowBehavior.h"
#include "core/DesktopWindowCommands.h"
#include "core/Log.h"
#include "core/MethodChannel.h"
#include "core/SharedPreferencesProvider.h"
#include "core/ui/MenuCommandRegistry.h"
#include "output/PrompterOutputRecords.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The host's end of the window-control and output channels, answering as told.
struct FakeHost {
    enum class Answer { success, platformError, none };
    // A hub of its own: the app's "main" endpoint of an earlier test in this program stays apart.
    MessageHub hub;
    // The hub is declared before both messengers because they are built on it; members are also
    // destroyed in reverse order, so it outlasts them.
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger engine{QStringLiteral("main"), hub};
    QStringList calls;
    Answer answer = Answer::success;

    FakeHost()
    {
        // One handler serves both channels, so calls keeps a single order across them. The handler
        // captures this, so a FakeHost must not be copied or moved.
        for (const QString &channel : {desktopWindowControlChannel, prompterOutputMainChannelName}) {
            MethodChannel(channel, &host)
                .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
                    // Each call is recorded as its method, a space and the "enabled" argument. A
                    // command without that argument keeps the space, as in "zoom ".
                    calls << call.method + QLatin1Char(' ') +
                                 call.arguments.toMap().value(QStringLiteral("enabled")).toString();
                    if (answer == Answer::platformError)
                        respond(MethodResult::error(QStringLiteral("window_gone"), QStringLiteral("no window")));
                    else if (answer == Answer::none)
                        respond(MethodResult::notImplemented());
                    else
                        respond(MethodResult::success());
                });
        }
    }
};

// Runs one call and waits until the host has answered it.
void finish(const std::function<void(WindowCommandDone)> &call)
{
    bool done = false;
    // The callback may also run before call returns; done is then already true and the wait ends
    // at once.
    call([&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
}
} // namespace

TEST(WindowCommandsTest, HostFailuresGoToTheDebugSinkAndMissingHostsAreSilent)
{
    FakeHost fake;
    ProgressLineCapture log;
    fake.answer = FakeHost::Answer::platformError;
    finish([&](WindowCommandDone d) { pushAlwaysOnTopToWindow(&fake.engine, true, d); });
    finish([&](WindowCommandDone d) { sendDesktopWindowCommand(&fake.engine, QStringLiteral("zoom"), d); });
    EXPECT_EQ(fake.calls, (QStringList{"setAlwaysOnTop true", "zoom "}));
    EXPECT_EQ(log.lines,
              (QStringList{"Desktop window control setAlwaysOnTop failed: PlatformException(window_gone, no window)",
                           "Desktop window command zoom failed: PlatformException(window_gone, no window)"}));
    log.lines.clear();
    fake.answer = FakeHost::Answer::none;
    finish([&](WindowCommandDone d) { pushAlwaysOnTopToWindow(&fake.engine, false, d); });
    finish([&](WindowCommandDone d) { sendDesktopWindowCommand(&fake.engine, QStringLiteral("minimize"), d); });
    // Without a messenger the done callback still has to run, or finish() would time out.
    finish([&](WindowCommandDone d) { invokeDesktopWindowControl(nullptr, QStringLiteral("close"), QVariant(), d); });
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(WindowCommandsTest, TopStripFlagFlipsEvenWhenTheHostFailsButNotAfterTheOwnerIsGone)
{
    FakeHost fake;
    ProgressLineCapture log;
    ProviderContainer container;
    QObject owner;
    fake.answer = FakeHost::Answer::platformError;
    // The flag starts as false and becomes true although the host answers with an error.
    finish([&](WindowCommandDone d) { toggleTopStripPreset(container, &fake.engine, &owner, d); });
    EXPECT_TRUE(container.read(mainWindowTopStripActiveProvider));
    fake.answer = FakeHost::Answer::none;
    // Without a messenger the flag still flips back, and nothing new reaches the host: calls keeps
    // only the first entry.
    finish([&](WindowCommandDone d) { toggleTopStripPreset(container, nullptr, &owner, d); });
    EXPECT_FALSE(container.read(mainWindowTopStripActiveProvider));
    EXPECT_EQ(fake.calls, QStringList{"enterTopStripPreset "});

    // The owner is deleted right after the call is made, before finish() starts to wait. The flag
    // then stays false, where a living owner would have seen it become true, but the done callback
    // still runs.
    auto *gone = new QObject;
    finish([&](WindowCommandDone d) {
        toggleTopStripPreset(container, &fake.engine, gone, d);
        delete gone;
    });
    EXPECT_FALSE(container.read(mainWindowTopStripActiveProvider));
}

TEST(WindowCommandsTest, SyncPushesBothSettingsAndClickThroughTogglesTheSetting)
{
    QTemporaryDir dir;
    FakeHost fake;
    ProgressLineCapture log;
    // The settings are kept in a temporary folder, which is declared before the container and so
    // outlasts it.
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(
        PreferencesStore::open(dir.filePath(QStringLiteral("prefs.json"))))});
    // Three toggles go false, true, false, true. Ending on true therefore also shows that the
    // setting starts as false.
    toggleOutputClickThrough(container);
    toggleOutputClickThrough(container);
    toggleOutputClickThrough(container);
    EXPECT_TRUE(container.read(settingsProvider).floatingOutputBodyPassthrough);
    finish([&](WindowCommandDone d) { syncWindowBehavior(container, &fake.engine, d); });
    EXPECT_EQ(fake.calls, (QStringList{"setAlwaysOnTop false", "setBodyPassthrough true"}));
    EXPECT_TRUE(log.lines.isEmpty());

    fake.answer = FakeHost::Answer::platformError;
    // Two lines for one sync show that the second setting is still pushed after the first has
    // failed. value(1) gives an empty string if that line is missing, so the check fails without
    // reading past the end.
    finish([&](WindowCommandDone d) { syncWindowBehavior(container, &fake.engine, d); });
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines.value(1).startsWith(QStringLiteral("Sync window behavior failed: ")));
}
