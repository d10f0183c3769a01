#pragma once
// The press that may start a drag of the output window: a left press in the window, taken once,
// only while it is younger than 0.3 s and the button is still down. The window records each
// press; "startWindowDrag" arrives a moment later over the output engine's channel.
#include "core/Clock.h"

#include <QPointF>
#include <functional>
#include <optional>

class PrompterPendingMouseDown
{
public:
    static constexpr qint64 maximumAgeMicros = 300'000;

    PrompterPendingMouseDown(const Clock &clock, std::function<bool()> isButtonDown)
        : m_clock(clock), m_isButtonDown(std::move(isButtonDown))
    {
    }

    // A left press at this global point, now.
    void record(const QPointF &screenPoint);
    // The recorded press when it is fresh and the button is still down; cleared either way.
    std::optional<QPointF> take();

private:
    const Clock &m_clock;
    std::function<bool()> m_isButtonDown;
    std::optional<QPointF> m_point;
    qint64 m_pressedAtMicros = 0;
};
