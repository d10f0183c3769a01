/*
 * Draws a round icon button whose look is worked out at paint time from stored state: icon,
 * colour, tonal and selected flags, hover, press and focus. The look setters store a value and
 * request a repaint, and most return early when nothing changes. The action doubles as the enabled
 * state, so the button stays disabled until setAction receives a callable.
 */
#include "teleprompter/chrome/ui/PrompterIconButton.h"

#include "core/ui/MaterialIcons.h"

#include <QPainter>

PrompterIconButton::PrompterIconButton(const QString &objectName, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(m_side, m_side);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may replace the button's inputs.
        if (const auto action = m_action)
            action();
    });
}

void PrompterIconButton::setIconName(const QString &name)
{
    if (m_iconName == name)
        return;
    m_iconName = name;
    update();
}

void PrompterIconButton::setIconColor(const QColor &color)
{
    if (m_iconColor == color)
        return;
    m_iconColor = color;
    update();
}

void PrompterIconButton::setTonal(bool tonal)
{
    if (m_tonal == tonal)
        return;
    m_tonal = tonal;
    update();
}

void PrompterIconButton::setSelectedLook(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void PrompterIconButton::setLabel(const QString &label)
{
    // The tooltip is the stored label, so an equal tooltip skips the accessible name too; both
    // must be changed through here to stay in step.
    if (toolTip() == label)
        return;
    setToolTip(label);
    setAccessibleName(label);
}

void PrompterIconButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function disables the button, which also fades its icon.
    setEnabled(bool(m_action));
}

void PrompterIconButton::setMetrics(int side, int iconSize)
{
    m_side = side;
    m_iconSize = iconSize;
    setFixedSize(side, side);
    update();
}

void PrompterIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PrompterIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PrompterIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    int faceAlpha = 0;
    if (m_tonal || m_selected)
        faceAlpha = 46;
    // Hover and press add to the tonal or selected base: a tonal button gives 46 + 20 = 66 hovered
    // and 46 + 36 = 82 pressed. A disabled one keeps just the base.
    if (isEnabled() && (m_hovered || isDown()))
        faceAlpha += isDown() ? 36 : 20;
    if (faceAlpha > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, std::min(faceAlpha, 255)));
        painter.drawEllipse(face);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 150), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen is centred on its path, so one more pixel of inset keeps the ring within
        // the face.
        painter.drawEllipse(face.adjusted(1, 1, -1, -1));
    }
    // Set after the face and focus ring are drawn, so that the fading applies to the icon alone.
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const qreal ratio = devicePixelRatioF();
    const QPixmap icon = materialIconPixmap(m_iconName, m_iconColor, m_iconSize, ratio);
    const QPointF topLeft((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0);
    painter.drawPixmap(topLeft, icon);
}
