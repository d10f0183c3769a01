/*
 * Moves a scroll offset, at once or along an easing curve, and reports the movement to a listener
 * as start, update and end. Both ways go through moveTo, which stores the offset with the
 * subclass's setPixels; a glide calls it from a frame ticker until its time is up or another
 * movement replaces it. Controller and position hold raw pointers to each other, and attach,
 * detach and both destructors keep the two sides in step.
 */
#include "teleprompter/scroll/ScrollController.h"

#include <algorithm>
#include <stdexcept>

struct ScrollPosition::Animation {
    double from = 0;
    double to = 0;
    qint64 durationMicros = 0;
    QEasingCurve curve;
    std::unique_ptr<Ticker> ticker;
};

ScrollPosition::ScrollPosition(FrameScheduler &frames) : m_frames(frames) {}

ScrollPosition::~ScrollPosition()
{
    // Reset directly, not through stopAnimation: that would call the pure virtual pixels() when
    // the subclass part is already gone.
    m_animation.reset();
    if (m_controller)
        m_controller->detach(this);
}

void ScrollPosition::dispatchNotification(const ScrollNotification &notification)
{
    if (m_listener)
        m_listener(notification);
}

void ScrollPosition::moveTo(double offset)
{
    const double before = pixels();
    setPixels(offset);
    dispatchNotification({ScrollNotification::Kind::update, pixels(), pixels() - before, std::nullopt});
}

void ScrollPosition::stopAnimation()
{
    if (!m_animation)
        return;
    // The ticker may be the caller; destroy it after this frame's callback has returned.
    std::unique_ptr<Animation> finished = std::move(m_animation);
    finished->ticker->stop();
    m_frames.addPostFrameCallback([keep = std::shared_ptr<Animation>(std::move(finished))](qint64) {});
    // m_animation is already empty here, so a listener that asks isAnimating() gets false, and a
    // glide it starts is not cut off by this stop.
    dispatchNotification({ScrollNotification::Kind::end, pixels(), 0, std::nullopt});
}

void ScrollPosition::jumpTo(double offset)
{
    stopAnimation();
    if (offset == pixels())
        return;
    dispatchNotification({ScrollNotification::Kind::start, pixels(), 0, std::nullopt});
    moveTo(offset);
    dispatchNotification({ScrollNotification::Kind::end, pixels(), 0, std::nullopt});
}

void ScrollPosition::animateTo(double offset, qint64 durationMicros, const QEasingCurve &curve)
{
    stopAnimation();
    if (durationMicros <= 0) {
        jumpTo(offset);
        return;
    }
    m_animation = std::make_unique<Animation>();
    Animation *animation = m_animation.get();
    animation->from = pixels();
    animation->to = offset;
    animation->durationMicros = durationMicros;
    animation->curve = curve;
    animation->ticker = std::make_unique<Ticker>(m_frames, [this, animation](qint64 elapsedMicros) {
        // 150 ms into a 300 ms glide t is 0.5; the cap makes a late frame land on the end of the
        // curve.
        const double t = std::min(1.0, double(elapsedMicros) / double(animation->durationMicros));
        moveTo(animation->from + (animation->to - animation->from) * animation->curve.valueForProgress(t));
        // The listener called by moveTo may have stopped or replaced this glide, so the identity
        // check keeps an old callback from ending a newer one.
        if (t >= 1.0 && m_animation.get() == animation)
            stopAnimation();
    });
    dispatchNotification({ScrollNotification::Kind::start, pixels(), 0, std::nullopt});
    animation->ticker->start();
}

bool ScrollPosition::isAnimating() const
{
    return m_animation != nullptr;
}

ScrollController::~ScrollController()
{
    if (m_position)
        detach(m_position);
}

void ScrollController::attach(ScrollPosition *position)
{
    if (!position || position == m_position)
        return;
    // Thrown before anything changes, so the existing link stays as it was.
    if (m_position)
        throw std::logic_error("ScrollController already has an attached ScrollPosition");
    if (position->m_controller)
        position->m_controller->detach(position);
    m_position = position;
    position->m_controller = this;
}

void ScrollController::detach(ScrollPosition *position)
{
    if (!position || position != m_position)
        return;
    m_position->m_controller = nullptr;
    m_position = nullptr;
}
