// Keep-awake serialiser and handle: one apply at a time, bursts collapse, only the owner applies,
// late applies are corrected for the owner, and the release is once only.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/TestWait.h"
#include "teleprompter/session/KeepAwakeHandle.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records every apply; each one waits for the test to finish it.
struct ScriptedApply {
    // Entry n here and entry n in pending belong to the same apply, which is how finish(n) finds
    // the future to end.
    std::vector<bool> calls;
    std::vector<Completer<void>> pending;
    // Models the platform's real state: it changes when an apply lands, not when it is asked for,
    // so late landings show up in it.
    bool holding = false;

    // The returned callable keeps a pointer to this object, so the ScriptedApply must outlive
    // every handle built on it; the tests declare it before the handle.
    KeepAwakeApply apply()
    {
        return [this](bool enabled) {
            calls.push_back(enabled);
            pending.emplace_back();
            return pending.back().future();
        };
    }
    // Sets holding before completing, so whatever continues on the future already sees the new
    // state. at() throws for an apply that has not started, so tests wait for calls to reach the
    // needed size first.
    void finish(size_t index, bool enabled)
    {
        holding = enabled;
        pending.at(index).complete();
    }
};

// Warning lines without their time stamp: "[Tag] message".
class PromptingSessionKeepAwake : public ::testing::Test
{
protected:
    // The owner is reached through the class and not through a handle, so it would carry over from
    // one test to the next; it is cleared on both sides of each test.
    void SetUp() override { KeepAwakeSerializer::clearOwner(); }
    void TearDown() override { KeepAwakeSerializer::clearOwner(); }
    // Two passes, so events posted while the first one runs get a turn as well. It serves where a
    // test has to show that nothing more happens, for which there is no condition to wait on.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    FakeClock clock;
    // Takes the clock's address, so the clock has to be declared first.
    FakeTimerScheduler timers{&clock};
    ScriptedApply platform;
};

// While one apply is open, new wishes only replace the pending one, and the last is compared with
// what was applied. In the third case false is running and true, false, true come in: the last
// wish, true, differs from false, so one more apply follows and the calls are {false, true}. The
// wishes in between never reach the platform.
TEST_F(PromptingSessionKeepAwake, BurstDuringApplyAppliesOnlyTheLatestOnce)
{
    struct Case {
        bool firstApplied; // what the running apply asked for
        std::vector<bool> burst;
        std::vector<bool> expectedCalls;
    };
    const std::vector<Case> cases = {
        {true, {false, true}, {true}},  // true already applied: nothing more
        {true, {false}, {true, false}}, // the latest wish differs: one more apply
        {false, {true, false, true}, {false, true}},
    };
    for (const Case &c : cases) {
        // SetUp runs once for the whole loop, so each case has to drop the previous case's owner
        // itself.
        KeepAwakeSerializer::clearOwner();
        ScriptedApply apply;
        KeepAwakeHandle handle(apply.apply(), timers);
        handle.setKeepScreenAwake(c.firstApplied);
        // The burst must arrive while the first apply is open; sent earlier, it could be folded
        // into the first call and the case would test something else.
        ASSERT_TRUE(waitUntil([&] { return apply.calls.size() == 1; }));
        QFuture<void> last;
        for (bool wish : c.burst)
            last = handle.setKeepScreenAwake(wish);
        apply.finish(0, c.firstApplied);
        // Gives a second apply the chance to start, so that the size check below can tell the two
        // kinds of case apart.
        settle();
        if (apply.calls.size() == 2)
            apply.finish(1, apply.calls[1]);
        // The calls are compared only after the loop has ended, when no further apply from this
        // burst can be under way.
        ASSERT_TRUE(waitUntilFinished(handle.serializer()->loopFuture()));
        EXPECT_EQ(apply.calls, c.expectedCalls);
        EXPECT_FALSE(handle.serializer()->isRunning());
    }
}

// Follows three applies: call 0 (true) hangs past its limit, call 1 (false) is the owner's next
// wish, and call 2 (false) repairs the state after call 0 lands late.
TEST_F(PromptingSessionKeepAwake, HungApplyWarnsCountsAsUnknownAndIsCorrectedWhenItLands)
{
    LogCapture log;
    KeepAwakeHandle handle(platform.apply(), timers);
    QFuture<void> first = handle.setKeepScreenAwake(true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 1; }));
    // Moves fake time to the limit, so the timeout fires without a real wait.
    timers.advanceMs(KeepAwakeSerializer::applyLimitMs);
    // The caller's future ends with the timeout, although the platform's own future for call 0 is
    // still open.
    ASSERT_TRUE(waitUntilFinished(first));
    const QStringList warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith(QStringLiteral(" [Settings] Wakelock update failed: timed out after 3000 ms")));
    // Empty means unknown: the hung apply may still take effect, so neither true nor false could
    // be recorded truthfully.
    EXPECT_FALSE(handle.serializer()->applied().has_value());

    // The owner now wants false; the same wish as before would apply again too (state unknown).
    handle.setKeepScreenAwake(false);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 2; }));
    platform.finish(1, false);
    // The loop is at rest before the late landing, so the third call can only be set off by that
    // landing.
    ASSERT_TRUE(waitUntilFinished(handle.serializer()->loopFuture()));
    // The hung hold lands late: the owner's false is applied over it.
    platform.finish(0, true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 3; }));
    // The correction carries the owner's present wish, not the value that has just landed.
    EXPECT_FALSE(platform.calls[2]);
    platform.finish(2, false);
    ASSERT_TRUE(waitUntilFinished(handle.serializer()->loopFuture()));
    EXPECT_FALSE(platform.holding);
}

