/*
 * Holds one press at a time: a new one replaces the last, and a take empties it.
 */
#include "host/PrompterPendingMouseDown.h"

void PrompterPendingMouseDown::record(const QPointF &screenPoint)
{
    m_point = screenPoint;
    m_pressedAtMicros = m_clock.monotonicMicros();
}

std::optional<QPointF> PrompterPendingMouseDown::take()
{
    const std::optional<QPointF> point = m_point;
    // Cleared before the checks, so a refused press is gone too.
    m_point.reset();
    if (!point || m_clock.monotonicMicros() - m_pressedAtMicros >= maximumAgeMicros || !m_isButtonDown())
        return std::nullopt;
    return point;
}
