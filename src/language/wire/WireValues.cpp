/*
 * Turns loosely typed variants from a wire map into plain C++ values, or throws WireTypeError
 * naming the key. The map readers look up a key and pass the value on: numbers that must be
 * present go through the two wireNumber functions here, while text, booleans, lists, maps and the
 * remaining optional values go to one shared VariantReader. A missing key yields an invalid
 * variant, so required fields need no separate presence check.
 */
#include "language/wire/WireValues.h"
#include "core/VariantValues.h"

#include <cmath>
#include <limits>

// The text is stored as UTF-8, which message() in the header decodes again, so keys with non-ASCII
// characters survive the round trip.
WireTypeError::WireTypeError(const QString &message) : std::runtime_error(message.toStdString()) {}
WireStateError::WireStateError(const QString &message) : std::logic_error(message.toStdString()) {}
WireArgumentError::WireArgumentError(const QString &message) : std::invalid_argument(message.toStdString()) {}

namespace {

QString typeNameOf(const QVariant &value)
{
    if (isAbsentValue(value))
        return QStringLiteral("null");
    return QString::fromLatin1(value.metaType().name());
}

// Wire messages say "text" and call every number "a number".
QString expectedText(ValueKind kind)
{
    if (kind == ValueKind::text)
        return QStringLiteral("text");
    // Integer is folded into number because integer fields accept doubles too, so a message asking
    // for an integer would mislead.
    return VariantReader::describe(kind == ValueKind::integer ? ValueKind::number : kind);
}

const VariantReader &reader()
{
    // Built once on first use and then shared. The callback must throw: the number functions below
    // carry on to the conversion if wrongType returns.
    static const VariantReader wire([](const QString &key, ValueKind expected, const QVariant &value) {
        throw WireTypeError(QStringLiteral("Wire value \"%1\" must be %2, not %3.")
                                .arg(key, expectedText(expected), typeNameOf(value)));
    });
    return wire;
}

} // namespace

bool isWireNumber(const QVariant &value)
{
    return isNumberValue(value);
}

double wireNumberToDouble(const QVariant &value, const QString &key)
{
    if (!isWireNumber(value))
        reader().wrongType(key, ValueKind::number, value);
    return value.toDouble();
}

qint64 wireNumberToInteger(const QVariant &value, const QString &key, qint64 min, qint64 max)
{
    if (!isWireNumber(value))
        reader().wrongType(key, ValueKind::number, value);
    const auto outOfRange = [&] {
        throw WireTypeError(
            QStringLiteral("Wire value \"%1\" is not a finite integer in range: %2.").arg(key, value.toString()));
    };
    switch (value.typeId()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort: {
        const quint64 number = value.toULongLong();
        // Compared while still unsigned, since a value above the qint64 maximum would turn
        // negative in the cast and could then pass as in range.
        if (number > quint64(std::numeric_limits<qint64>::max()) || qint64(number) > max)
            outOfRange();
        if (qint64(number) < min)
            outOfRange();
        return qint64(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The bounds are one wider than min and max because the fraction is dropped afterwards.
        // With int limits, 2147483647.9 passes and gives 2147483647, while 2147483648.0 is
        // refused.
        const double number = value.toDouble();
        // Checked before truncation: the cast of a non-finite or huge double is undefined.
        if (!std::isfinite(number) || number <= double(min) - 1.0 || number >= double(max) + 1.0)
            outOfRange();
        // Doubles next to the int64 limits round to 2^63, which must not be cast.
        if (number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            outOfRange();
        const qint64 truncated = qint64(std::trunc(number));
        if (truncated < min || truncated > max)
            outOfRange();
        return truncated;
    }
    default: {
        // The remaining numeric types are read as qint64, so a plain comparison with the limits is
        // enough.
        const qint64 number = value.toLongLong();
        if (number < min || number > max)
            outOfRange();
        return number;
    }
    }
}

int wireInt(const QVariantMap &map, const QString &key)
{
    // The cast cannot lose anything, because the limits passed in are those of int.
    return int(
        wireNumberToInteger(map.value(key), key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 wireInt64(const QVariantMap &map, const QString &key)
{
    return wireNumberToInteger(map.value(key), key, std::numeric_limits<qint64>::min(),
                               std::numeric_limits<qint64>::max());
}

double wireDouble(const QVariantMap &map, const QString &key)
{
    return wireNumberToDouble(map.value(key), key);
}

QString wireText(const QVariantMap &map, const QString &key)
{
    return reader().text(map, key);
}

bool wireBool(const QVariantMap &map, const QString &key)
{
    return reader().boolean(map, key);
}

QVariantList wireList(const QVariantMap &map, const QString &key)
{
    return wireAsList(map.value(key), key);
}

QVariantMap wireMap(const QVariantMap &map, const QString &key)
{
    return wireAsMap(map.value(key), key);
}

std::optional<qint64> wireOptionalInt64(const QVariantMap &map, const QString &key)
{
    // Absence is settled first because wireInt64 throws for a missing value. A present value still
    // gets the full type and range check.
    if (isAbsentValue(map.value(key)))
        return std::nullopt;
    return wireInt64(map, key);
}

std::optional<double> wireOptionalDouble(const QVariantMap &map, const QString &key)
{
    return reader().optionalNumber(map, key);
}

std::optional<QString> wireOptionalText(const QVariantMap &map, const QString &key)
{
    return reader().optionalText(map, key);
}

std::optional<bool> wireOptionalBool(const QVariantMap &map, const QString &key)
{
    return reader().optionalBool(map, key);
}

QVariantMap wireAsMap(const QVariant &value, const QString &what)
{
    return reader().asMap(value, what);
}

QVariantList wireAsList(const QVariant &value, const QString &what)
{
    return reader().asList(value, what);
}
