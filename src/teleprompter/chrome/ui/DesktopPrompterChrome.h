#pragma once
// The frame of the desktop prompter: the status bar and the transport bar laid over the top and
// bottom of the prompter body. While listening the bars hide 3 s after they were last wanted;
// the pointer in a 48 px edge strip, keyboard focus in a bar or an active assistive technology
// brings or keeps them. While they are hidden and an output window is open, one "Close output"
// button stays in the top right corner. The chrome reports its effective visibility through
// onVisibilityChanged; the screen stores it and feeds it back as controlsVisible.
#include "core/Timers.h"
#include "teleprompter/chrome/PrompterChromeInputs.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"
#include "teleprompter/scroll/FrameTween.h"

#include <QAccessible>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class DesktopStatusBar;
class PrompterTransportBar;
class QPushButton;

// An invisible strip along the top or bottom edge. It takes no pointer events and leaves the
// cursor alone: the chrome tests the pointer against it.
class EdgeRevealZone : public QWidget
{
public:
    enum class Edge { top, bottom };
    static constexpr int height = 48;
    EdgeRevealZone(Edge edge, std::function<void()> onReveal, QWidget *parent = nullptr);
    Edge edge() const { return m_edge; }
    void reveal() const;

private:
    Edge m_edge;
    std::function<void()> m_onReveal;
};

// Fades its bar in and out over 180 ms, linear; while hidden the pointer passes through it.
class ChromeBarFade : public QWidget
{
public:
    static constexpr qint64 fadeMicros = 180'000;
    ChromeBarFade(const QString &objectName, FrameScheduler &frames, QWidget *bar, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool isShownTarget() const { return m_shown; }
    double opacity() const { return m_opacity.value(); }
    QWidget *bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyOpacity();

    QWidget *m_bar;
    FrameTween m_opacity;
    bool m_shown = true;
};

class DesktopPrompterChrome : public QWidget, private QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    DesktopPrompterChrome(FrameScheduler &frames, TimerScheduler &timers, const PrompterChromeTheme &theme,
                          const DesktopPrompterChromeInputs &inputs, QWidget *parent = nullptr);
    ~DesktopPrompterChrome() override;

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The screen's update: applies a changed controlsVisible and the end of listening.
    void setInputs(const DesktopPrompterChromeInputs &inputs);
    const DesktopPrompterChromeInputs &inputs() const { return m_inputs; }

    bool isEffectivelyVisible() const { return m_visible || mustKeepChromeVisible(); }
    bool mustKeepChromeVisible() const;
    bool isHideTimerArmed() const { return m_hideTimer && m_hideTimer->isActive(); }
    // The edge zones' action: show the bars and re-arm the hide timer.
    void revealChrome();

    // Whether an assistive technology is active (QAccessible::isActive unless replaced).
    void setAssistiveTechnologyProbe(std::function<bool()> probe);
    // The platform told us the assistive technology state changed.
    void assistiveTechnologyChanged();

    DesktopStatusBar *statusBar() const { return m_statusBar; }
    PrompterTransportBar *transportBar() const { return m_transportBar; }
    ChromeBarFade *topFade() const { return m_topFade; }
    ChromeBarFade *bottomFade() const { return m_bottomFade; }
    EdgeRevealZone *topZone() const { return m_topZone; }
    EdgeRevealZone *bottomZone() const { return m_bottomZone; }
    QPushButton *persistentCloseButton() const { return m_persistentClose; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    void scheduleChromeAutoHide();
    void handleChromeZoneFocus(const QString &zone, bool focused);
    void onFocusChanged(QWidget *now);
    void applyVisibility();
    void layoutLayers();
    void reportVisibility(bool visible);

    FrameScheduler &m_frames;
    TimerScheduler &m_timers;
    PrompterChromeTheme m_theme;
    DesktopPrompterChromeInputs m_inputs;
    QPointer<QWidget> m_content;
    DesktopStatusBar *m_statusBar;
    PrompterTransportBar *m_transportBar;
    ChromeBarFade *m_topFade;
    ChromeBarFade *m_bottomFade;
    EdgeRevealZone *m_topZone;
    EdgeRevealZone *m_bottomZone;
    QPushButton *m_persistentClose;
    std::unique_ptr<Timer> m_hideTimer;
    std::function<bool()> m_assistiveProbe;
    QSet<QString> m_focusedZones;
    bool m_visible = true;
};
