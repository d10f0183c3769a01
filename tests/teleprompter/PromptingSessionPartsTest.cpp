// The prompting session's parts on their own: where the session stands, the recogniser's bounded
// stop, the claim to be the session on screen, and what the recording's stop flow sees of a
// session that has gone.
#include "support/FakeTimerScheduler.h"
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "teleprompter/session/BoundedSpeechStop.h"
#include "teleprompter/session/PrompterOnScreenClaim.h"
#include "teleprompter/session/PrompterVideoStopScreen.h"
#include "teleprompter/session/PromptingSessionState.h"

using namespace sessiontest;

namespace {

// Being mounted takes three things at once, and each case after the first takes away just one of
// them. containerAlive() looks at the container alone, so it stays true for an unmounted host and
// for a disposed state.
TEST(PromptingSessionParts, StateIsOnScreenOnlyWithItsHostItsContainerAndUndisposed)
{
    struct Case {
        const char *name;
        bool hostMounted, disposed, containerGone, mounted;
    };
    const std::vector<Case> cases = {
        {"on screen", true, false, false, true},
        {"host unmounted", false, false, false, false},
        {"disposed", true, true, false, false},
        {"container gone", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer so that a case can destroy the container while the state that refers to
        // it lives on.
        auto container = std::make_unique<ProviderContainer>();
        FakeHost host;
        host.mountedFlag = c.hostMounted;
        PromptingSessionState state(*container, host, nullptr);
        if (c.disposed)
            state.markDisposed();
        if (c.containerGone)
            container.reset();
        EXPECT_EQ(state.mounted(), c.mounted);
        EXPECT_EQ(state.isScreenMounted(), c.mounted);
        EXPECT_EQ(state.containerAlive(), !c.containerGone);
        // Without a prepared follow session nothing counts as current.
        EXPECT_FALSE(state.sessionCurrent());
    }
}

// Runs the same stop twice, once answered and once hanging. Both have to leave the recogniser
// idle; the result tells them apart, with a reason text for the timeout and an empty optional for
// a normal stop.
TEST(PromptingSessionParts, BoundedStopResetsTheRecogniserWhenItsStopHangs)
{
    for (const bool hang : {false, true}) {
        SCOPED_TRACE(hang ? "hanging stop" : "quick stop");
        SessionHarness h;
        FakeHost host;
        auto session = h.open(host);
        ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
        QFuture<void> toggled = session->toggleVoiceFollow();
        // Time may only be advanced once the countdown is running, since time that passes during
        // preparation does not count towards it.
        ASSERT_TRUE(h.settleUntil([&] { return h.phaseOf(session) == PrompterStartPhase::countdown; }));
        // Just past the three-second countdown, so the arming step is reached.
        h.advanceMs(3100);
        ASSERT_TRUE(h.settleUntil([&] { return toggled.isFinished(); }));
        ASSERT_TRUE(h.settleUntil([&] { return h.state() == SpeechRecognitionState::listening; }));
        // Set only after listening has begun, so the start is the same in both cases and only the
        // stop differs.
        h.platform.recorder().stopStep.hang = hang;

        auto stop = std::make_shared<BoundedSpeechStop>(h.platform.timers);
        const QFuture<std::optional<QString>> stopped = stop->stop(h.container->read(speechProvider));
        // With a hanging stop nothing but the time limit ends the wait, so fake time has to move
        // here.
        ASSERT_TRUE(h.advanceUntil([&] { return stopped.isFinished(); }));
        EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
        if (hang)
            EXPECT_EQ(stopped.result(), QStringLiteral("timed out after 3000 ms"));
        else
            EXPECT_EQ(stopped.result(), std::nullopt);
        // Frees the hung step before the session is disposed, so no open stop is carried into the
        // teardown.
        h.platform.recorder().stopStep.release();
        session->dispose();
        h.settle();
    }
}

// Withdrawing is put off to a frame, and by then another screen may have claimed. The withdrawal
// therefore has to compare tokens: it may remove its own claim, but not the one that has replaced
// it.
TEST(PromptingSessionParts, ADisposedSessionsLateWithdrawalLeavesTheNewerClaim)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    auto container = std::make_unique<ProviderContainer>();
    // The scheduler lives on the stack, so the shared pointer gets a deleter that does nothing;
    // the default one would delete a local object.
    auto framesShared = std::shared_ptr<FrameScheduler>(&frames, [](FrameScheduler *) {});
    PrompterOnScreenClaim first(*container, framesShared);
    PrompterOnScreenClaim second(*container, framesShared);

    first.publish();
    EXPECT_EQ(container->read(prompterOnScreenOwnerProvider), first.token());
    first.withdrawAfterFrame();
    second.publish(); // the next screen claims before the frame
    // Runs the first claim's delayed withdrawal, which now finds the second claim's token in the
    // provider.
    driver.pumpUntilSettled();
    EXPECT_EQ(container->read(prompterOnScreenOwnerProvider), second.token());

    second.withdrawAfterFrame();
    container.reset(); // the app ends before the frame: nothing is left to tidy
    driver.pumpUntilSettled();
    // The immediate withdrawal must cope with a destroyed container as well, not only the one
    // delayed to a frame.
    second.withdraw();
}

// The stop flow can outlast the session, so each question needs an answer that does no harm when
// nobody is there: not mounted, not idle, epoch -1, futures that are already finished, and no
// message or apply.
TEST(PromptingSessionParts, VideoStopScreenAnswersAsAbsentOnceItsSessionHasGone)
{
    ProviderContainer container;
    FakeHost host;
    // Stands for the session's lifetime. The state, coordinator and clock stay alive throughout,
    // so the changed answers below come from this token alone.
    auto alive = std::make_shared<int>(0);
    auto state = std::make_shared<PromptingSessionState>(container, host, nullptr);
    FakeTimerScheduler timers;
    FakeKeepAwake keepAwake;
    auto clock = std::make_shared<RecordingClock>();
    auto coordinator = PrompterStartCoordinator::create(appClock(), timers);
    PrompterVideoStopScreen screen({alive, state, coordinator, nullptr, nullptr, nullptr,
                                    std::make_shared<KeepAwakeHandle>(keepAwake.apply(), timers), clock});

    EXPECT_TRUE(screen.isMounted());
    EXPECT_TRUE(screen.isStartPhaseIdle());
    // Compares addresses, because it must be the session's own clock and not an equal one.
    EXPECT_EQ(&screen.recordingClock(), clock.get());
    screen.showSnackMessage(QStringLiteral("Saving"));
    EXPECT_EQ(host.snackTexts(), QStringList{QStringLiteral("Saving")});

    alive.reset();
    EXPECT_FALSE(screen.isMounted());
    // False although the coordinator itself is still idle: a session that has gone must not look
    // ready to start.
    EXPECT_FALSE(screen.isStartPhaseIdle());
    // The method returns a reference and so cannot answer with null; a different clock is handed
    // out, and writes to it do not touch the session's.
    EXPECT_NE(&screen.recordingClock(), clock.get());
    EXPECT_EQ(screen.currentSessionEpoch(), -1);
    screen.showSnackMessage(QStringLiteral("Saved"));
    const QFuture<void> awake = screen.setKeepScreenAwake(false);
    EXPECT_TRUE(awake.isFinished());
    // Still the one message from before the reset; "Saved" was dropped.
    EXPECT_EQ(host.snacks.size(), 1);
    EXPECT_TRUE(keepAwake.applies.isEmpty());
    const auto stopped = screen.stopRecognitionWithTimeout(3000);
    ASSERT_TRUE(stopped.isFinished());
    EXPECT_EQ(stopped.result(), std::nullopt);
}

} // namespace
