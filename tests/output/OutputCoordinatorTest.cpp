// The output coordinator: snapshots at once for slow changes and once per frame for the reading
// position, snapshot requests, statuses, locale, commands and the screen's close-once disposal.
#include "OutputTestHost.h"
#include "core/ui/MessageArea.h"
#include "output/ui/PrompterOutputScreenLink.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Feeds prompter state to the coordinator through its screen link and checks what a fake host
// receives and when. A push builds a snapshot from the state, script and settings; changes that
// are rare leave at once, while position and font size wait for a frame that the test pumps by
// hand. Calls in the other direction, such as snapshot requests, statuses and commands, come from
// the host and are answered later, so tests wait for the reply. Once the link is detached, the
// coordinator sends no more snapshots and runs no more commands.
class OutputCoordinatorTest : public ::testing::Test
{
protected:
    // The driver takes the scheduler by reference, which works because frames is declared before
    // it and so already exists. The rewind action is filled in before create receives the actions.
    OutputCoordinatorTest()
        : mainEngine(QStringLiteral("output-coordinator-main")), host(mainEngine.name()), driver(*frames)
    {
        actions.rewind = [this] { ++rewinds; };
        // The after-frame hook uses the same scheduler as the driver, so a waiting snapshot goes
        // out exactly when a test pumps.
        coordinator = PrompterOutputMainCoordinator::create(&mainEngine, actions, scheduleAfterFrameOn(frames));
        link = std::make_unique<PrompterOutputScreenLink>(
            coordinator, [this](const PrompterOutputStatus &status) { notices.append(status); });
        script.id = 4;
        // The spaces are deliberate: the session id sent to the host is expected to be trimmed to
        // "8d1c".
        script.uuid = QStringLiteral(" 8d1c ");
        script.title = QStringLiteral("Keynote");
        state.displayText = QStringLiteral("Good morning everyone. Thank you for coming today.");
        state.speechLanguage = QStringLiteral("en-US");
        state.focus.totalChars = state.displayText.size();
    }
    // The link's callback appends to notices, which is declared later and would be destroyed
    // earlier. Ending the link here keeps that list alive for as long as the callback can run.
    ~OutputCoordinatorTest() override { link.reset(); }

    void push() { link->pushPrompterStateToOutput(state, script, settings); }
    // Drains the event queue first, so messages already sent are counted. The list holds every
    // snapshot since the test began, which is why the expected sizes keep growing.
    QList<QVariantMap> snapshots()
    {
        drainEvents();
        return host.argumentsOf("snapshot");
    }

    BinaryMessenger mainEngine;
    OutputTestHost host;
    std::shared_ptr<FrameScheduler> frames = std::make_shared<FrameScheduler>();
    ManualFrameDriver driver;
    PrompterOutputActions actions;
    int rewinds = 0;
    std::shared_ptr<PrompterOutputMainCoordinator> coordinator;
    std::unique_ptr<PrompterOutputScreenLink> link;
    QList<PrompterOutputStatus> notices;
    OraScript script;
    OutputSnapshotSource state;
    OutputSnapshotSettings settings;
};
} // namespace

// A burst of position changes costs one message carrying the newest value: 5, 10 and 15 wait
// together, and the frame sends 15.
TEST_F(OutputCoordinatorTest, firstStateGoesAtOnceAndPositionsCoalescePerFrame)
{
    push();
    QList<QVariantMap> sent = snapshots();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["sequence"], QVariant(qlonglong(1)));
    EXPECT_EQ(sent[0]["sessionId"], QVariant("8d1c"));
    EXPECT_EQ(sent[0]["title"], QVariant("Keynote"));

    for (qint64 locked : {5, 10, 15}) {
        state.focus.lockedCharIndex = locked;
        push();
    }
    EXPECT_EQ(snapshots().size(), 1);
    EXPECT_TRUE(driver.pump());
    sent = snapshots();
    ASSERT_EQ(sent.size(), 2);
    // The sequence goes from 1 to 2 although three pushes were made, so numbers are given to
    // snapshots sent and not to pushes.
    EXPECT_EQ(sent[1]["sequence"], QVariant(qlonglong(2)));
    EXPECT_EQ(sent[1]["lockedCharIndex"], QVariant(qlonglong(15)));
    // With nothing left to send, no further frame has been asked for and the pump reports that it
    // ran none.
    EXPECT_FALSE(driver.pump());
    EXPECT_EQ(snapshots().size(), 2);
}

