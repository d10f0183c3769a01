#pragma once
// The dot in the top right corner while the bars are hidden: 12 px, a 1 px white 50 % border,
// red with a red glow while listening, white 24 % otherwise; changes fade over 250 ms.
#include "teleprompter/scroll/FrameTween.h"

#include <QWidget>

class ListeningDot : public QWidget
{
public:
    static constexpr int diameter = 12;
    // Room around the dot for its glow; the dot's box starts this far inside the widget.
    static constexpr int glowMargin = 14;
    static inline const QColor listeningColor{255, 82, 82};

    ListeningDot(FrameScheduler &frames, QWidget *parent = nullptr);
    void setListening(bool listening);
    bool isListening() const { return m_listening; }
    // 0 idle .. 1 listening, animated.
    double listeningAmount() const { return m_amount.value(); }
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_listening = false;
    FrameTween m_amount;
};
