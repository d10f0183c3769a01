// A prompting session drives its output: the coordinator made at set-up with the session's
// actions behind the output window's commands, snapshots of the selected script, the chrome's
// output controls from the status, the picker on the screen, and one close when it goes.
#include "OutputTestHost.h"
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "core/ui/MessageArea.h"
#include "output/ui/OutputPickerLauncher.h"
#include "output/ui/PrompterOutputScreenLink.h"
#include "settings/SettingsStore.h"
#include "teleprompter/follow/FollowProviders.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {
// The teleprompter screen is the session's host and a widget.
struct ScreenHost : QWidget, FakeHost {
};

// Runs a whole session against a recording host: a test opens the session on the screen, callMain
// plays the host's side, and callsOf and argumentsOf show what the coordinator sent. The host is
// given a pointer to the hub inside the harness, so the harness is declared first and destroyed
// last.
class OutputCoordinatorSessionTest : public ::testing::Test
{
protected:
    OutputCoordinatorSessionTest()
        : harness(scriptNamed(QStringLiteral("Keynote"), QStringLiteral("Good morning. Thank you for coming."), 7),
                  {screenPrompterOutputOverride()}),
          host(QStringLiteral("main"), &harness.microphone.hub)
    {
    }
    // The body runs before the members are destroyed, so events still queued are handled while the
    // harness, host and screen exist.
    ~OutputCoordinatorSessionTest() override { drainEvents(); }

    // Snapshots reach the host through the event queue. Without draining first, the list could
    // lack one that was just sent.
    QList<QVariantMap> snapshots()
    {
        drainEvents();
        return host.argumentsOf("snapshot");
    }
    // Sends one command under a fresh id (c-1, c-2 and so on) and waits for its answer. The wait
    // pumps frames too, for commands that need one to finish. If no answer comes, the expectation
    // fails and the caller gets an error result instead of reading an empty optional.
    MethodResult command(const QString &name, QVariantMap extra = {})
    {
        extra.insert("id", QStringLiteral("c-%1").arg(++commandIds));
        extra.insert("name", name);
        const auto result = host.callMain("command", extra);
        EXPECT_TRUE(waitUntil([&] {
            harness.driver.pumpUntilSettled();
            return result->has_value();
        }));
        return result->value_or(MethodResult::error("timeout"));
    }
    // Reads the container on each call, so a test sees the value as the last command left it.
    AppSettings settings() { return harness.container->read(settingsProvider); }

    SessionHarness harness;
    OutputTestHost host;
    ScreenHost screen;
    int commandIds = 0;
};
} // namespace

TEST_F(OutputCoordinatorSessionTest, setUpSendsTheLocaleAndTheSelectedScript)
{
    auto session = harness.open(screen);
    const auto link = std::dynamic_pointer_cast<PrompterOutputScreenLink>(session->outputCoordinator());
    ASSERT_NE(link, nullptr);
    QList<QVariantMap> sent = snapshots();
    ASSERT_EQ(host.callsOf("locale").size(), 1);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0]["sequence"], QVariant(qlonglong(1)));
    EXPECT_EQ(sent[0]["sessionId"], "uuid-7");
    EXPECT_EQ(sent[0]["title"], "Keynote");

    // Once prepared, the display text is the script's; a new font size waits for the frame.
    ASSERT_TRUE(harness.settleUntil([&] { return session->isPrepared(); }));
    sent = snapshots();
    EXPECT_EQ(sent.last()["text"], "Good morning. Thank you for coming.");
    // The later counts are relative to this one, so the test doesn't depend on how many snapshots
    // the preparation took.
    const qsizetype before = sent.size();
    harness.container->notifier(settingsProvider)->setFontSize(40);
    // Draining events pumps no frame, so the font size change is still held back here. The pump on
    // the next line releases exactly one snapshot.
    EXPECT_EQ(snapshots().size(), before);
    harness.driver.pumpUntilSettled();
    sent = snapshots();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.last()["fontSize"], 40.0);

    // The output settings go at once.
    harness.container->notifier(settingsProvider)->setFloatingPrompterBackgroundOpacityPercent(50);
    sent = snapshots();
    ASSERT_EQ(sent.size(), before + 2);
    // The value is 0x80000000: half of 255 is 127.5, rounded up to an alpha of 128, over black. It
    // doesn't fit a signed 32-bit integer, hence qlonglong.
    EXPECT_EQ(sent.last()["backgroundColorArgb"], qlonglong(2147483648));
}

