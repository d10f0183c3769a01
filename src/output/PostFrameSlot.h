#pragma once
// At most one action per frame, the latest handed to it, run after the frame.
#include "core/FrameScheduler.h"

#include <functional>
#include <memory>

class PostFrameSlot
{
public:
    explicit PostFrameSlot(FrameScheduler &frames) : m_frames(frames) {}
    void schedule(std::function<void()> step);
    void dispose();
    bool isScheduled() const { return m_scheduled; }

private:
    FrameScheduler &m_frames;
    std::function<void()> m_pending;
    bool m_scheduled = false;
    std::shared_ptr<bool> m_disposed = std::make_shared<bool>(false);
};
