// The start coordinator: phases and countdown values, cancels in every phase, failures,
// superseded runs and disposal.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestWait.h"
#include "teleprompter/session/PrompterStartCoordinator.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Seen = std::pair<PrompterStartPhase, int>;

// The prepare, arm and cancel steps are completers, so a test can stop a run in any phase and
// decide when it moves on. Fake time drives only the countdown in between.
class PromptingSessionStart : public ::testing::Test
{
protected:
    // Listens to the coordinator made with the fixture; a test that replaces the coordinator gets
    // nothing in seen from the new one.
    void SetUp() override
    {
        coordinator->addListener(
            [this](const PrompterStartStateRef &state) { seen.emplace_back(state->phase, state->remainingSeconds); });
    }

    QFuture<bool> run()
    {
        return coordinator->runStartSequence(
            [this] {
                // Counted when the cancel action starts, so a test can see that it was called
                // while its future is still open.
                ++cancels;
                return cancelDone.future();
            },
            [this](std::exception_ptr error, PrompterStartPhase phase) {
                reports.push_back({errorText(error), phase});
            },
            [this] { return prepareDone.future(); }, [this] { return armDone.future(); });
    }
    // Moves the fake time by steps of 50 ms.
    void advanceCountdown(int ms)
    {
        // Small steps let the countdown's ticks fire one after another, as they would in real
        // time. A length that is no multiple of 50 is rounded up.
        for (int t = 0; t < ms; t += 50)
            timers.advanceMs(50);
    }

    FakeClock clock;
    FakeTimerScheduler timers{&clock};
    // Declared after the clock and the timers it is built on, so it is created after them and
    // destroyed before them.
    std::shared_ptr<PrompterStartCoordinator> coordinator = PrompterStartCoordinator::create(clock, timers);
    Completer<void> prepareDone, armDone, cancelDone;
    std::vector<Seen> seen;
    std::vector<std::pair<QString, PrompterStartPhase>> reports;
    int cancels = 0;
};

// Completes each step in turn. The countdown takes 3000 ms and the run's future gives true only
// after arming has succeeded.
TEST_F(PromptingSessionStart, RunPassesThroughEveryPhaseAndEndsIdle)
{
    QFuture<bool> started = run();
    prepareDone.complete();
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::countdown; }));
    advanceCountdown(3000);
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::starting; }));
    armDone.complete();
    ASSERT_TRUE(waitUntilFinished(started));
    EXPECT_TRUE(started.result());
    // Every tick is a new value: keep the first of each second to read the sequence.
    std::vector<Seen> distinct;
    // Drops neighbouring repeats only, so a phase that came back later would still show up as an
    // extra entry.
    for (const Seen &s : seen)
        if (distinct.empty() || distinct.back() != s)
            distinct.push_back(s);
    EXPECT_EQ(distinct, (std::vector<Seen>{{PrompterStartPhase::preparing, 0},
                                           {PrompterStartPhase::countdown, 3},
                                           {PrompterStartPhase::countdown, 2},
                                           {PrompterStartPhase::countdown, 1},
                                           {PrompterStartPhase::starting, 0},
                                           {PrompterStartPhase::idle, 0}}));
    EXPECT_GT(seen.size(), distinct.size()); // ticks within a second notify too
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(reports.empty());
}

// The seconds shown must follow the clock and not the number of ticks. Each pass moves 700 + 50
// ms, so 2250, 1500, 750 and then 0 ms are left; a countdown by ticks would hardly have begun
// after five passes.
TEST_F(PromptingSessionStart, LateTicksStillShowThreeTwoOneAndNeverZero)
{
    QFuture<bool> started = run();
    prepareDone.complete();
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::countdown; }));
    for (int i = 0; i < 5; ++i) { // ticks 700 ms late
        // Moves the clock without firing timers, which is what makes the next tick late.
        clock.advanceMs(700);
        timers.advanceMs(50);
    }
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::starting; }));
    std::vector<int> seconds;
    for (const Seen &s : seen)
        if (s.first == PrompterStartPhase::countdown && (seconds.empty() || seconds.back() != s.second))
            seconds.push_back(s.second);
    EXPECT_EQ(seconds, (std::vector<int>{3, 2, 1}));
    armDone.complete();
    ASSERT_TRUE(waitUntilFinished(started));
}

