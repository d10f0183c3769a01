#pragma once
// The wheel, the touchpad and the scrollbar thumb on the script view, turned into movements of
// its scroll position and the scroll notifications a drag sends: a wheel notch is one whole drag,
// a touchpad gesture a drag from its first to its last event (its momentum moves without drag
// details), a thumb drag a drag to each new offset.
#include "teleprompter/scriptview/ScriptScrollPosition.h"

#include <QPointF>
#include <Qt>

class ScriptViewScrollInput
{
public:
    // The position outlives this input (the script view owns both).
    explicit ScriptViewScrollInput(ScriptScrollPosition &position) : m_position(position) {}
    ScriptViewScrollInput(const ScriptViewScrollInput &) = delete;
    ScriptViewScrollInput &operator=(const ScriptViewScrollInput &) = delete;

    // phase as Qt gives it, pixels toward the script's end.
    void onWheel(Qt::ScrollPhase phase, double deltaPixels, const QPointF &position);
    void onThumbDrag(double offset, bool finished);

private:
    void send(ScrollNotification::Kind kind, std::optional<ScrollDragDetails> drag);

    ScriptScrollPosition &m_position;
    bool m_gesture = false;
};
