#pragma once
// The follow's time: monotonic microseconds, and wall-clock microseconds since the epoch
// read cheaply. Converting the local wall time costs microseconds (a time-zone lookup each
// time) and a reply asks several times, so the wall clock is read again only after 100 ms
// of monotonic time.
#include "core/Clock.h"

#include <memory>
#include <optional>
#include <utility>

class FollowClock
{
public:
    explicit FollowClock(std::shared_ptr<Clock> clock);

    // Wall-clock microseconds since the epoch; 0 stands for never.
    qint64 nowMicros() const;
    qint64 monotonicMicros() const { return m_clock->monotonicMicros(); }

private:
    std::shared_ptr<Clock> m_clock;
    mutable std::optional<std::pair<qint64, qint64>> m_wallReadAt; // wall micros, monotonic micros
};
