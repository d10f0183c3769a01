/*
 * Combines three reasons to show the controls (recent activity, an assistive technology, keyboard
 * focus) into one visibility and a fading opacity. Changes to a reason restart the fade where
 * needed and notify the view, while the hide timer withdraws only the activity reason. Each
 * animation step recomputes m_opacity from m_fadeFrom and the current target.
 */
#include "output/OutputControlsVisibility.h"

#include "core/Timers.h"
#include "teleprompter/scroll/LinearAnimation.h"

OutputControlsVisibility::OutputControlsVisibility(FrameScheduler &frames, std::shared_ptr<TimerScheduler> timers,
                                                   int autoHideDelayMs, bool assistiveTechnologyActive,
                                                   std::function<void()> onChanged,
                                                   std::function<void()> onOpacityChanged)
    : m_timers(std::move(timers)), m_autoHideDelayMs(autoHideDelayMs), m_onChanged(std::move(onChanged)),
      m_onOpacityChanged(std::move(onOpacityChanged)), m_assistive(assistiveTechnologyActive)
{
    m_fade = std::make_unique<LinearAnimation>(frames, 1.0, fadeMicros, [this] {
        updateOpacity();
        if (m_onOpacityChanged)
            m_onOpacityChanged();
    });
    updateOpacity();
}

OutputControlsVisibility::~OutputControlsVisibility() = default;

bool OutputControlsVisibility::mustStayVisible() const
{
    // The accessible-navigation flag has no Qt counterpart and reads false.
    return m_assistive || m_focusInControls;
}

void OutputControlsVisibility::show()
{
    m_autoHideTimer.reset();
    setShown(true);
    scheduleAutoHide();
}

void OutputControlsVisibility::scheduleAutoHide()
{
    m_autoHideTimer.reset();
    if (m_disposed || mustStayVisible())
        return;
    m_autoHideTimer = m_timers->singleShot(m_autoHideDelayMs, [this] {
        if (!mustStayVisible())
            setShown(false);
    });
}

void OutputControlsVisibility::setAssistiveTechnologyActive(bool active)
{
    if (m_assistive == active)
        return;
    m_assistive = active;
    // If the controls were already fully visible, start and target are both 1, so this fade
    // changes nothing on screen.
    restartFade();
    notifyChanged();
    scheduleAutoHide();
}

void OutputControlsVisibility::setFocusInControls(bool inControls)
{
    if (m_focusInControls == inControls)
        return;
    // Set before show(), whose scheduleAutoHide() then sees that they must stay and arms no timer.
    m_focusInControls = inControls;
    if (inControls)
        show();
    else
        scheduleAutoHide();
    notifyChanged();
}

void OutputControlsVisibility::beginWindowDrag()
{
    // Cancels the hide already on its way, which could otherwise fire in mid-drag; endWindowDrag()
    // arms a new one.
    m_autoHideTimer.reset();
    setShown(true);
}

void OutputControlsVisibility::endWindowDrag()
{
    if (m_shown)
        scheduleAutoHide();
}

void OutputControlsVisibility::dispose()
{
    m_disposed = true;
    m_autoHideTimer.reset();
    m_fade->dispose();
}

void OutputControlsVisibility::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    const bool before = isVisible();
    m_shown = shown;
    // m_shown can change while focus or an assistive technology keeps the controls visible; no
    // fade is needed then.
    if (isVisible() != before)
        restartFade();
    notifyChanged();
}

void OutputControlsVisibility::restartFade()
{
    // From where the opacity is now.
    m_fadeFrom = m_opacity;
    m_fade->forward(0.0);
}

// Interpolates by the animation's progress: hiding from 0.6, halfway through, gives 0.6 + (0 -
// 0.6) * 0.5 = 0.3. At the end, start and opacity both settle on the target.
void OutputControlsVisibility::updateOpacity()
{
    const double target = isVisible() ? 1.0 : 0.0;
    const double t = m_fade->value();
    m_opacity = m_fadeFrom + (target - m_fadeFrom) * t;
    if (t >= 1.0)
        m_fadeFrom = m_opacity = target;
}

void OutputControlsVisibility::notifyChanged()
{
    // Brought up to date first, so a listener reading opacity() sees the current value.
    updateOpacity();
    if (!m_disposed && m_onChanged)
        m_onChanged();
}
