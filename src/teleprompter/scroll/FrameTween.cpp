/*
 * Moves a number to a target over a fixed time along an easing curve and tells its listener of
 * each change. restart() sets the two ends and starts the ticker, whose ticks compute the value;
 * changeValue() drops equal values. After dispose() the listener is gone and no animation starts.
 */
#include "teleprompter/scroll/FrameTween.h"

#include <QPointF>
#include <algorithm>

FrameTween::FrameTween(FrameScheduler &frames, double initialValue, qint64 durationMicros, QEasingCurve curve,
                       std::function<void()> listener)
    : m_ticker(std::make_unique<Ticker>(frames, [this](qint64 elapsed) { tick(elapsed); })),
      m_listener(std::move(listener)), m_curve(std::move(curve)), m_durationMicros(durationMicros),
      m_value(initialValue), m_target(initialValue)
{
}

FrameTween::~FrameTween() = default;

void FrameTween::animateTo(double target)
{
    // Asking again for the target under way must not start the curve afresh; a tween stopped short
    // of it does go on.
    if (target == m_target && (isAnimating() || m_value == target))
        return;
    restart(m_value, target);
}

void FrameTween::restart(double from, double target)
{
    if (!m_ticker)
        return;
    m_ticker->stop();
    m_from = from;
    m_target = target;
    changeValue(from);
    if (from != target)
        m_ticker->start();
}

void FrameTween::jumpTo(double value)
{
    stop();
    m_target = value;
    changeValue(value);
}

void FrameTween::stop()
{
    if (m_ticker)
        m_ticker->stop();
}

void FrameTween::dispose()
{
    stop();
    m_ticker.reset();
    m_listener = nullptr;
}

void FrameTween::tick(qint64 elapsedMicros)
{
    const double progress =
        m_durationMicros > 0 ? std::min(1.0, double(elapsedMicros) / double(m_durationMicros)) : 1.0;
    if (progress >= 1.0) {
        // Stopped before the listener runs, so an animation the listener starts is not stopped
        // here. The target is set exactly, without rounding from the curve.
        m_ticker->stop();
        changeValue(m_target);
        return;
    }
    changeValue(m_from + (m_target - m_from) * m_curve.valueForProgress(progress));
}

void FrameTween::changeValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_listener)
        m_listener();
}

QEasingCurve cubicBezierCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}
