/*
 * Checks that coroutines waiting on a QFuture resume through the event loop, pass errors on and
 * can be given a time limit. Real waits are used only to let queued events run; the time limit is
 * driven by a fake scheduler, so its 3000 ms pass without delay.
 */
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Timers.h"

#include <gtest/gtest.h>

namespace {
QFuture<int> addOne(QFuture<int> input)
{
    const int value = co_await input;
    co_return value + 1;
}

QFuture<void> failAfter(QFuture<void> input)
{
    co_await input;
    throw SpeechError(QStringLiteral("Microphone permission not granted"));
}

TEST(AsyncSupportTest, CoroutinesResumeOnTheEventLoopAndCarryErrors)
{
    Completer<int> source;
    const QFuture<int> result = addOne(source.future());
    EXPECT_FALSE(result.isFinished());
    // Completing the source only queues the resumption; the wait below runs the event loop, and
    // the result is then 41 + 1.
    source.complete(41);
    // Completion never runs the waiting coroutine inside the completer.
    EXPECT_FALSE(result.isFinished());
    ASSERT_TRUE(waitUntilFinished(result));
    EXPECT_EQ(result.result(), 42);

    EXPECT_EQ(addOne(readyFuture(1)).result(), 2); // ready input: no suspension at all

    const QFuture<void> failed = failAfter(readyFuture());
    ASSERT_TRUE(failed.isFinished());
    EXPECT_EQ(futureError(failed), QStringLiteral("Microphone permission not granted"));

    // A promise dropped unfinished wakes its waiters with an error instead of hanging them.
    QFuture<int> abandoned;
    {
        // The promise is destroyed at the end of this block without a result.
        QPromise<int> promise;
        promise.start();
        abandoned = addOne(promise.future());
    }
    ASSERT_TRUE(waitUntilFinished(abandoned));
    EXPECT_EQ(futureError(abandoned), QStringLiteral("operation abandoned"));
}

TEST(AsyncSupportTest, TimeoutFollowsTheInjectedTimers)
{
    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    Completer<int> slow;
    const QFuture<int> limited = withTimeout(slow.future(), 3000, timers);
    // One millisecond before the limit nothing may have happened. The events are drained first, so
    // a result still in the queue would be noticed.
    timers.advanceMs(2999);
    drainEvents();
    EXPECT_FALSE(limited.isFinished());
    timers.advanceMs(1);
    EXPECT_EQ(futureError(limited), QStringLiteral("timed out after 3000 ms"));

    Completer<int> quick;
    const QFuture<int> inTime = withTimeout(quick.future(), 3000, timers);
    quick.complete(7);
    ASSERT_TRUE(waitUntilFinished(inTime));
    EXPECT_EQ(inTime.result(), 7);
    // The first timer has fired, and the early result must also have removed the second one.
    EXPECT_EQ(timers.activeTimerCount(), 0);
}
} // namespace
