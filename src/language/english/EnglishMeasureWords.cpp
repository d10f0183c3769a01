/*
 * Finds the singular and plural English names of measure units and currency signs in the shared
 * spoken-unit tables. Both lookups run through one helper, which copies the two names out and
 * gives none for an unknown key.
 */
#include "language/english/EnglishMeasureWords.h"

#include "language/SpokenUnitTables.h"

namespace {

std::optional<EnglishCountNames> englishNames(const QHash<QString, SpokenUnitNames> &table, const QString &key)
{
    const auto it = table.constFind(key);
    if (it == table.cend())
        return std::nullopt;
    return EnglishCountNames{it->singular, it->plural};
}

} // namespace

std::optional<EnglishCountNames> englishMeasureUnitNames(const QString &lowerSuffix)
{
    return englishNames(measureUnits(), lowerSuffix);
}

bool isEnglishMeasureUnit(const QString &lowerSuffix)
{
    return measureUnits().contains(lowerSuffix);
}

std::optional<EnglishCountNames> englishCurrencyNames(const QString &sign)
{
    return englishNames(currencySigns(), sign);
}
