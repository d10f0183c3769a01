/*
 * Paints the listening dot from a single animated amount between 0 and 1. setListening sets the
 * target, the tween's callback requests a repaint, and paintEvent derives both fill and glow from
 * the current amount, so the two fade together.
 */
#include "teleprompter/chrome/ui/ListeningDot.h"

#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QPainter>
#include <QRadialGradient>

ListeningDot::ListeningDot(FrameScheduler &frames, QWidget *parent)
    : QWidget(parent), m_amount(frames, 0, 250'000, QEasingCurve::Linear, [this] { update(); })
{
    setObjectName(QStringLiteral("prompter-listening-dot"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 12 + 2 * 14 gives a 40 px square with its centre at 20, so the glow's 19 px radius fits
    // inside with 1 px to spare.
    setFixedSize(diameter + 2 * glowMargin, diameter + 2 * glowMargin);
}

void ListeningDot::setListening(bool listening)
{
    m_listening = listening;
    m_amount.animateTo(listening ? 1 : 0);
}

QColor ListeningDot::fillColor() const
{
    return lerpColor(QColor(255, 255, 255, 61), listeningColor, m_amount.value());
}

void ListeningDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double amount = m_amount.value();
    if (amount > 0) {
        // The glow: red at 60 %, 1 px spread, fading out over a 12 px blur.
        const double inner = diameter / 2.0 + 1;
        const double outer = inner + 12;
        QRadialGradient glow(centre, outer);
        QColor red = listeningColor;
        red.setAlphaF(0.6 * amount);
        QColor clear = listeningColor;
        clear.setAlpha(0);
        glow.setColorAt(0, red);
        // The red stays constant up to 7 / 19, about 0.37 of the radius, and only then starts to
        // fade.
        glow.setColorAt(inner / outer, red);
        glow.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, outer, outer);
    }
    painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
    painter.setBrush(fillColor());
    // The radius is reduced by half the pen, so 5.5 px plus the border's outer half makes exactly
    // 6 px.
    painter.drawEllipse(centre, diameter / 2.0 - 0.5, diameter / 2.0 - 0.5);
}
