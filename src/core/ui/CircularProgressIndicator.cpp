/*
 * Paints an endless spinner: a looping animation moves a phase from 0 to 1 every 1333 ms, and each
 * step repaints. It runs only between show and hide, so a hidden indicator causes no repaints.
 */
#include "core/ui/CircularProgressIndicator.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

CircularProgressIndicator::CircularProgressIndicator(QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1333);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
}

void CircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = m_stroke;
    // Inset by half the pen width, or the widget's edge would cut the stroke.
    const QRectF arcRect = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(palette().color(QPalette::Highlight), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The arc grows and shrinks while the whole turns.
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(m_phase * 2 * M_PI));
    // Two whole turns per cycle, so the jump from phase 1 back to 0 doesn't show. The sweep is 30
    // degrees at phase 0 and 270 at 0.5; drawArc counts sixteenths of a degree, negative meaning
    // clockwise.
    const double start = -m_phase * 720;
    painter.drawArc(arcRect, int(start * 16), int(-sweep * 16));
}
