#pragma once
// Kinds of plain values as they arrive in maps from channels, workers and JSON.
#include <QVariant>
#include <cmath>
#include <optional>

// An integer of any width (the codec decodes integers as qint64, callers may build int).
inline bool isIntegerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool isFloatingValue(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

inline bool isNumberValue(const QVariant &value)
{
    return isIntegerValue(value) || isFloatingValue(value);
}

// A missing key (invalid) or an explicit null.
inline bool isAbsentValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A double truncated toward zero as a 64-bit integer, or none when it is not finite or no
// 64-bit integer holds it (the plain cast would be undefined behaviour).
inline std::optional<qint64> truncatedToInt64(double value)
{
    const double truncated = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(truncated);
}
