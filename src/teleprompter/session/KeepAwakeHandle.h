#pragma once
// A screen's keep-awake: its serialiser, the failure warning and the once-only release.
#include "teleprompter/session/KeepAwakeSerializer.h"

class KeepAwakeHandle
{
public:
    // onFailure defaults to the warning "Wakelock update failed: " + error (tag "Settings").
    KeepAwakeHandle(KeepAwakeApply apply, TimerScheduler &timers, KeepAwakeFailure onFailure = {});

    // Asks with ownership; after the release it changes nothing and returns the release future.
    QFuture<void> setKeepScreenAwake(bool enabled);
    // Marks the handle released and asks for false without ownership, bounded at 3 s (a time-out
    // completes quietly). Later calls return the same future.
    QFuture<void> releaseKeepAwakeOnce();

    bool isReleased() const { return m_released; }
    const std::shared_ptr<KeepAwakeSerializer> &serializer() const { return m_serializer; }

private:
    std::shared_ptr<KeepAwakeSerializer> m_serializer;
    TimerScheduler &m_timers;
    KeepAwakeFailure m_onFailure;
    bool m_released = false;
    std::optional<QFuture<void>> m_releaseFuture;
};
