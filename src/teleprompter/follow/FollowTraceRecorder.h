#pragma once
// The follow's latency trace: stamps the stages of each recognition result's journey on
// the monotonic clock, and holds the key of the last committed focus until the follow
// scrolling takes it.
#include "core/Clock.h"
#include "teleprompter/follow/FollowLatencyTrace.h"

#include <memory>
#include <optional>
#include <utility>

class FollowTraceRecorder
{
public:
    explicit FollowTraceRecorder(std::shared_ptr<Clock> clock);

    // Stamps the stage now, or at micros (monotonic) when given.
    void recordTraceStage(TeleprompterTraceStage stage, const TraceKey &key,
                          std::optional<qint64> micros = std::nullopt);
    FollowLatencyTrace &trace() { return m_trace; }

    void noteFocusCommitted(const TraceKey &key);
    const std::optional<TraceKey> &lastFocusTraceKey() const { return m_lastFocusTraceKey; }
    // Hands the key of the last committed focus to the follow scrolling, once.
    std::optional<TraceKey> takeLastFocusTraceKey() { return std::exchange(m_lastFocusTraceKey, std::nullopt); }
    void forgetLastFocusTraceKey() { m_lastFocusTraceKey.reset(); }

private:
    std::shared_ptr<Clock> m_clock;
    FollowLatencyTrace m_trace;
    std::optional<TraceKey> m_lastFocusTraceKey;
};
