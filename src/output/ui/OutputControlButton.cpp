/*
 * Draws a round-backed icon button and runs a stored action when clicked. Whether the button is
 * enabled follows from whether it has an action, so owners switch it on and off through setAction.
 * The setters store a value and ask for a repaint, and paintEvent derives the whole look from
 * those values and the current mouse, press and focus state.
 */
#include "output/ui/OutputControlButton.h"

#include "core/ui/MaterialIcons.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QPainter>

namespace {
const PrompterChromeTheme &chrome()
{
    // Built on first use and then shared by the buttons, so painting does not construct a theme
    // each time.
    static const PrompterChromeTheme theme;
    return theme;
}
// The dark theme's tonal container and its content colour.
const QColor kTonal(0x33, 0x4A, 0x5E);
const QColor kOnTonal(0xD1, 0xE4, 0xFF);
} // namespace

OutputControlButton::OutputControlButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(48, 48);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void OutputControlButton::setIconName(const QString &name)
{
    // Owners may set the same icon on every state update; returning early saves the repaint.
    if (m_icon == name)
        return;
    m_icon = name;
    update();
}

void OutputControlButton::setLabel(const QString &label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void OutputControlButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

void OutputControlButton::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    update();
}

void OutputControlButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

// No value makes the button an ordinary one, while false leaves it checkable but unchecked.
// setCheckable must come first, because setChecked does nothing on a button that is not checkable.
// The painting ignores the checked state, so a visible mark needs setEmphasized as well.
void OutputControlButton::setSelected(std::optional<bool> selected)
{
    setCheckable(selected.has_value());
    setChecked(selected.value_or(false));
    update();
}

void OutputControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor iconColor = chrome().foregroundColor;
    // Emphasis wins over the destructive look when both are set, and its circle does not change on
    // hover, press or focus.
    if (m_emphasized) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? kTonal : QColor(255, 255, 255, 31));
        painter.drawEllipse(box);
        iconColor = kOnTonal;
    } else if (m_destructive) {
        iconColor = chrome().activeColor;
        // The order decides when several states hold: pressed gives 61, hovered 31 even with
        // focus, and focus alone 41. At 0 no circle is drawn.
        const int alpha = isDown() ? 61 : underMouse() ? 31 : hasFocus() ? 41 : 0;
        if (alpha > 0) {
            QColor overlay = chrome().activeColor;
            overlay.setAlpha(alpha);
            painter.setPen(Qt::NoPen);
            painter.setBrush(overlay);
            painter.drawEllipse(box);
        }
    } else if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 31 : 20));
        painter.drawEllipse(box);
    }
    if (!isEnabled())
        iconColor.setAlphaF(iconColor.alphaF() * 0.38);
    const QPixmap icon = materialIconPixmap(m_icon, iconColor, 24, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - 24) / 2.0, (height() - 24) / 2.0), icon);
}
