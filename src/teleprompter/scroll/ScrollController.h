#pragma once
// The scroll model of a prompter view: a controller with at most one attached position, and the
// notifications a position sends while it moves. Offsets are real logical pixels throughout; a
// QScrollBar's integer range is for display only.
//
//   PlainScrollPosition position(frames);   position.setExtent(4000, 600);
//   ScrollController controller;             controller.attach(&position);
//   controller.position()->jumpTo(120.5);    // start, update (no drag details), end
#include "core/FrameScheduler.h"

#include <QEasingCurve>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

// Present on updates the user's drag causes.
struct ScrollDragDetails {
    QPointF localPosition;
    double primaryDelta = 0;
};

struct ScrollNotification {
    enum class Kind { start, update, end };
    Kind kind = Kind::update;
    double pixels = 0;
    double scrollDelta = 0;
    std::optional<ScrollDragDetails> dragDetails;
};

class ScrollController;

class ScrollPosition
{
public:
    explicit ScrollPosition(FrameScheduler &frames);
    virtual ~ScrollPosition();
    ScrollPosition(const ScrollPosition &) = delete;
    ScrollPosition &operator=(const ScrollPosition &) = delete;

    virtual double pixels() const = 0;
    virtual double maxScrollExtent() const = 0;
    virtual double viewportDimension() const = 0;
    // Whether a fling the user started is still moving.
    virtual bool isFlingActive() const { return false; }

    // Moves at once (stopping an animation): start, one update without drag details, end.
    void jumpTo(double offset);
    // Glides over durationMicros of frame time along curve; its updates carry no drag details.
    void animateTo(double offset, qint64 durationMicros, const QEasingCurve &curve = QEasingCurve::OutCubic);
    bool isAnimating() const;

    // Receives every notification of this position (the view routes them).
    void setNotificationListener(std::function<void(const ScrollNotification &)> listener)
    {
        m_listener = std::move(listener);
    }
    // For the view's own user-driven movement (drags, wheel, flings).
    void dispatchNotification(const ScrollNotification &notification);

    ScrollController *controller() const { return m_controller; }

protected:
    // Stores the new offset and repaints.
    virtual void setPixels(double offset) = 0;

private:
    friend class ScrollController;
    struct Animation;
    void stopAnimation();
    void moveTo(double offset);

    FrameScheduler &m_frames;
    ScrollController *m_controller = nullptr;
    std::function<void(const ScrollNotification &)> m_listener;
    std::unique_ptr<Animation> m_animation;
};

class ScrollController
{
public:
    ScrollController() = default;
    ~ScrollController();
    ScrollController(const ScrollController &) = delete;
    ScrollController &operator=(const ScrollController &) = delete;

    // Throws std::logic_error when another position is attached.
    void attach(ScrollPosition *position);
    void detach(ScrollPosition *position);
    bool hasClients() const { return m_position != nullptr; }
    ScrollPosition *position() const { return m_position; }
    // The attached position's offset, 0 without one.
    double offset() const { return m_position ? m_position->pixels() : 0.0; }

private:
    ScrollPosition *m_position = nullptr;
};

// A position that just holds its numbers: offset, largest offset and viewport height.
class PlainScrollPosition : public ScrollPosition
{
public:
    using ScrollPosition::ScrollPosition;

    double pixels() const override { return m_pixels; }
    double maxScrollExtent() const override { return m_maxScrollExtent; }
    double viewportDimension() const override { return m_viewportDimension; }
    bool isFlingActive() const override { return m_flingActive; }

    void setExtent(double maxScrollExtent, double viewportDimension)
    {
        m_maxScrollExtent = maxScrollExtent;
        m_viewportDimension = viewportDimension;
    }
    void setFlingActive(bool active) { m_flingActive = active; }
    // Called after every change of the offset.
    void setOnPixelsChanged(std::function<void(double)> callback) { m_onPixelsChanged = std::move(callback); }

protected:
    void setPixels(double offset) override
    {
        m_pixels = offset;
        if (m_onPixelsChanged)
            m_onPixelsChanged(offset);
    }

private:
    double m_pixels = 0;
    double m_maxScrollExtent = 0;
    double m_viewportDimension = 0;
    bool m_flingActive = false;
    std::function<void(double)> m_onPixelsChanged;
};
