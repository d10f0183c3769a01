/*
 * Keeps one frame callback outstanding and replaces the pending step until it runs.
 */
#include "output/PostFrameSlot.h"

void PostFrameSlot::schedule(std::function<void()> step)
{
    if (*m_disposed)
        return;
    m_pending = std::move(step);
    if (m_scheduled)
        return;
    m_scheduled = true;
    std::weak_ptr<bool> disposed = m_disposed;
    m_frames.addPostFrameCallback([this, disposed](qint64) {
        const auto flag = disposed.lock();
        if (!flag || *flag)
            return;
        m_scheduled = false;
        // The slot is emptied before the step runs, so the step can schedule another for a later
        // frame.
        auto step = std::move(m_pending);
        m_pending = nullptr;
        if (step)
            step();
    });
}

void PostFrameSlot::dispose()
{
    *m_disposed = true;
    m_pending = nullptr;
}
