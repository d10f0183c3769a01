/*
 * Drives a value up to 1 from the time its ticker reports, and tells the listener about real
 * changes only. Starting, ticking and setting by hand all pass through changeValue().
 */
#include "teleprompter/LinearAnimation.h"

#include <algorithm>

LinearAnimation::LinearAnimation(FrameScheduler &frames, double initialValue, qint64 durationMicros,
                                 std::function<void()> listener)
    : m_ticker(std::make_unique<Ticker>(frames, [this](qint64 elapsed) { tick(elapsed); }))
    , m_listener(std::move(listener))
    , m_value(initialValue)
    , m_durationMicros(durationMicros)
{
}

LinearAnimation::~LinearAnimation() = default;

void LinearAnimation::forward(double from)
{
    if (!m_ticker)
        return;
    m_ticker->stop();
    m_from = std::clamp(from, 0.0, 1.0);
    changeValue(m_from);
    // A start at 1 or above has nowhere to run, so the ticker stays off.
    if (m_value < 1.0)
        m_ticker->start();
}

void LinearAnimation::setValue(double value)
{
    stop();
    // Values set by hand are not clamped, unlike the start value of forward().
    changeValue(value);
}

void LinearAnimation::stop()
{
    if (m_ticker)
        m_ticker->stop();
}

bool LinearAnimation::isAnimating() const
{
    return m_ticker && m_ticker->isActive();
}

void LinearAnimation::dispose()
{
    stop();
    m_ticker.reset();
    m_listener = nullptr;
}

void LinearAnimation::tick(qint64 elapsedMicros)
{
    // The remaining distance is spread over the full duration: from 0.5 with 200000 µs, the value
    // after 100000 µs is 0.75. A duration of 0 or less ends at the first tick.
    const double progress = m_durationMicros > 0 ? double(elapsedMicros) / double(m_durationMicros) : 1.0;
    const double value = std::min(1.0, m_from + (1.0 - m_from) * progress);
    // Stops before the listener hears the final value, so a forward() called from there is not
    // cancelled afterwards.
    if (value >= 1.0)
        m_ticker->stop();
    changeValue(value);
}

void LinearAnimation::changeValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_listener)
        m_listener();
}