// Each pass stops the run in one phase and cancels there. The phase is idle at once, while the
// cancel action is still open, and both futures end only after that action has finished.
TEST_F(PromptingSessionStart, CancelInAnyPhaseEndsIdleWithoutReport)
{
    for (PrompterStartPhase phase :
         {PrompterStartPhase::preparing, PrompterStartPhase::countdown, PrompterStartPhase::starting}) {
        SCOPED_TRACE(toString(phase).toStdString());
        // A fresh coordinator for each pass, so nothing left from the previous cancel can
        // influence the next start.
        coordinator = PrompterStartCoordinator::create(clock, timers);
        // The completers are replaced too: one completed in the last pass would let the new run go
        // straight through the phase it is meant to stop in.
        prepareDone = {};
        armDone = {};
        cancelDone = {};
        cancels = 0;
        QFuture<bool> started = run();
        if (phase != PrompterStartPhase::preparing) {
            prepareDone.complete();
            ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::countdown; }));
        }
        if (phase == PrompterStartPhase::starting) {
            advanceCountdown(3000);
            ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::starting; }));
        }
        QFuture<void> cancelled = coordinator->cancelStartSequence();
        EXPECT_EQ(coordinator->phase(), PrompterStartPhase::idle);
        // While the cancel action runs a new start is refused.
        QFuture<bool> refused = run();
        // The refusal comes while cancelDone is still open, so it cannot be waiting for the cancel
        // to end.
        ASSERT_TRUE(waitUntilFinished(refused));
        EXPECT_FALSE(refused.result());
        cancelDone.complete();
        prepareDone.complete(); // a prepare still running finishes; the run notices the cancel
        ASSERT_TRUE(waitUntilFinished(cancelled));
        ASSERT_TRUE(waitUntilFinished(started));
        EXPECT_FALSE(started.result());
        // Still one: the refused start did not call the cancel action of its own.
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(coordinator->phase(), PrompterStartPhase::idle);
        // A cancelled countdown must take its timer with it, or ticks would go on for a run that
        // is over.
        EXPECT_EQ(timers.activeTimerCount(), 0);
        armDone.complete(); // an arm left running after the cancel is ignored
        QCoreApplication::processEvents();
        EXPECT_EQ(coordinator->phase(), PrompterStartPhase::idle);
    }
}

// Fixes the order after a failed arm: idle phase, a report that names the phase the failure came
// from, the cancel action, and last the run's future with false.
TEST_F(PromptingSessionStart, FailureIsReportedWithItsPhaseThenCancelled)
{
    QFuture<bool> started = run();
    prepareDone.complete();
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::countdown; }));
    advanceCountdown(3000);
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::starting; }));
    armDone.completeError(std::make_exception_ptr(StateError(QStringLiteral("speech_arm_did_not_reach_listening"))));
    ASSERT_TRUE(waitUntil([&] { return cancels == 1; }));
    EXPECT_EQ(coordinator->phase(), PrompterStartPhase::idle);
    // The report keeps the phase starting although the coordinator is idle by now, so the phase
    // has to be noted before it is reset.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, QStringLiteral("speech_arm_did_not_reach_listening"));
    EXPECT_EQ(reports[0].second, PrompterStartPhase::starting);
    EXPECT_FALSE(started.isFinished()); // waits for its cancel action
    cancelDone.complete();
    ASSERT_TRUE(waitUntilFinished(started));
    EXPECT_FALSE(started.result());
}

TEST_F(PromptingSessionStart, PrepareFailureReportsPreparing)
{
    QFuture<bool> started = run();
    prepareDone.completeError(std::make_exception_ptr(SpeechError(QStringLiteral("No audio input device available"))));
    // Completed before the run asks for it, so the cancel action ends at once and the run can
    // finish.
    cancelDone.complete();
    ASSERT_TRUE(waitUntilFinished(started));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              std::make_pair(QStringLiteral("No audio input device available"), PrompterStartPhase::preparing));
}

// Disposing in the middle of a countdown calls the cancel action once however often it is
// repeated. Unlike a cancel, it does not even publish the idle state, as the count of
// notifications stays as it was.
TEST_F(PromptingSessionStart, DisposePublishesNothingMoreAndCancelsOnce)
{
    QFuture<bool> started = run();
    prepareDone.complete();
    ASSERT_TRUE(waitUntil([&] { return coordinator->phase() == PrompterStartPhase::countdown; }));
    const size_t before = seen.size();
    coordinator->dispose();
    coordinator->dispose();
    cancelDone.complete();
    ASSERT_TRUE(waitUntilFinished(started));
    EXPECT_FALSE(started.result());
    // Four steps of 50 ms, in which a surviving countdown would have ticked and notified.
    advanceCountdown(200);
    EXPECT_EQ(seen.size(), before);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(reports.empty());
    // A disposed coordinator answers a new start with false instead of leaving its future open.
    QFuture<bool> refused = run();
    ASSERT_TRUE(waitUntilFinished(refused));
    EXPECT_FALSE(refused.result());
}

TEST_F(PromptingSessionStart, PhaseNamesAndTextForms)
{
    EXPECT_EQ(prompterStartPhaseName(PrompterStartPhase::countdown), QStringLiteral("countdown"));
    EXPECT_EQ(toString(PrompterStartPhase::idle), QStringLiteral("PrompterStartPhase.idle"));
    EXPECT_EQ(toString(StartProgressKind::starting), QStringLiteral("StartProgressKind.starting"));
    EXPECT_EQ(PrompterStartState::idle(), PrompterStartState::idle());
    // Two countdown states with the same seconds are unequal on purpose: each tick counts as a new
    // value, which is why ticks within one second still notify. Idle states compare equal.
    EXPECT_NE(PrompterStartState::countdown(3), PrompterStartState::countdown(3));
}

} // namespace
