#include "core/Clock.h"

#include "core/MonotonicClock.h"

#include <atomic>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMicros() const
{
    return ::monotonicMicros();
}

FakeClock::FakeClock(const QDateTime &start, qint64 monotonicStartMicros)
    : m_now(start), m_monotonic(monotonicStartMicros)
{
}

void FakeClock::advanceMicros(qint64 micros)
{
    m_monotonic += micros;
    // QDateTime keeps milliseconds; carry the sub-millisecond rest so many small steps add up.
    const qint64 before = m_monotonic - micros;
    const qint64 wholeMs = m_monotonic / 1000 - before / 1000;
    m_now = m_now.addMSecs(wholeMs);
}

namespace {
SystemClock &systemClockInstance()
{
    static SystemClock clock;
    return clock;
}
std::atomic<Clock *> currentAppClock{nullptr};
} // namespace

Clock &appClock()
{
    Clock *clock = currentAppClock.load(std::memory_order_acquire);
    return clock ? *clock : systemClockInstance();
}

void setAppClock(Clock *clock)
{
    currentAppClock.store(clock, std::memory_order_release);
}
