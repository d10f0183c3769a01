/*
 * Stamps a stage with the given time or else the monotonic clock's current microseconds, and
 * remembers the newest committed key, replacing one not yet taken.
 */
#include "teleprompter/follow/FollowTraceRecorder.h"

FollowTraceRecorder::FollowTraceRecorder(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {}

void FollowTraceRecorder::recordTraceStage(TeleprompterTraceStage stage, const TraceKey &key,
                                           std::optional<qint64> micros)
{
    m_trace.recordTraceEvent(TraceEvent{stage, key, micros ? *micros : m_clock->monotonicMicros()});
}

void FollowTraceRecorder::noteFocusCommitted(const TraceKey &key)
{
    recordTraceStage(TeleprompterTraceStage::focusCommitted, key);
    m_lastFocusTraceKey = key;
}
