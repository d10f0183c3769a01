/*
 * Draws a label, an optional description and a line of checkable buttons, and keeps the checked
 * state tied to the value given by the owner. A click is undone at once and reported through
 * changed(); the button becomes checked when setSelected() brings the value back. The segment list
 * and the button list run in parallel, so one index, also used as the button group id, serves
 * both. Icons are rendered in a fixed colour and are redrawn when the checked state or the palette
 * changes.
 */
#include "settings/ui/SettingsChoiceRow.h"

#include "core/ui/MaterialIcons.h"
#include "settings/ui/SettingsTextStyles.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingsChoiceRow::SettingsChoiceRow(const QString &key, const QList<SettingsChoiceSegment> &segments, QWidget *parent)
    : QWidget(parent), m_segments(segments)
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);

    m_titleLine = new QHBoxLayout;
    m_titleLine->setContentsMargins(0, 0, 0, 6);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    styleSettingsLabel(m_label, SettingsTextStyle::bodyMedium);
    m_titleLine->addWidget(m_label, 1);
    column->addLayout(m_titleLine);

    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(0, 0, 0, 6);
    styleSettingsLabel(m_description, SettingsTextStyle::bodySmall, QFont::Normal, true);
    // Hidden until setDescription() gets some text, so the empty label and its margin take no
    // space.
    m_description->hide();
    column->addWidget(m_description);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Not exclusive: the row shows exactly the owner's value, which may match no segment.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(false);
    for (int i = 0; i < m_segments.size(); ++i) {
        const SettingsChoiceSegment &segment = m_segments[i];
        auto *button = new QPushButton(this);
        button->setObjectName(key + QLatin1Char('-') + segment.value);
        button->setCheckable(true);
        button->setEnabled(segment.enabled);
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setProperty("settingsSegment", true);
        // The single-segment test comes first because index 0 would otherwise count as "first".
        // Three segments give first, middle and last; one gives only.
        button->setProperty("segmentPosition", m_segments.size() == 1       ? "only"
                                               : i == 0                     ? "first"
                                               : i == m_segments.size() - 1 ? "last"
                                                                            : "middle");
        // The id is the segment's index, which the click handler uses to look up the value.
        m_group->addButton(button, i);
        m_buttons << button;
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    // idClicked comes from clicks and not from setChecked(), so showSelection() cannot trigger
    // this handler again. With "light" selected, a click on "dark" checks it, showSelection()
    // unchecks it, and changed("dark") goes out.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        const QString value = m_segments.value(id).value;
        // Put the owner's selection back first; the owner answers changed() with setSelected().
        showSelection();
        // Clicking the selected segment unchecks it, as the group is not exclusive; it has just
        // been checked again, and there is nothing to report.
        if (value != m_selected)
            emit changed(value);
    });
    // Needed here because showSelection() redraws icons only when a button's checked state flips,
    // and new buttons start unchecked.
    refreshIcons();
    showSelection();
}

void SettingsChoiceRow::setLabel(const QString &label)
{
    m_label->setText(label);
}

void SettingsChoiceRow::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

// Adds to the title line without removing earlier widgets, so a second call shows both. The layout
// gives the widget this row as parent.
void SettingsChoiceRow::setTrailing(QWidget *trailing)
{
    if (trailing)
        m_titleLine->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SettingsChoiceRow::setSegmentLabel(const QString &value, const QString &label)
{
    if (QPushButton *button = segment(value))
        button->setText(label);
}

// Updates the display without emitting changed(), so an owner can call it while handling that
// signal without a loop.
void SettingsChoiceRow::setSelected(const QString &value)
{
    m_selected = value;
    showSelection();
}

// Returns the first button whose segment has this value, or null when there is none, which callers
// must check.
QPushButton *SettingsChoiceRow::segment(const QString &value) const
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].value == value)
            return m_buttons[i];
    return nullptr;
}

void SettingsChoiceRow::showSelection()
{
    bool iconsChanged = false;
    for (int i = 0; i < m_segments.size(); ++i) {
        const bool on = m_segments[i].value == m_selected;
        if (m_buttons[i]->isChecked() != on) {
            m_buttons[i]->setChecked(on);
            // Only a flipped segment that has an icon calls for a redraw; rows with text alone
            // skip it.
            iconsChanged = iconsChanged || !m_segments[i].icon.isEmpty();
        }
    }
    if (iconsChanged)
        refreshIcons();
}

void SettingsChoiceRow::refreshIcons()
{
    // The icon takes the segment's text colour: on-primary-container when selected, muted otherwise.
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].icon.isEmpty())
            continue;
        const QPalette &pal = m_buttons[i]->palette();
        const QColor color =
            m_buttons[i]->isChecked() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::PlaceholderText);
        m_buttons[i]->setIcon(materialIcon(m_segments[i].icon, color, 18));
    }
}

void SettingsChoiceRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QWidget::changeEvent(event);
}
