/*
 * Supplies wall and steady time from the system, and holds one process-wide clock pointer that can
 * be swapped. A null pointer stands for the system clock.
 */
#include "core/Clock.h"

#include "core/MonotonicClock.h"

#include <atomic>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMicros() const
{
    // The leading :: picks the global function; without it this method would call itself.
    return ::monotonicMicros();
}

namespace {
std::atomic<Clock *> currentAppClock{nullptr};
} // namespace

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

Clock &appClock()
{
    Clock *clock = currentAppClock.load(std::memory_order_acquire);
    return clock ? *clock : systemClock();
}

void setAppClock(Clock *clock)
{
    // Only the pointer is stored, so the caller keeps ownership and the clock must outlive its
    // use. Release pairs with the acquire in appClock().
    currentAppClock.store(clock, std::memory_order_release);
}
