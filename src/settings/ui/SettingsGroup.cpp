/*
 * Stacks a title over a nested layout of rows, so rows added later land below the title in call
 * order.
 */
#include "settings/ui/SettingsGroup.h"

#include "settings/ui/SettingsTextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsGroup::SettingsGroup(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key);
    auto *column = new QVBoxLayout(this);
    // These are the outer margins, reachable through layout(); an owner can replace them without
    // touching the spacing of the rows.
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("settings-group-title"));
    m_title->setContentsMargins(8, 0, 0, 6);
    styleSettingsLabel(m_title, SettingsTextStyle::smallTitle, QFont::DemiBold, true);
    column->addWidget(m_title);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
}

void SettingsGroup::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SettingsGroup::title() const
{
    return m_title->text();
}

void SettingsGroup::addRow(QWidget *row)
{
    // Makes the group the owner, so rows may be created without a parent.
    row->setParent(this);
    m_rows->addWidget(row);
}
