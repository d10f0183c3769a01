/*
 * Ties each posted callback to its owner through a weak pointer: once the owner's m_alive is
 * destroyed, the pointer has expired and the callback is skipped.
 */
#include "teleprompter/scriptview/AfterFrameCallbacks.h"

void AfterFrameCallbacks::add(std::function<void()> callback)
{
    std::weak_ptr<Alive> alive = m_alive;
    m_frames->addPostFrameCallback([alive, callback = std::move(callback)](qint64) {
        if (!alive.expired())
            callback();
    });
}

bool AfterFrameCallbacks::isIdleOrPostFrame() const
{
    const SchedulerPhase phase = m_frames->schedulerPhase();
    return phase == SchedulerPhase::idle || phase == SchedulerPhase::postFrameCallbacks;
}
