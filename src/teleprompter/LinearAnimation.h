#pragma once
// A value that runs linearly from 0 to 1 over a duration, one step per frame of its scheduler.
// The listener hears every change of the value, also the ones set by hand.
#include "core/FrameScheduler.h"

#include <functional>
#include <memory>

class LinearAnimation
{
public:
    LinearAnimation(FrameScheduler &frames, double initialValue, qint64 durationMicros,
                    std::function<void()> listener = {});
    ~LinearAnimation();
    LinearAnimation(const LinearAnimation &) = delete;
    LinearAnimation &operator=(const LinearAnimation &) = delete;

    double value() const { return m_value; }
    void setDurationMicros(qint64 micros) { m_durationMicros = micros; }
    qint64 durationMicros() const { return m_durationMicros; }
    // Runs from `from` to 1.
    void forward(double from = 0.0);
    // Stops and sets the value.
    void setValue(double value);
    void stop();
    bool isAnimating() const;
    // Stops for good; no listener call after it.
    void dispose();

private:
    void tick(qint64 elapsedMicros);
    void changeValue(double value);

    std::unique_ptr<Ticker> m_ticker;
    std::function<void()> m_listener;
    double m_value;
    double m_from = 0;
    qint64 m_durationMicros;
};
