#pragma once
// Kinds of plain values as they arrive in maps from channels, workers and JSON.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <functional>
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

// The kinds of value the typed readers below ask for.
enum class ValueKind { integer, number, boolean, text, map, list, bytes };

// Reads typed entries out of maps from channels, workers and JSON. A missing key or a null is
// absent: the optional forms give none, the required forms count it as the wrong kind. A value
// of the wrong kind goes to wrongType, which throws the caller's own error.
class VariantReader
{
public:
    using WrongType = std::function<void(const QString &key, ValueKind expected, const QVariant &found)>;
    explicit VariantReader(WrongType wrongType) : m_wrongType(std::move(wrongType)) {}

    // Integer types only (no doubles, no booleans).
    std::optional<qint64> optionalInteger(const QVariantMap &map, const QString &key) const;
    // Any number, as a double.
    std::optional<double> optionalNumber(const QVariantMap &map, const QString &key) const;
    std::optional<bool> optionalBool(const QVariantMap &map, const QString &key) const;
    std::optional<QString> optionalText(const QVariantMap &map, const QString &key) const;

    bool boolean(const QVariantMap &map, const QString &key) const;
    QString text(const QVariantMap &map, const QString &key) const;

    // A value (a map or a hash; a list or a string list) under the name `what`.
    QVariantMap asMap(const QVariant &value, const QString &what) const;
    QVariantList asList(const QVariant &value, const QString &what) const;

    [[noreturn]] void wrongType(const QString &key, ValueKind expected, const QVariant &found) const;
    // "an integer", "a number", "a boolean", "a text", "a map", "a list", "bytes".
    static QString describe(ValueKind kind);

private:
    WrongType m_wrongType;
};
