#pragma once
// The countdown before listening starts: a dark scrim over the prompter with the seconds left
// as a large number that pops in with a slight overshoot (450 ms), "Starting in N s" and a
// Cancel line, on a darker panel that keeps them readable over the script. A click anywhere on
// the scrim cancels.
#include "teleprompter/scroll/FrameTween.h"

#include <QImage>
#include <QWidget>
#include <functional>

class CountdownOverlayView : public QWidget
{
public:
    static constexpr qint64 popMicros = 450'000;
    static constexpr int numberPixelSize = 168;
    static constexpr int panelPadding = 28;

    CountdownOverlayView(FrameScheduler &frames, int remainingSeconds, std::function<void()> onCancel,
                         QWidget *parent = nullptr);
    // A different number restarts the pop; the same number changes nothing.
    void setRemainingSeconds(int seconds);
    int remainingSeconds() const { return m_seconds; }
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    double numberScale() const { return m_pop.value(); }
    QString captionText() const;
    QString cancelText() const;

    // The number's font: Quicksand (bold where 800 is missing), falling back to sans-serif.
    static QFont numberFont();
    // Where the caption's and Cancel's words are drawn.
    QRectF captionTextRect() const;
    QRectF cancelTextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The column's rows (full width) and the panel behind them.
    struct Column {
        QPointF numberCentre;
        QRectF caption;
        QRectF cancel;
        QRectF panel;
    };
    Column column() const;
    QFont captionFont() const;
    QFont cancelFont() const;
    const QImage &numberShadow();

    FrameTween m_pop;
    int m_seconds;
    std::function<void()> m_onCancel;
    QImage m_shadow;
    int m_shadowFor = -1;
};
