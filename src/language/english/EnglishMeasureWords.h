#pragma once
// English names of measure-unit suffixes and currency signs, as the amount
// readings and the tokeniser use them.
#include <QString>
#include <optional>

struct EnglishCountNames {
    QString singular;
    QString plural;
};

// Keyed by the lower-cased suffix ("kg").
std::optional<EnglishCountNames> englishMeasureUnitNames(const QString &lowerSuffix);
bool isEnglishMeasureUnit(const QString &lowerSuffix);
// Keyed by the sign ("$", "￥").
std::optional<EnglishCountNames> englishCurrencyNames(const QString &sign);
