#pragma once
// Measure-unit suffixes and currency signs with their spoken names, shared by
// the Chinese readings and the English amount rules.
#include <QHash>
#include <QString>
#include <QStringList>

struct SpokenUnitNames {
    QString singular;
    QString plural;
    QStringList chineseReadings;
};

// Keyed by the lower-cased suffix ("kg").
const QHash<QString, SpokenUnitNames> &measureUnits();
// Keyed by the sign ("$", "￥").
const QHash<QString, SpokenUnitNames> &currencySigns();
