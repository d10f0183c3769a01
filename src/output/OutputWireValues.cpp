/*
 * Reads loosely typed message values strictly: a value of the wrong kind gives none instead of a
 * converted number. Both number readers try isWireInteger first, so integers never take the detour
 * through double.
 */
#include "output/OutputWireValues.h"

#include "core/VariantValues.h"

#include <cmath>
#include <limits>

bool isWireInteger(const QVariant &value)
{
    // An unsigned value past qint64 would wrap on reading.
    if (value.typeId() == QMetaType::ULongLong)
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    return isIntegerValue(value);
}

std::optional<qint64> wireIntegral(const QVariant &value)
{
    if (isWireInteger(value))
        return value.toLongLong();
    if (isFloatingValue(value)) {
        const double d = value.toDouble();
        // 3.0 gives 3 and 3.5 gives none. NaN differs from itself and also gives none.
        if (d == std::trunc(d))
            return truncatedToInt64(d);
    }
    return std::nullopt;
}

std::optional<double> wireFiniteNumber(const QVariant &value)
{
    // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    if (isWireInteger(value))
        return static_cast<double>(value.toLongLong());
    if (isFloatingValue(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

QString wireValueText(const QVariant &value)
{
    if (isAbsentValue(value))
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Containers show only their type, such as [QVariantList], since toString gives an empty text
    // for them.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap)
        return QStringLiteral("[%1]").arg(QString::fromLatin1(value.typeName()));
    return value.toString();
}
