#pragma once
// A number that glides to a target over a fixed duration along an easing curve, one step per
// frame of its scheduler (so tests step it with ManualFrameDriver). The listener hears every
// change of the value, also the ones set by hand.
#include "core/FrameScheduler.h"

#include <QEasingCurve>
#include <functional>
#include <memory>

class FrameTween
{
public:
    FrameTween(FrameScheduler &frames, double initialValue, qint64 durationMicros,
               QEasingCurve curve = QEasingCurve::Linear, std::function<void()> listener = {});
    ~FrameTween();
    FrameTween(const FrameTween &) = delete;
    FrameTween &operator=(const FrameTween &) = delete;

    double value() const { return m_value; }
    double target() const { return m_target; }
    void setDurationMicros(qint64 micros) { m_durationMicros = micros; }
    qint64 durationMicros() const { return m_durationMicros; }
    // From the current value; nothing when already there and at rest.
    void animateTo(double target);
    // Runs from `from` to `target` again, even when the value is already there.
    void restart(double from, double target);
    // Stops and sets the value.
    void jumpTo(double value);
    // Stops where it is.
    void stop();
    bool isAnimating() const { return m_ticker && m_ticker->isActive(); }
    // Stops for good: no more steps and no listener call after it.
    void dispose();

private:
    void tick(qint64 elapsedMicros);
    void changeValue(double value);

    std::unique_ptr<Ticker> m_ticker;
    std::function<void()> m_listener;
    QEasingCurve m_curve;
    qint64 m_durationMicros;
    double m_value;
    double m_from = 0;
    double m_target;
};

// cubic-bezier(x1, y1, x2, y2) as a Qt easing curve.
QEasingCurve cubicBezierCurve(double x1, double y1, double x2, double y2);