// Guards the change of screens, where the new screen may claim keep-awake before the old one has
// released it. The old release then has to finish for its caller without sending a false to the
// platform.
TEST_F(PromptingSessionKeepAwake, OldScreenReleaseCannotSwitchOffUnderNewOwner)
{
    KeepAwakeHandle oldScreen(platform.apply(), timers);
    oldScreen.setKeepScreenAwake(true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 1; }));
    platform.finish(0, true);
    ASSERT_TRUE(waitUntilFinished(oldScreen.serializer()->loopFuture()));

    KeepAwakeHandle newScreen(platform.apply(), timers);
    newScreen.setKeepScreenAwake(true); // claims ownership
    // Asked for while the new screen is the owner and its apply may still be open; a release that
    // ignored ownership would add a false to the calls.
    QFuture<void> release = oldScreen.releaseKeepAwakeOnce();
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 2; }));
    platform.finish(1, true);
    ASSERT_TRUE(waitUntilFinished(release));
    ASSERT_TRUE(waitUntilFinished(newScreen.serializer()->loopFuture()));
    // The new screen applied its true once; the old one's release applied nothing.
    EXPECT_EQ(platform.calls, (std::vector<bool>{true, true}));
    // A release by a former owner must not clear or take over the ownership either.
    EXPECT_EQ(KeepAwakeSerializer::currentOwner(), newScreen.serializer());
}

// Call 0 is the old screen's true and stays open; call 1 is the new screen's false. When call 0
// lands last, the platform holds the screen awake against the owner's wish, so call 2 repeats
// false.
TEST_F(PromptingSessionKeepAwake, LateApplyOfAFormerOwnerIsUndoneForTheOwner)
{
    KeepAwakeHandle oldScreen(platform.apply(), timers);
    oldScreen.setKeepScreenAwake(true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 1; }));
    KeepAwakeHandle newScreen(platform.apply(), timers);
    newScreen.setKeepScreenAwake(false); // owner wants false; its loop applies false
    // Both applies are open at this point: the new screen's does not wait for the old screen's.
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 2; }));
    platform.finish(1, false);
    ASSERT_TRUE(waitUntilFinished(newScreen.serializer()->loopFuture()));
    platform.finish(0, true); // the old screen's hold lands after that
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 3; }));
    EXPECT_FALSE(platform.calls[2]);
    platform.finish(2, false);
    ASSERT_TRUE(waitUntilFinished(newScreen.serializer()->loopFuture()));
    EXPECT_FALSE(platform.holding);
}

// Release sends one false after the true. Afterwards a new wish and a second release are both
// ignored, so the calls stay at {true, false}.
TEST_F(PromptingSessionKeepAwake, ReleasedHandleChangesNothingAndReleasesOnce)
{
    KeepAwakeHandle handle(platform.apply(), timers);
    handle.setKeepScreenAwake(true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 1; }));
    platform.finish(0, true);
    QFuture<void> release = handle.releaseKeepAwakeOnce();
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 2; }));
    platform.finish(1, false);
    ASSERT_TRUE(waitUntilFinished(release));
    handle.setKeepScreenAwake(true);
    handle.releaseKeepAwakeOnce();
    settle();
    EXPECT_EQ(platform.calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(handle.isReleased());
}

// A release runs while a screen is going away, so a platform that never answers must not hold it
// up. The future ends at the limit as a normal completion, without an exception for the waiting
// code to handle.
TEST_F(PromptingSessionKeepAwake, ReleaseThatHangsEndsQuietlyAfterItsLimit)
{
    KeepAwakeHandle handle(platform.apply(), timers);
    handle.setKeepScreenAwake(true);
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 1; }));
    platform.finish(0, true);
    ASSERT_TRUE(waitUntilFinished(handle.serializer()->loopFuture()));
    QFuture<void> release = handle.releaseKeepAwakeOnce();
    ASSERT_TRUE(waitUntil([&] { return platform.calls.size() == 2; }));
    timers.advanceMs(KeepAwakeSerializer::applyLimitMs);
    ASSERT_TRUE(waitUntilFinished(release));
    EXPECT_EQ(futureFailure(release), nullptr);
}

// A failed apply is not recorded as applied, so the second true is not skipped as a duplicate.
// Attempt 1 fails and is reported once, attempt 2 succeeds, and only then does applied() hold
// true.
TEST_F(PromptingSessionKeepAwake, FailedApplyIsReportedAndTheSameWishAppliesAgain)
{
    QStringList failures;
    int attempts = 0;
    KeepAwakeHandle handle(
        [&](bool) {
            ++attempts;
            return attempts == 1 ? failedFuture(std::make_exception_ptr(SpeechError(QStringLiteral("no bus"))))
                                 : readyFuture();
        },
        timers, [&](const QString &error) { failures << error; });
    ASSERT_TRUE(waitUntilFinished(handle.setKeepScreenAwake(true)));
    ASSERT_TRUE(waitUntilFinished(handle.setKeepScreenAwake(true)));
    EXPECT_EQ(failures, QStringList{QStringLiteral("no bus")});
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(handle.serializer()->applied(), std::optional<bool>(true));
}

} // namespace
