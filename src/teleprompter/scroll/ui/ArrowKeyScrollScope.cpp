/*
 * Turns an Up or Down press into an animated scroll by one step. It reports the key as handled
 * only when a glide was started, not for other keys, focused text entry or a missing scroll
 * position.
 */
#include "teleprompter/scroll/ui/ArrowKeyScrollScope.h"

#include "teleprompter/scroll/FrameTween.h"
#include "teleprompter/scroll/ScrollController.h"

#include <QKeyEvent>
#include <algorithm>

ArrowKeyScrollScope::ArrowKeyScrollScope(std::shared_ptr<ScrollController> controller, double step, QWidget *parent)
    : KeyRoutingScope(parent), m_controller(std::move(controller)), m_step(step)
{
    setObjectName(QStringLiteral("ArrowKeyScrollScope"));
}

bool ArrowKeyScrollScope::handleScopedKey(QKeyEvent *event, QWidget *focus)
{
    int direction = 0;
    if (event->key() == Qt::Key_Up)
        direction = -1;
    else if (event->key() == Qt::Key_Down)
        direction = 1;
    if (direction == 0)
        return false;
    if (focus && isTextEntryFocused(focus, event->key()))
        return false;
    ScrollPosition *position = m_controller ? m_controller->position() : nullptr;
    if (!position)
        return false;
    // Based on the current offset, not on a running glide's goal: a second Down 40 px into a glide
    // aims 160 px from the start, not 240.
    const double target = std::clamp(position->pixels() + direction * m_step, 0.0, position->maxScrollExtent());
    position->animateTo(target, scrollMicros, cubicBezierCurve(0, 0, 0.58, 1));
    return true;
}
