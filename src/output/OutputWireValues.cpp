#include "output/OutputWireValues.h"

#include <cmath>
#include <limits>

bool isAbsentWireValue(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isWireInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

std::optional<qint64> wireIntegral(const QVariant &value)
{
    if (isWireInteger(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // 2^63 itself does not fit.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::optional<double> wireFiniteNumber(const QVariant &value)
{
    if (isWireInteger(value))
        return static_cast<double>(value.toLongLong());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

QString wireValueText(const QVariant &value)
{
    if (isAbsentWireValue(value))
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap)
        return QStringLiteral("[%1]").arg(QString::fromLatin1(value.typeName()));
    return value.toString();
}
