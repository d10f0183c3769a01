#pragma once
// The pointer on the script view: a press, its moves and its release, told apart as a tap, a
// drag (a move beyond tapSlop) or a long press (held longPressMs without moving that far).
//
//   ScriptViewPointer pointer(timers, [](QPointF at) { syncTo(at); });
//   pointer.press(at); pointer.move(to);
//   const auto release = pointer.release(viewDragged);   // release.tap
#include "core/Timers.h"

#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class ScriptViewPointer
{
public:
    static constexpr int longPressMs = 500;
    static constexpr double tapSlop = 18;

    struct Release {
        bool wasActive = false; // a press was under way
        bool tap = false;
    };

    ScriptViewPointer(std::shared_ptr<TimerScheduler> timers, std::function<void(const QPointF &)> onLongPress);
    ScriptViewPointer(const ScriptViewPointer &) = delete;
    ScriptViewPointer &operator=(const ScriptViewPointer &) = delete;

    void press(const QPointF &position);
    void move(const QPointF &position);
    // Ends the press; dragged: the view was dragged under it (then it is no tap).
    Release release(bool dragged);

    bool isDown() const { return m_down; }
    // Moved beyond tapSlop since the press.
    bool hasMoved() const { return m_moved; }

private:
    std::shared_ptr<TimerScheduler> m_timers;
    std::function<void(const QPointF &)> m_onLongPress;
    bool m_down = false;
    bool m_active = false;
    std::optional<QPointF> m_downPosition;
    bool m_moved = false;
    bool m_longPressFired = false;
    std::unique_ptr<Timer> m_longPressTimer;
};
