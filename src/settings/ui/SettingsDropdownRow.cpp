/*
 * Shows a labelled combo box that follows the value set by its owner. A pick is read, the display
 * is put back to the owner's value, and changed() reports the pick; setValue() then shows the
 * accepted value.
 */
#include "settings/ui/SettingsDropdownRow.h"

#include "settings/ui/SettingsTextStyles.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

SettingsDropdownRow::SettingsDropdownRow(const QString &key, const QStringList &values, QWidget *parent)
    : QWidget(parent), m_values(values)
{
    setObjectName(key + QStringLiteral("-row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);
    m_label = new QLabel(this);
    styleSettingsLabel(m_label, SettingsTextStyle::bodyMedium);
    column->addWidget(m_label);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(key);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The value serves as item data and as a first text until setItemText() replaces it. Items
    // keep the order of m_values, so an index is valid in both.
    for (const QString &value : m_values)
        m_combo->addItem(value, value);
    column->addWidget(m_combo);
    // activated comes from user picks only, including a pick of the current item, so changed() can
    // repeat the present value.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QString picked = m_combo->itemData(index).toString();
        showValue();
        if (!picked.isEmpty())
            emit changed(picked);
    });
    showValue();
}

void SettingsDropdownRow::setLabel(const QString &label)
{
    m_label->setText(label);
    m_combo->setAccessibleName(label);
}

void SettingsDropdownRow::setItemText(const QString &value, const QString &text)
{
    const int index = m_values.indexOf(value);
    if (index >= 0)
        m_combo->setItemText(index, text);
}

void SettingsDropdownRow::setValue(const QString &value)
{
    m_value = value;
    showValue();
}

void SettingsDropdownRow::showValue()
{
    const QSignalBlocker blocker(m_combo);
    // An unknown value gives index -1, which clears the selection.
    m_combo->setCurrentIndex(m_values.indexOf(m_value));
}
