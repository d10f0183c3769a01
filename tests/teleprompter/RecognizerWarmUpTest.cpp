// The recogniser's warm-up on the fake speech platform: once a session, quietly only when the
// microphone is already allowed and the session is still on screen, afresh after a failure.
#include "teleprompter/session/RecognizerWarmUp.h"
#include "support/teleprompter/PromptingSessionTestSupport.h"

using namespace sessiontest;

namespace {
// Joins a session harness with a warm-up on its fake platform. The warm-up reads the two flags
// through lambdas at the moment it needs them, so a test can change them after scheduling. The
// lambdas capture this, so the harness must stay where it was built. The warm-up comes last
// because its initialiser uses the harness above it.
struct WarmUpHarness {
    SessionHarness h;
    bool mounted = true;
    bool exiting = false;
    std::shared_ptr<RecognizerWarmUp> warmUp =
        RecognizerWarmUp::create(h.container->read(speechProvider), &h.microphone.engine,
                                 {[this] { return mounted; }, [this] { return exiting; }});
};
} // namespace

// Each row schedules a quiet warm-up and counts the model preparations. Only an allowed microphone
// on a mounted screen that isn't being left gives one.
TEST(RecognizerWarmUp, QuietWarmUpRunsOnceAndOnlyWhenItMay)
{
    struct Case {
        const char *name;
        QString microphone;
        bool mounted;
        bool exiting;
        int preparations;
    };
    const QList<Case> cases{
        {"allowed", QStringLiteral("authorized"), true, false, 1},
        {"not asked yet", QStringLiteral("notDetermined"), true, false, 0},
        {"denied", QStringLiteral("denied"), true, false, 0},
        {"screen gone", QStringLiteral("authorized"), false, false, 0},
        {"leaving", QStringLiteral("authorized"), true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WarmUpHarness w;
        w.h.microphone.status = c.microphone;
        // Scheduled while the screen is still mounted. The flags change only afterwards, so the
        // row passes only if they are checked when the delay ends.
        w.warmUp->scheduleAfterPrepare(*w.h.platform.timers);
        w.mounted = c.mounted;
        w.exiting = c.exiting;
        // Stops 100 ms short of the delay; the next step goes 100 ms past it.
        w.h.advanceMs(RecognizerWarmUp::delayMs - 100);
        EXPECT_EQ(w.h.platform.modelPreparations, 0); // not before its time
        w.h.advanceMs(200);
        // The preparation finishes asynchronously, so events are handled until both the count and
        // the done flag fit the row.
        EXPECT_TRUE(waitUntil([&] {
            drainEvents();
            return w.h.platform.modelPreparations == c.preparations && w.warmUp->isDone() == (c.preparations > 0);
        }));
        // A second preparation of the script warms nothing up again.
        w.warmUp->scheduleAfterPrepare(*w.h.platform.timers);
        w.h.advanceMs(RecognizerWarmUp::delayMs + 100);
        drainEvents();
        // In the refused rows the second schedule must be refused as well, so their count stays at
        // 0.
        EXPECT_EQ(w.h.platform.modelPreparations, c.preparations);
    }

    // A cancelled warm-up does not run.
    WarmUpHarness w;
    w.warmUp->scheduleAfterPrepare(*w.h.platform.timers);
    // Cancelled before the delay has passed; the clock then runs beyond it to show that nothing
    // was left waiting.
    w.warmUp->cancel();
    w.h.advanceMs(RecognizerWarmUp::delayMs + 100);
    drainEvents();
    EXPECT_EQ(w.h.platform.modelPreparations, 0);
}

// A failure must not be kept as the session's one warm-up: after it, a start prepares the model
// again and succeeds.
TEST(RecognizerWarmUp, AFailedWarmUpIsTriedAfresh)
{
    WarmUpHarness w;
    // Makes the fake platform's model preparation fail until the error is reset below.
    w.h.platform.modelError = QStringLiteral("No audio input device available");
    QFuture<void> failed = w.warmUp->warmUpOnce();
    ASSERT_TRUE(waitUntil([&] {
        drainEvents();
        return failed.isFinished();
    }));
    EXPECT_TRUE(futureFailure(failed));
    EXPECT_FALSE(w.warmUp->isDone());

    w.h.platform.modelError.reset();
    QFuture<void> started = w.warmUp->warmUpThenStartListening();
    ASSERT_TRUE(w.h.settleUntil([&] { return started.isFinished(); }));
    EXPECT_FALSE(futureFailure(started));
    EXPECT_TRUE(w.warmUp->isDone());
    // The failed attempt counts too, so the two are one failure and one success.
    EXPECT_EQ(w.h.platform.modelPreparations, 2);
}

// The start is asked for with the screen already gone. The model is still prepared, but listening
// must not begin.
TEST(RecognizerWarmUp, AStartAfterTheScreenWentAwayWarmsUpButDoesNotListen)
{
    WarmUpHarness w;
    w.mounted = false;
    QFuture<void> started = w.warmUp->warmUpThenStartListening();
    ASSERT_TRUE(w.h.settleUntil([&] { return started.isFinished(); }));
    EXPECT_TRUE(w.warmUp->isDone());
    EXPECT_NE(w.h.state(), SpeechRecognitionState::listening);
    // The same warm-up serves every later caller.
    EXPECT_TRUE(w.warmUp->warmUpOnce().isFinished());
    EXPECT_EQ(w.h.platform.modelPreparations, 1);
}
