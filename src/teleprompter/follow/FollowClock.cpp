/*
 * Derives wall time from one cached reading plus the monotonic time elapsed since.
 */
#include "teleprompter/follow/FollowClock.h"

FollowClock::FollowClock(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {}

qint64 FollowClock::nowMicros() const
{
    const qint64 monotonic = m_clock->monotonicMicros();
    // A monotonic value below the cached one also forces a reading, keeping the elapsed part
    // non-negative.
    if (!m_wallReadAt || monotonic < m_wallReadAt->second || monotonic - m_wallReadAt->second >= 100'000) {
        m_wallReadAt = std::pair<qint64, qint64>{m_clock->now().toMSecsSinceEpoch() * 1000, monotonic};
        return m_wallReadAt->first;
    }
    return m_wallReadAt->first + (monotonic - m_wallReadAt->second);
}
