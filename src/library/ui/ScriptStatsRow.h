#pragma once
// A row of statistics (a label above each bold value), separated by small dots and wrapping
// onto further lines when space runs out. Keys: "script-stats-item-<i>", "script-stats-label-<i>",
// "script-stats-value-<i>", "script-stats-separator-<i>" (the dot after item i).
#include "library/ScriptStats.h"

#include <QFrame>

class ScriptStatsRow : public QWidget
{
    Q_OBJECT
public:
    explicit ScriptStatsRow(QWidget *parent = nullptr);
    // Updates the existing items in place when the count stays the same.
    void setItems(const QList<ScriptStatItem> &items);
    QList<ScriptStatItem> items() const { return m_items; }

private:
    QList<ScriptStatItem> m_items;
};

// The row in a thin bordered box with rounded corners, as the editor shows it.
class ScriptStatsBox : public QFrame
{
    Q_OBJECT
public:
    explicit ScriptStatsBox(QWidget *parent = nullptr);
    ScriptStatsRow *row() const { return m_row; }

private:
    ScriptStatsRow *m_row;
};
