#pragma once
// Whether the output window's controls show. Activity shows them and they hide again after a
// delay; they stay while an assistive technology is active or the keyboard focus is in them,
// and while a handle drags or resizes the window. Between shown and hidden they fade linearly
// over 120 ms from the opacity they have.
#include <QtGlobal>
#include <functional>
#include <memory>

class FrameScheduler;
class LinearAnimation;
class Timer;
class TimerScheduler;

class OutputControlsVisibility
{
public:
    static constexpr qint64 fadeMicros = 120'000;

    // onChanged: the visibility or what keeps it changed (the view lays out again);
    // onOpacityChanged: a step of the fade.
    OutputControlsVisibility(FrameScheduler &frames, std::shared_ptr<TimerScheduler> timers, int autoHideDelayMs,
                             bool assistiveTechnologyActive, std::function<void()> onChanged,
                             std::function<void()> onOpacityChanged);
    ~OutputControlsVisibility();

    // Shown by activity (visible ones may also be kept by mustStayVisible).
    bool isShown() const { return m_shown; }
    bool mustStayVisible() const;
    bool isVisible() const { return m_shown || mustStayVisible(); }
    double opacity() const { return m_opacity; }

    // Shows them and arms the hide timer.
    void show();
    // Arms the hide timer again; nothing while they must stay.
    void scheduleAutoHide();
    void setAssistiveTechnologyActive(bool active);
    void setFocusInControls(bool inControls);
    // A handle drags or resizes the window: shown, and no hiding until the drag ends.
    void beginWindowDrag();
    void endWindowDrag();
    // No timer, fade step or listener call after it.
    void dispose();

private:
    void setShown(bool shown);
    void restartFade();
    void updateOpacity();
    void notifyChanged();

    std::shared_ptr<TimerScheduler> m_timers;
    int m_autoHideDelayMs;
    std::function<void()> m_onChanged;
    std::function<void()> m_onOpacityChanged;
    std::unique_ptr<LinearAnimation> m_fade;
    std::unique_ptr<Timer> m_autoHideTimer;
    bool m_shown = false;
    bool m_assistive = false;
    bool m_focusInControls = false;
    double m_fadeFrom = 0;
    double m_opacity = 0;
    bool m_disposed = false;
};