TEST_F(OutputCoordinatorSessionTest, commandsRunTheScreensActions)
{
    auto session = harness.open(screen);
    ASSERT_TRUE(harness.settleUntil([&] { return session->isPrepared(); }));
    harness.container->notifier(settingsProvider)->setFontSize(70);

    // From 70 one step of two reaches 72. The second increase stays there yet still succeeds, so a
    // command at the limit is no error.
    EXPECT_TRUE(command("fontIncrease").isSuccess());
    EXPECT_EQ(settings().fontSize, 72);
    EXPECT_TRUE(command("fontIncrease").isSuccess());
    EXPECT_EQ(settings().fontSize, 72);
    EXPECT_TRUE(command("fontDecrease").isSuccess());
    EXPECT_EQ(settings().fontSize, 70);
    for (TextMirrorMode expected : {TextMirrorMode::horizontal, TextMirrorMode::vertical, TextMirrorMode::off}) {
        command("mirrorToggle");
        EXPECT_EQ(settings().textMirrorMode, expected);
    }
    command("chromeAlwaysShow");
    EXPECT_TRUE(settings().alwaysShowChrome);
    command("rewind");
    EXPECT_EQ(session->counters().rewindCount, 1);

    // Manual sync goes to the start of the sentence holding the index.
    command("manualSync", {{"charIndex", 20}});
    // "Good morning. " takes 14 characters, so the second sentence starts at 14. Index 20 is the
    // "y" of "you" inside it.
    EXPECT_TRUE(
        harness.settleUntil([&] { return harness.container->read(visualFocusProvider).lockedCharIndex == 14; }));

    // Play/pause is awaited: the command answers once the start has run.
    const auto started = host.callMain("command", QVariantMap{{"id", "play"}, {"name", "playPause"}});
    ASSERT_TRUE(harness.advanceUntil([&] { return started->has_value(); }));
    EXPECT_TRUE((*started)->isSuccess());
    EXPECT_EQ(harness.state(), SpeechRecognitionState::listening);
}

TEST_F(OutputCoordinatorSessionTest, statusDrivesTheChromesOutputControlsAndNotices)
{
    auto session = harness.open(screen);
    const auto &output = session->outputCoordinator();
    ASSERT_TRUE(output->offersOutputControls());
    int rebuilds = 0;
    // Counts the listener's calls: each of the two statuses below must bring one, however many
    // fields it changes.
    output->setOutputControlListener([&] { ++rebuilds; });
    EXPECT_FALSE(output->outputControlState().isOpen);

    host.callMain("status", QVariantMap{{"mode", "floating"}});
    drainEvents();
    EXPECT_TRUE(output->outputControlState().isOpen);
    EXPECT_TRUE(output->outputControlState().isFloating);
    EXPECT_EQ(rebuilds, 1);

    // The screen's page shows the notice.
    MessageArea page(&screen);
    // The page has to be on the screen before this status arrives, as that is where the notice
    // goes. The external mode clears isFloating while the reason sets isInterrupted, so the two
    // flags are independent.
    host.callMain("status",
                  QVariantMap{{"mode", "externalDisplay"}, {"screenId", 2}, {"reason", "outputUnresponsive"}});
    drainEvents();
    EXPECT_FALSE(output->outputControlState().isFloating);
    EXPECT_TRUE(output->outputControlState().isInterrupted);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(page.currentText(), "Prompter output is temporarily unresponsive.");
    screen.setParent(nullptr);
}

TEST_F(OutputCoordinatorSessionTest, thePickerOpensOnTheScreenAndFollowsClickThrough)
{
    screen.show();
    auto session = harness.open(screen);
    const auto link = std::dynamic_pointer_cast<PrompterOutputScreenLink>(session->outputCoordinator());
    ASSERT_NE(link, nullptr);
    // The test waits for this answer only after it has closed the picker. The fixture's command()
    // would wait for it here, with the picker still open.
    const auto opened = host.callMain("command", QVariantMap{{"id", "pick"}, {"name", "showOutputPicker"}});
    ASSERT_TRUE(waitUntil([&] { return link->pickerLauncher()->picker() != nullptr; }));
    PrompterOutputPicker *picker = link->pickerLauncher()->picker();
    EXPECT_EQ(picker->parentWidget(), screen.window());
    EXPECT_FALSE(picker->state().clickThrough());

    // Click-through changed elsewhere (the output window's shortcut, the settings) shows at once.
    harness.container->notifier(settingsProvider)->setFloatingOutputBodyPassthrough(true);
    EXPECT_TRUE(picker->state().clickThrough());
    // The chrome's button while the picker is open opens nothing more.
    session->outputCoordinator()->openOutputPicker(&screen);
    EXPECT_EQ(screen.findChildren<PrompterOutputPicker *>().size(), 1);
    // The link works both ways: the settings change above reached the picker, and the picker's own
    // change is written back to the settings.
    picker->state().setPickerClickThrough(false);
    EXPECT_FALSE(settings().floatingOutputBodyPassthrough);
    picker->done(0);
    EXPECT_TRUE(waitUntil([&] { return opened->has_value(); }));
}

TEST_F(OutputCoordinatorSessionTest, exitAndDisposalCloseTheOutputOnce)
{
    auto session = harness.open(screen);
    ASSERT_TRUE(harness.settleUntil([&] { return session->isPrepared(); }));
    session->exitPrompterSession();
    harness.settle();
    // Exit already lets go of the coordinator, so the disposal that follows finds nothing left to
    // close and the host sees a single closeOutput.
    EXPECT_EQ(session->outputCoordinator(), nullptr);
    session->dispose();
    drainEvents();
    EXPECT_EQ(host.callsOf("closeOutput").size(), 1);

    // Commands after the screen went run nothing.
    const double size = settings().fontSize;
    // The answer isn't awaited, since the session that ran such commands is gone. Draining is
    // enough to show that the font size stays as it was.
    const auto late = host.callMain("command", QVariantMap{{"id", "late"}, {"name", "fontIncrease"}});
    drainEvents();
    EXPECT_EQ(settings().fontSize, size);
}
