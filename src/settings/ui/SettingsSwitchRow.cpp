/*
 * Draws a switch and puts it in a row with a title and subtitle. The switch never flips itself: a
 * click makes the row emit toggled() with the wanted state, and the picture changes once the owner
 * calls setOn(). That keeps the shown state equal to the owner's even when a change is turned
 * down.
 */
#include "settings/ui/SettingsSwitchRow.h"

#include "settings/ui/SettingsTextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a mouse click doesn't bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return {44, 26};
}

// At the hinted 44 by 26 the track is 42 by 22 with radius 11. Switched on, the thumb is 22 - 6 =
// 16 wide and starts at x = 43 - 3 - 16 = 24; switched off, it is 12 wide and starts at x = 6. The
// gap to the track is thus 3 or 5 pixels on the end, top and bottom alike.
void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const qreal radius = track.height() / 2;
    const QPalette &pal = palette();
    const bool on = isChecked();
    QColor trackColor = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    if (!isEnabled())
        trackColor.setAlphaF(0.38);
    painter.setPen(on ? Qt::NoPen : QPen(pal.color(QPalette::Dark), 1));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);
    const qreal thumb = on ? track.height() - 6 : track.height() - 10;
    const qreal x = on ? track.right() - 3 - thumb : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::PlaceholderText));
    painter.drawEllipse(QRectF(x, track.center().y() - thumb / 2, thumb, thumb));
    if (hasFocus()) {
        painter.setPen(QPen(pal.color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

SettingsSwitchRow::SettingsSwitchRow(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key + QStringLiteral("-row"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    styleSettingsLabel(m_title, SettingsTextStyle::bodyMedium);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setWordWrap(true);
    styleSettingsLabel(m_subtitle, SettingsTextStyle::bodySmall, QFont::Normal, true);
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);
    m_switch = new SettingsSwitch(this);
    m_switch->setObjectName(key);
    line->addWidget(m_switch, 0, Qt::AlignVCenter);
    // The check state is still the old one when clicked arrives, because nextCheckState() does
    // nothing, so !isOn() is the state the user asks for.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { emit toggled(!isOn()); });
}

void SettingsSwitchRow::setTitle(const QString &title)
{
    m_title->setText(title);
    m_switch->setAccessibleName(title);
}

void SettingsSwitchRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// The row's toggled() isn't tied to the button's own toggled signal, so setting the state from
// outside reports nothing back.
void SettingsSwitchRow::setOn(bool on)
{
    m_switch->setChecked(on);
}

bool SettingsSwitchRow::isOn() const
{
    return m_switch->isChecked();
}

// Handles clicks on the title, subtitle and margins; the switch consumes a left click on itself,
// so one click emits once. The release has to land inside the row, so dragging off it cancels the
// click.
void SettingsSwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit toggled(!isOn());
    QWidget::mouseReleaseEvent(event);
}
