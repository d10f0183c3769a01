#pragma once
// A value that runs linearly from a start to 1 over a duration, one step per frame of its
// scheduler. The listener hears every change of the value, also the ones set by hand.
#include "teleprompter/scroll/FrameTween.h"

#include <algorithm>

class LinearAnimation : public FrameTween
{
public:
    LinearAnimation(FrameScheduler &frames, double initialValue, qint64 durationMicros,
                    std::function<void()> listener = {})
        : FrameTween(frames, initialValue, durationMicros, QEasingCurve::Linear, std::move(listener))
    {
    }

    // Runs from `from` (held to 0..1) to 1.
    void forward(double from = 0.0) { restart(std::clamp(from, 0.0, 1.0), 1.0); }
    // Stops and sets the value.
    void setValue(double value) { jumpTo(value); }
};
