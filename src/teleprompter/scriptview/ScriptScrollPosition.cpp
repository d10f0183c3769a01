/*
 * Holds the scroll offset, reports changes to it and tells from the time since the last noteFling
 * whether a fling is still under way.
 */
#include "teleprompter/scriptview/ScriptScrollPosition.h"

#include <algorithm>

ScriptScrollPosition::ScriptScrollPosition(FrameScheduler &frames, std::shared_ptr<Clock> clock)
    : ScrollPosition(frames), m_clock(std::move(clock))
{
}

bool ScriptScrollPosition::isFlingActive() const
{
    // Each noteFling(true) opens a new 180 ms window, so a gesture that sends no end still
    // expires.
    return m_lastFlingMicros && m_clock->monotonicMicros() - *m_lastFlingMicros < flingQuietMs * 1000;
}

void ScriptScrollPosition::setExtent(double maxScrollExtent, double viewportDimension)
{
    m_maxScrollExtent = std::max(0.0, maxScrollExtent);
    m_viewportDimension = viewportDimension;
    if (m_pixels > m_maxScrollExtent)
        setPixels(m_maxScrollExtent);
}

void ScriptScrollPosition::userScrollBy(double delta, bool withDragDetails, const QPointF &at)
{
    const double before = m_pixels;
    setPixels(std::clamp(m_pixels + delta, 0.0, m_maxScrollExtent));
    ScrollNotification update;
    update.kind = ScrollNotification::Kind::update;
    update.pixels = m_pixels;
    // The distance really moved: at 990 of 1000 a delta of 30 gives 10, while the drag details
    // carry the full -30.
    update.scrollDelta = m_pixels - before;
    if (withDragDetails)
        update.dragDetails = ScrollDragDetails{at, -delta};
    dispatchNotification(update);
}

void ScriptScrollPosition::noteFling(bool active)
{
    if (active)
        m_lastFlingMicros = m_clock->monotonicMicros();
    else
        m_lastFlingMicros.reset();
}

// Stores the offset unclamped; setExtent and userScrollBy bring it into range first.
void ScriptScrollPosition::setPixels(double offset)
{
    m_pixels = offset;
    if (m_onChanged)
        m_onChanged();
}
