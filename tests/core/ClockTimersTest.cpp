/*
 * Checks three sources of time: a fake scheduler that moves a fake clock as it fires timers, the
 * fake clock alone, and the scheduler that runs on the Qt event loop. The fake pair advances only
 * when told to, so its order and times can be compared exactly, while the Qt one is polled until
 * its timer has run.
 */
#include "core/Clock.h"
#include "core/Timers.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(ClockTimersTest, FakeTimersFireInDueOrderAndMoveTheClock)
{
    FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    FakeTimerScheduler timers(&clock);
    QStringList fired;
    // The callbacks log elapsedMs() as they run, which shows that time stands at each timer's own
    // due point and not at the end of the advance.
    auto periodic = timers.periodic(50, [&] { fired << QStringLiteral("tick@%1").arg(timers.elapsedMs()); });
    auto once = timers.singleShot(120, [&] { fired << QStringLiteral("once@%1").arg(timers.elapsedMs()); });
    std::unique_ptr<Timer> nested;
    auto spawner = timers.singleShot(100, [&] {
        fired << QStringLiteral("spawn@%1").arg(timers.elapsedMs());
        // A zero delay asked for at 100 falls due at 100, so it runs inside the same advance,
        // ahead of the timer due at 120.
        nested = timers.singleShot(0, [&] { fired << QStringLiteral("nested@%1").arg(timers.elapsedMs()); });
    });
    timers.advanceMs(150);
    EXPECT_EQ(fired,
              QStringList({QStringLiteral("tick@50"), QStringLiteral("tick@100"), QStringLiteral("spawn@100"),
                           QStringLiteral("nested@100"), QStringLiteral("once@120"), QStringLiteral("tick@150")}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 150)));
    EXPECT_FALSE(once->isActive());
    EXPECT_TRUE(periodic->isActive());

    // Dropping the handle is what stops the periodic timer; left alive, it would tick ten times in
    // the next 500 ms.
    periodic.reset();
    fired.clear();
    timers.advanceMs(500);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(timers.activeTimerCount(), 0);
}

TEST(ClockTimersTest, FakeClockCarriesSubMillisecondSteps)
{
    FakeClock clock;
    const QDateTime start = clock.now();
    const qint64 monotonicStart = clock.monotonicMicros();
    // Ten steps of 300 µs make 3000 µs, or 3 ms; rounding each step down to whole milliseconds
    // would leave now() where it started.
    for (int i = 0; i < 10; ++i)
        clock.advanceMicros(300);
    EXPECT_EQ(clock.monotonicMicros() - monotonicStart, 3000);
    EXPECT_EQ(start.msecsTo(clock.now()), 3);
}

TEST(ClockTimersTest, QtTimersRunOnTheEventLoopAndStopWhenCancelled)
{
    QtTimerScheduler timers;
    int runs = 0;
    auto once = timers.singleShot(0, [&] { ++runs; });
    auto cancelled = timers.singleShot(0, [&] { runs += 100; });
    cancelled->cancel();
    QElapsedTimer guard;
    guard.start();
    while (runs == 0 && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop ends as soon as the first timer has run, so one more pass gives the cancelled one
    // its chance; had it fired, runs would be 101.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(once->isActive());
}
