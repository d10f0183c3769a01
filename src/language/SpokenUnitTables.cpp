/*
 * Holds two fixed lookup tables that give units and currency signs their English singular and
 * plural and their Chinese readings. Each table is built on the first call and then handed out by
 * constant reference, so callers share one copy and must look keys up exactly as stored.
 */
#include "language/SpokenUnitTables.h"

// KG is not found unless the caller lower-cases it first. Both lb and lbs are keys, so the written
// plural needs no stripping, and hertz repeats one form because its plural does not differ.
const QHash<QString, SpokenUnitNames> &measureUnits()
{
    static const QHash<QString, SpokenUnitNames> table{
        {"kg", {"kilogram", "kilograms", {QStringLiteral("千克"), QStringLiteral("公斤")}}},
        {"km", {"kilometer", "kilometers", {QStringLiteral("公里"), QStringLiteral("千米")}}},
        {"cm", {"centimeter", "centimeters", {QStringLiteral("厘米")}}},
        {"mm", {"millimeter", "millimeters", {QStringLiteral("毫米")}}},
        {"ml", {"milliliter", "milliliters", {QStringLiteral("毫升")}}},
        {"kb", {"kilobyte", "kilobytes", {QStringLiteral("KB")}}},
        {"mb", {"megabyte", "megabytes", {QStringLiteral("兆")}}},
        {"gb", {"gigabyte", "gigabytes", {QStringLiteral("G")}}},
        {"tb", {"terabyte", "terabytes", {QStringLiteral("T")}}},
        {"hz", {"hertz", "hertz", {QStringLiteral("赫兹")}}},
        {"khz", {"kilohertz", "kilohertz", {QStringLiteral("千赫兹")}}},
        {"mhz", {"megahertz", "megahertz", {QStringLiteral("兆赫兹")}}},
        {"ghz", {"gigahertz", "gigahertz", {QStringLiteral("吉赫兹")}}},
        {"ft", {"foot", "feet", {QStringLiteral("英尺")}}},
        {"lb", {"pound", "pounds", {QStringLiteral("磅")}}},
        {"lbs", {"pound", "pounds", {QStringLiteral("磅")}}},
        {"oz", {"ounce", "ounces", {QStringLiteral("盎司")}}},
    };
    return table;
}

// The half-width and full-width yen signs are separate keys with the same yuan names, since the
// lookup does not fold character widths.
const QHash<QString, SpokenUnitNames> &currencySigns()
{
    static const QHash<QString, SpokenUnitNames> table{
        {"$", {"dollar", "dollars", {QStringLiteral("美元")}}},
        {QStringLiteral("€"), {"euro", "euros", {QStringLiteral("欧元")}}},
        {QStringLiteral("£"), {"pound", "pounds", {QStringLiteral("英镑")}}},
        {QStringLiteral("¥"), {"yuan", "yuan", {QStringLiteral("元"), QStringLiteral("块")}}},
        {QStringLiteral("￥"), {"yuan", "yuan", {QStringLiteral("元"), QStringLiteral("块")}}},
    };
    return table;
}
