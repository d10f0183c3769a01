#include "support/FakeClock.h"

FakeClock::FakeClock(const QDateTime &start, qint64 monotonicStartMicros)
    : m_wallBase(start), m_monotonicAtWallBase(monotonicStartMicros), m_monotonic(monotonicStartMicros)
{
}

QDateTime FakeClock::now() const
{
    // QDateTime keeps milliseconds: count whole milliseconds of the monotonic time, so many
    // small steps add up.
    return m_wallBase.addMSecs(m_monotonic.load() / 1000 - m_monotonicAtWallBase / 1000);
}

qint64 FakeClock::monotonicMicros() const
{
    m_reads.fetch_add(1);
    return m_monotonic.fetch_add(m_stepPerRead.load());
}

void FakeClock::setNow(const QDateTime &now)
{
    m_wallBase = now;
    m_monotonicAtWallBase = m_monotonic.load();
}
