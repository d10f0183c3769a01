#pragma once
// Kinds of plain values as they arrive in maps from channels, workers and JSON.
#include <QVariant>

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
