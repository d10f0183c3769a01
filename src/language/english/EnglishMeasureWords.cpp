#include "language/english/EnglishMeasureWords.h"

#include <QHash>

namespace {

const QHash<QString, EnglishCountNames> &measureTable()
{
    static const QHash<QString, EnglishCountNames> table = [] {
        static const char *const rows[][3] = {
            {"kg", "kilogram", "kilograms"},    {"km", "kilometer", "kilometers"}, {"cm", "centimeter", "centimeters"},
            {"mm", "millimeter", "millimeters"}, {"ml", "milliliter", "milliliters"}, {"kb", "kilobyte", "kilobytes"},
            {"mb", "megabyte", "megabytes"},    {"gb", "gigabyte", "gigabytes"},   {"tb", "terabyte", "terabytes"},
            {"hz", "hertz", "hertz"},           {"khz", "kilohertz", "kilohertz"}, {"mhz", "megahertz", "megahertz"},
            {"ghz", "gigahertz", "gigahertz"},  {"ft", "foot", "feet"},            {"lb", "pound", "pounds"},
            {"lbs", "pound", "pounds"},         {"oz", "ounce", "ounces"},
        };
        QHash<QString, EnglishCountNames> result;
        for (const auto &row : rows)
            result.insert(QString::fromLatin1(row[0]), {QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
        return result;
    }();
    return table;
}

const QHash<QString, EnglishCountNames> &currencyTable()
{
    static const QHash<QString, EnglishCountNames> table{
        {QStringLiteral("$"), {QStringLiteral("dollar"), QStringLiteral("dollars")}},
        {QString(QChar(0x20AC)), {QStringLiteral("euro"), QStringLiteral("euros")}},
        {QString(QChar(0xA3)), {QStringLiteral("pound"), QStringLiteral("pounds")}},
        {QString(QChar(0xA5)), {QStringLiteral("yuan"), QStringLiteral("yuan")}},
        {QString(QChar(0xFFE5)), {QStringLiteral("yuan"), QStringLiteral("yuan")}},
    };
    return table;
}

} // namespace

std::optional<EnglishCountNames> englishMeasureUnitNames(const QString &lowerSuffix)
{
    const auto it = measureTable().constFind(lowerSuffix);
    if (it == measureTable().cend())
        return std::nullopt;
    return *it;
}

bool isEnglishMeasureUnit(const QString &lowerSuffix)
{
    return measureTable().contains(lowerSuffix);
}

std::optional<EnglishCountNames> englishCurrencyNames(const QString &sign)
{
    const auto it = currencyTable().constFind(sign);
    if (it == currencyTable().cend())
        return std::nullopt;
    return *it;
}
