#pragma once
// The view's scroll position: real offsets over the laid-out column; a fling is the momentum of
// a touchpad gesture and counts as moving until it ends or goes quiet for flingQuietMs.
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "teleprompter/scroll/ScrollController.h"

#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

class ScriptScrollPosition final : public ScrollPosition
{
public:
    static constexpr int flingQuietMs = 180;

    ScriptScrollPosition(FrameScheduler &frames, std::shared_ptr<Clock> clock);
    double pixels() const override { return m_pixels; }
    double maxScrollExtent() const override { return m_maxScrollExtent; }
    double viewportDimension() const override { return m_viewportDimension; }
    bool isFlingActive() const override;

    void setExtent(double maxScrollExtent, double viewportDimension);
    // A user movement: moves by delta (clamped) and sends an update with or without drag details.
    void userScrollBy(double delta, bool withDragDetails, const QPointF &at);
    void noteFling(bool active);
    void setOnPixelsChanged(std::function<void()> callback) { m_onChanged = std::move(callback); }

protected:
    void setPixels(double offset) override;

private:
    std::shared_ptr<Clock> m_clock;
    double m_pixels = 0;
    double m_maxScrollExtent = 0;
    double m_viewportDimension = 0;
    std::optional<qint64> m_lastFlingMicros;
    std::function<void()> m_onChanged;
};
