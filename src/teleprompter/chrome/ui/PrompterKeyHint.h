#pragma once
// The one-line keyboard hint under the top edge while listening: shown for 7 s after each
// enabling, then faded out over 180 ms; disabled it draws nothing. It never takes the pointer.
#include "core/Timers.h"
#include "teleprompter/scroll/FrameTween.h"

#include <QWidget>

class QLabel;

class PrompterKeyHint : public QWidget
{
public:
    static constexpr int hintDurationMs = 7000;
    static constexpr int topOffset = 72;
    static constexpr int sideMargin = 24;

    PrompterKeyHint(FrameScheduler &frames, TimerScheduler &timers, QWidget *parent = nullptr);
    void setHintEnabled(bool enabled);
    bool isHintEnabled() const { return m_enabled; }
    bool isHintHidden() const { return m_hidden; }
    double opacity() const { return m_opacity.value(); }
    QWidget *panel() const { return m_panel; }
    // Places the hint across parentWidth, 72 px below the top.
    void place(int parentWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyOpacity();

    TimerScheduler &m_timers;
    QWidget *m_panel;
    QLabel *m_text;
    std::unique_ptr<Timer> m_timer;
    FrameTween m_opacity;
    bool m_enabled = false;
    bool m_hidden = false;
};
