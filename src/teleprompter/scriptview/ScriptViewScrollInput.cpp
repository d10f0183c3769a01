/*
 * Turns wheel, touchpad and thumb input into start and end notifications with scroll movements
 * between them. Touchpad and thumb share one gesture flag, which makes sure a start is sent before
 * the first dragged movement even if no begin event came.
 */
#include "teleprompter/scriptview/ScriptViewScrollInput.h"

void ScriptViewScrollInput::send(ScrollNotification::Kind kind, std::optional<ScrollDragDetails> drag)
{
    ScrollNotification n;
    n.kind = kind;
    n.pixels = m_position.pixels();
    n.dragDetails = std::move(drag);
    m_position.dispatchNotification(n);
}

void ScriptViewScrollInput::onWheel(Qt::ScrollPhase phase, double deltaPixels, const QPointF &position)
{
    // The details carry a zero delta; the distance itself goes through userScrollBy.
    const ScrollDragDetails drag{position, 0};
    switch (phase) {
    case Qt::NoScrollPhase:
        // A wheel notch: one whole drag.
        send(ScrollNotification::Kind::start, drag);
        m_position.userScrollBy(deltaPixels, true, position);
        send(ScrollNotification::Kind::end, drag);
        return;
    case Qt::ScrollBegin:
        m_gesture = true;
        m_position.noteFling(false);
        send(ScrollNotification::Kind::start, drag);
        if (deltaPixels != 0)
            m_position.userScrollBy(deltaPixels, true, position);
        return;
    case Qt::ScrollUpdate:
        // An update without a preceding begin opens the drag itself.
        if (!m_gesture) {
            m_gesture = true;
            send(ScrollNotification::Kind::start, drag);
        }
        m_position.userScrollBy(deltaPixels, true, position);
        return;
    case Qt::ScrollMomentum:
        // Momentum leaves the gesture flag alone, so the end that follows still counts as a drag's
        // end.
        m_position.noteFling(true);
        m_position.userScrollBy(deltaPixels, false, position);
        return;
    case Qt::ScrollEnd:
        m_position.noteFling(false);
        // With no gesture open, the end goes out without drag details.
        send(ScrollNotification::Kind::end, m_gesture ? std::optional<ScrollDragDetails>(drag) : std::nullopt);
        m_gesture = false;
        return;
    }
}

void ScriptViewScrollInput::onThumbDrag(double offset, bool finished)
{
    if (!finished) {
        if (!m_gesture) {
            m_gesture = true;
            send(ScrollNotification::Kind::start, ScrollDragDetails{});
        }
        // The thumb gives an absolute offset, so it becomes a difference: from 300 to 340 moves by
        // 40.
        m_position.userScrollBy(offset - m_position.pixels(), true, QPointF());
        return;
    }
    // The final call only ends the drag; its offset is not applied.
    m_gesture = false;
    send(ScrollNotification::Kind::end, ScrollDragDetails{});
}
