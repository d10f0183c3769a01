/*
 * Draws a round button and forwards its press and click to the stored actions. The setters store a
 * value and ask for a repaint; those that affect the diameter go through updateSize, which also
 * fixes the widget's size. Painting fills the circle first, then draws either the custom face or
 * the icon with its caption. The tap action also governs the enabled state, which in turn decides
 * the red form and the dimming.
 */
#include "recording/ui/CameraBarButton.h"

#include "core/ui/MaterialIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QColor foreground(255, 255, 255);
const QColor destructiveRed(0xFF, 0x52, 0x52);

// Multiplies the present alpha, so a factor above 1 makes a fill stronger. The largest result here
// is 0.22 * 1.8 = 0.396, well below full opacity.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

CameraBarButton::CameraBarButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The prompter's keys belong to the screen, not to its buttons.
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    // The stored actions are looked up when the signal fires, so setActions can replace them
    // without reconnecting.
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_onTouchDown)
            m_onTouchDown();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
    updateSize();
}

void CameraBarButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void CameraBarButton::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void CameraBarButton::setActions(std::function<void()> onTap, std::function<void()> onTouchDown)
{
    m_onTap = std::move(onTap);
    m_onTouchDown = std::move(onTouchDown);
    // A disabled button gets no presses, so a touch-down action given without a tap action does
    // not run.
    setEnabled(bool(m_onTap));
    update();
}

void CameraBarButton::setPrimary(bool primary)
{
    m_primary = primary;
    updateSize();
}

void CameraBarButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

void CameraBarButton::setIconColor(std::optional<QColor> color)
{
    m_iconColor = color;
    update();
}

void CameraBarButton::setIconDimmed(bool dimmed)
{
    m_iconDimmed = dimmed;
    update();
}

void CameraBarButton::setExplicitSize(std::optional<double> size)
{
    m_explicitSize = size;
    updateSize();
}

void CameraBarButton::setScale(double scale)
{
    m_scale = scale;
    updateSize();
}

void CameraBarButton::setFacePainter(std::function<void(QPainter &, const QRectF &)> painter)
{
    m_facePainter = std::move(painter);
    update();
}

double CameraBarButton::diameter() const
{
    // An explicit size wins over the primary form, and the scale applies to both: a primary button
    // at scale 0.9 is 46 * 0.9 = 41.4, which sizeHint rounds to 41.
    return m_explicitSize.value_or(m_primary ? primarySize : regularSize) * m_scale;
}

QSize CameraBarButton::sizeHint() const
{
    const int side = int(std::lround(diameter()));
    return {side, side};
}

void CameraBarButton::updateSize()
{
    // Takes effect at once, so the bar can read the new width right after setScale.
    setFixedSize(sizeHint());
    update();
}

void CameraBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the smoothed edge of the circle inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor fill =
        m_destructive && isEnabled() ? withAlpha(destructiveRed, 0.22) : QColor(255, 255, 255, m_primary ? 46 : 28);
    if (isDown())
        fill = withAlpha(fill, 1.8);
    else if (underMouse() && isEnabled())
        fill = withAlpha(fill, 1.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(face);

    // The custom face goes over the filled circle and skips the dimming below, so it keeps its
    // colours on a disabled button.
    if (m_facePainter) {
        m_facePainter(painter, face);
        return;
    }
    const bool dim = !isEnabled() || m_iconDimmed;
    QColor iconColor = m_iconColor.value_or(m_destructive && isEnabled() ? destructiveRed : foreground);
    if (dim)
        iconColor = withAlpha(iconColor, 0.38);
    // A caption takes room from the icon: at 44 the icon is 22 without one and 18 with one (18.48
    // rounded).
    const double iconSide = diameter() * (m_caption.isEmpty() ? 0.5 : 0.42);
    const int iconPx = qMax(1, int(std::lround(iconSide)));
    const QPixmap icon = materialIconPixmap(m_iconName, iconColor, iconPx, devicePixelRatioF());
    double top = face.center().y() - iconPx / 2.0;
    QFont captionFont = font();
    // The text stops shrinking at 6 pixels: scale 0.5 would give 5.
    captionFont.setPixelSize(qMax(6, int(std::lround(10 * m_scale))));
    captionFont.setBold(true);
    const double captionHeight = m_caption.isEmpty() ? 0 : QFontMetricsF(captionFont).height() * 0.85;
    // Moves the icon up by half the caption, so that the pair is centred: an 18 pixel icon with a
    // 10 pixel caption starts 14 above the centre.
    top -= captionHeight / 2;
    painter.drawPixmap(QPointF(face.center().x() - iconPx / 2.0, top), icon);
    if (!m_caption.isEmpty()) {
        painter.setFont(captionFont);
        painter.setPen(iconColor);
        painter.drawText(QRectF(face.left(), top + iconPx - 1, face.width(), captionHeight + 2),
                         Qt::AlignHCenter | Qt::AlignTop, m_caption);
    }
}
