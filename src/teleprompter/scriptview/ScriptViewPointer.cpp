/*
 * Sorts one pointer press into a tap, a drag or a long press. press() arms a timer, move() cancels
 * it once the pointer strays too far, and release() gives the verdict from the flags they left and
 * clears the press.
 */
#include "teleprompter/scriptview/ScriptViewPointer.h"

#include <QLineF>

ScriptViewPointer::ScriptViewPointer(std::shared_ptr<TimerScheduler> timers,
                                     std::function<void(const QPointF &)> onLongPress)
    : m_timers(std::move(timers)), m_onLongPress(std::move(onLongPress))
{
}

void ScriptViewPointer::press(const QPointF &position)
{
    m_downPosition = position;
    m_down = true;
    m_active = true;
    m_moved = false;
    m_longPressFired = false;
    // A long press reports where the pointer went down, not where it has drifted within the slop.
    m_longPressTimer = m_timers->singleShot(longPressMs, [this, position] {
        if (!m_down)
            return;
        m_longPressFired = true;
        m_onLongPress(position);
    });
}

void ScriptViewPointer::move(const QPointF &position)
{
    // Distance is a straight line from the press: 12 px across and 14 down is about 18.4, a drag,
    // while exactly 18 is not.
    if (m_downPosition && !m_moved && QLineF(*m_downPosition, position).length() > tapSlop) {
        m_moved = true;
        m_longPressTimer.reset();
    }
}

ScriptViewPointer::Release ScriptViewPointer::release(bool dragged)
{
    Release release;
    release.wasActive = m_active;
    // Must be worked out before the resets below.
    release.tap = m_active && !m_moved && !dragged && !m_longPressFired;
    m_down = false;
    m_downPosition.reset();
    m_moved = false;
    m_longPressTimer.reset();
    m_active = false;
    return release;
}