// Opacity, mirror and title each send at once. A snapshot carries the full state, so the waiting
// font size travels with the first of them.
TEST_F(OutputCoordinatorTest, slowChangesGoAtOnceAndFontSizeWaitsForTheFrame)
{
    push();
    state.fontSize = 40;
    push();
    EXPECT_EQ(snapshots().size(), 1);

    settings.backgroundOpacityPercent = 50;
    push();
    EXPECT_EQ(snapshots().size(), 2) << "opacity";
    state.textMirrorMode = TextMirrorMode::vertical;
    push();
    EXPECT_EQ(snapshots().size(), 3) << "mirror";
    script.title = QStringLiteral("Keynote v2");
    push();
    const QList<QVariantMap> sent = snapshots();
    ASSERT_EQ(sent.size(), 4) << "title";
    EXPECT_EQ(sent[3]["fontSize"], QVariant(40.0));
    // 50 percent opacity rounds to an alpha of 128. Over black that is 128 × 16777216 =
    // 2147483648, or 0x80000000.
    EXPECT_EQ(sent[3]["backgroundColorArgb"], QVariant(qlonglong(2147483648LL)));
    // The frame's flush finds nothing left to send.
    driver.pump();
    EXPECT_EQ(snapshots().size(), 4);
}

// Flushing depends on the frame scheduler and not on a visible window, so the output keeps up
// while the main window is hidden. Four partial positions again become one snapshot with the last
// value, 12.
TEST_F(OutputCoordinatorTest, hiddenMainWindowStillFlushesOnTheNextTick)
{
    QWidget window;
    window.show();
    window.hide();
    push();
    for (qint64 partial : {3, 6, 9, 12}) {
        state.focus.partialEndIndex = partial;
        push();
    }
    ASSERT_FALSE(window.isVisible());
    EXPECT_TRUE(driver.pump());
    const QList<QVariantMap> sent = snapshots();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1]["partialEndIndex"], QVariant(qlonglong(12)));
}

// A request before any state is answered without a snapshot. Once there is state, a request sends
// the current one immediately and takes the place of the one waiting for a frame.
TEST_F(OutputCoordinatorTest, snapshotRequestsAndStatuses)
{
    const auto request = host.callMain("requestSnapshot");
    ASSERT_TRUE(waitUntil([&] { return request->has_value(); }));
    EXPECT_TRUE(snapshots().isEmpty());

    push();
    state.focus.lockedCharIndex = 7;
    // Only the position changed, so this push waits; the request that follows must deliver the 7
    // without a pump.
    push();
    const auto again = host.callMain("requestSnapshot");
    ASSERT_TRUE(waitUntil([&] { return again->has_value(); }));
    QList<QVariantMap> sent = snapshots();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1]["sequence"], QVariant(qlonglong(2)));
    EXPECT_EQ(sent[1]["lockedCharIndex"], QVariant(qlonglong(7)));
    driver.pump();
    EXPECT_EQ(snapshots().size(), 2) << "the request replaced the coalesced snapshot";

    const auto status = host.callMain("status", QVariantMap{{"mode", "externalDisplay"}, {"screenId", 3}});
    const auto same = host.callMain("status", QVariantMap{{"mode", "externalDisplay"}, {"screenId", 3}});
    // A bare number is not a status map. It is answered with an error, and the coordinator keeps
    // the last valid status.
    const auto bad = host.callMain("status", 3);
    ASSERT_TRUE(waitUntil([&] { return status->has_value() && same->has_value() && bad->has_value(); }));
    EXPECT_EQ(coordinator->status().mode, PrompterOutputMode::externalDisplay);
    EXPECT_EQ(coordinator->status().screenId, 3);
    EXPECT_EQ(notices.size(), 2);
    EXPECT_TRUE((*bad)->isError());
}

