/*
 * Checks the order of work inside a frame and what causes a frame to run at all. A manual driver
 * pumps frames one at a time with a time of its own, so the phases and a ticker's elapsed times
 * can be compared exactly; the last test lets the event loop drive the frames instead. Callbacks
 * may register more work while a frame is running.
 */
#include "core/FrameScheduler.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

TEST(FrameSchedulerTest, RunsPhasesInOrderAndOnlyWhenAskedFor)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    QStringList log;
    frames.addPersistentFrameCallback([&](qint64) {
        log << QStringLiteral("persistent");
        EXPECT_EQ(frames.schedulerPhase(), SchedulerPhase::persistentCallbacks);
    });
    EXPECT_FALSE(driver.pump()); // persistent callbacks alone ask for nothing

    frames.addPostFrameCallback([&](qint64) {
        log << QStringLiteral("post");
        // Registered while the post-frame phase is running, this one waits for the next frame and
        // is also what asks for that frame.
        frames.addPostFrameCallback([&](qint64) { log << QStringLiteral("post of next frame"); });
    });
    frames.scheduleFrameCallback([&](qint64 time) { log << QStringLiteral("transient@%1").arg(time); });
    const int cancelled = frames.scheduleFrameCallback([&](qint64) { log << QStringLiteral("cancelled"); });
    frames.cancelFrameCallback(cancelled);
    // The throw must not cost the frame its later phases: the persistent and post callbacks are
    // still expected in the log.
    frames.scheduleFrameCallback([](qint64) { throw std::runtime_error("bad frame"); });

    EXPECT_TRUE(driver.pump(1000));
    EXPECT_EQ(log, QStringList({QStringLiteral("transient@%1").arg(driver.nowMicros()), QStringLiteral("persistent"),
                                QStringLiteral("post")}));
    EXPECT_EQ(frames.schedulerPhase(), SchedulerPhase::idle);
    EXPECT_TRUE(frames.hasScheduledFrame());
    log.clear();
    // One frame settles everything; the persistent callback runs in it again but does not ask for
    // another.
    EXPECT_EQ(driver.pumpUntilSettled(), 1);
    EXPECT_EQ(log, QStringList({QStringLiteral("persistent"), QStringLiteral("post of next frame")}));
}

TEST(FrameSchedulerTest, TickerReportsElapsedTimeUntilStopped)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    QList<qint64> ticks;
    Ticker ticker(frames, [&](qint64 elapsed) {
        ticks << elapsed;
        // Stopping from inside the callback has to prevent a fourth tick. Elapsed time counts from
        // the first tick, so steps of 16,000 give 0, 16,000 and 32,000.
        if (ticks.size() == 3)
            ticker.stop();
    });
    ticker.start();
    driver.pumpUntilSettled(100, 16'000);
    EXPECT_EQ(ticks, QList<qint64>({0, 16'000, 32'000}));
    EXPECT_FALSE(ticker.isActive());
}

TEST(FrameSchedulerTest, QtTickerDrivesFramesFromTheEventLoop)
{
    FrameScheduler frames;
    QtFrameTicker ticker(frames, 1);
    int runs = 0;
    frames.addPostFrameCallback([&](qint64) { ++runs; });
    EXPECT_TRUE(waitUntil([&] { return runs == 1; }));
    EXPECT_FALSE(frames.hasScheduledFrame());
}