// "system" is sent as an explicit null, leaving the choice to the output's side. "zh-Hant" is
// split into language and script, since the script separates traditional from simplified Chinese.
TEST_F(OutputCoordinatorTest, localeFollowsTheAppLanguage)
{
    coordinator->sendPrompterOutputLocale(QStringLiteral("system"));
    coordinator->sendPrompterOutputLocale(QStringLiteral("zh-Hant"));
    // A refused locale must cause no further trouble here: all three calls are still recorded.
    host.answers["locale"] = MethodResult::error("invalid_arguments", "refused");
    coordinator->sendPrompterOutputLocale(QStringLiteral("ja-JP"));
    ASSERT_TRUE(waitUntil([&] { return host.callsOf("locale").size() == 3; }));
    const QList<MethodCall> calls = host.callsOf("locale");
    EXPECT_EQ(calls[0].arguments, QVariant(QVariantMap{{"locale", QVariant::fromValue(nullptr)}}));
    const QVariantMap hant = calls[1].arguments.toMap()["locale"].toMap();
    EXPECT_EQ(hant["languageCode"], QVariant("zh"));
    EXPECT_EQ(hant["scriptCode"], QVariant("Hant"));
}

// Disposal is final and happens once. Detaching twice sends one closeOutput, and later pushes,
// direct sends and commands have no effect.
TEST_F(OutputCoordinatorTest, commandsRunUntilDisposalAndTheOutputClosesOnce)
{
    const auto rewind = host.callMain("command", QVariantMap{{"id", "c1"}, {"name", "rewind"}});
    ASSERT_TRUE(waitUntil([&] { return rewind->has_value(); }));
    EXPECT_EQ(rewinds, 1);

    push();
    link->detachPrompterOutput();
    link->detachPrompterOutput();
    EXPECT_TRUE(coordinator->isDisposed());
    push();
    coordinator->sendOutputSnapshot();
    ASSERT_TRUE(waitUntil([&] { return host.callsOf("closeOutput").size() == 1; }));
    // The wait ends at the first closeOutput; draining once more gives a second one the chance to
    // arrive and fail the count.
    drainEvents();
    EXPECT_EQ(host.callsOf("closeOutput").size(), 1);
    EXPECT_EQ(snapshots().size(), 1);
    const auto late = host.callMain("command", QVariantMap{{"id", "c2"}, {"name", "rewind"}});
    // A command after disposal still gets a reply, so the host is not left waiting, but the rewind
    // count stays at 1.
    ASSERT_TRUE(waitUntil([&] { return late->has_value(); }));
    EXPECT_EQ(rewinds, 1);
}

// When the host refuses to close, the screen's message area shows a general text for the user and
// not the host's own wording.
TEST_F(OutputCoordinatorTest, closeButtonFailureIsShownInTheMessageArea)
{
    host.answers["closeOutput"] =
        MethodResult::error("output_unavailable", "The prompter window manager is not attached.");
    auto *screen = new QWidget;
    MessageArea area(screen);
    link->closeOutputFromPrompter(screen);
    ASSERT_TRUE(waitUntil([&] { return !area.currentText().isEmpty(); }));
    EXPECT_EQ(area.currentText(), QStringLiteral("Couldn’t change prompter output"));
    // A failed close does not end the link: the next request still reaches the host.
    link->resetFloatingFromPrompter();
    ASSERT_TRUE(waitUntil([&] { return host.callsOf("resetFloatingPosition").size() == 1; }));
}
