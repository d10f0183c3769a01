/*
 * Reads typed values out of variant maps without letting QVariant convert between kinds. The
 * optional readers share one path: look the key up, answer none when it is absent, otherwise check
 * the stored type and convert. The required readers build on the optional ones and treat none as a
 * mismatch. Each mismatch goes through wrongType, which never returns.
 */
#include "core/VariantValues.h"

#include <QStringList>
#include <QVariantHash>
#include <stdexcept>

namespace {
// The absence test runs before read, so the callbacks below only see a present, non-null value and
// can treat a type mismatch as an error.
template<class T, class Read>
std::optional<T> readOptional(const QVariantMap &map, const QString &key, Read read)
{
    const QVariant value = map.value(key);
    if (isAbsentValue(value))
        return std::nullopt;
    return read(value);
}
} // namespace

void VariantReader::wrongType(const QString &key, ValueKind expected, const QVariant &found) const
{
    m_wrongType(key, expected, found);
    // Reached only if the callback returned. Throwing here keeps the [[noreturn]] promise, which
    // callers rely on when they end without a return statement.
    throw std::logic_error("a variant reader's wrongType must throw");
}

QString VariantReader::describe(ValueKind kind)
{
    switch (kind) {
    case ValueKind::integer:
        return QStringLiteral("an integer");
    case ValueKind::number:
        return QStringLiteral("a number");
    case ValueKind::boolean:
        return QStringLiteral("a boolean");
    case ValueKind::text:
        return QStringLiteral("a text");
    case ValueKind::map:
        return QStringLiteral("a map");
    case ValueKind::list:
        return QStringLiteral("a list");
    case ValueKind::bytes:
        return QStringLiteral("bytes");
    }
    // Only a value outside the enumerators gets here; it yields a null string.
    return {};
}

std::optional<qint64> VariantReader::optionalInteger(const QVariantMap &map, const QString &key) const
{
    return readOptional<qint64>(map, key, [&](const QVariant &value) {
        if (!isIntegerValue(value))
            wrongType(key, ValueKind::integer, value);
        return value.toLongLong();
    });
}

std::optional<double> VariantReader::optionalNumber(const QVariantMap &map, const QString &key) const
{
    return readOptional<double>(map, key, [&](const QVariant &value) {
        // Integers pass too and are widened: 3 becomes 3.0, while beyond 2^53 neighbours merge, so
        // 9007199254740993 reads as 9007199254740992.
        if (!isNumberValue(value))
            wrongType(key, ValueKind::number, value);
        return value.toDouble();
    });
}

std::optional<bool> VariantReader::optionalBool(const QVariantMap &map, const QString &key) const
{
    return readOptional<bool>(map, key, [&](const QVariant &value) {
        // The exact type is required because toBool() would also accept the integer 1 or the text
        // "true".
        if (value.typeId() != QMetaType::Bool)
            wrongType(key, ValueKind::boolean, value);
        return value.toBool();
    });
}

std::optional<QString> VariantReader::optionalText(const QVariantMap &map, const QString &key) const
{
    return readOptional<QString>(map, key, [&](const QVariant &value) {
        if (value.typeId() != QMetaType::QString)
            wrongType(key, ValueKind::text, value);
        return value.toString();
    });
}

bool VariantReader::boolean(const QVariantMap &map, const QString &key) const
{
    // Tests whether a value is present, not the value itself, so a stored false is returned as
    // false.
    if (const auto value = optionalBool(map, key))
        return *value;
    wrongType(key, ValueKind::boolean, map.value(key)); // absent counts as the wrong kind
}

QString VariantReader::text(const QVariantMap &map, const QString &key) const
{
    if (const auto value = optionalText(map, key))
        return *value;
    wrongType(key, ValueKind::text, map.value(key));
}

QVariantMap VariantReader::asMap(const QVariant &value, const QString &what) const
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    // Copying into a QVariantMap sorts the entries by key, whatever order the hash iterates in.
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    wrongType(what, ValueKind::map, value);
}

QVariantList VariantReader::asList(const QVariant &value, const QString &what) const
{
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    // Each string becomes its own variant, so callers get one element type for both list forms.
    if (value.typeId() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        return list;
    }
    wrongType(what, ValueKind::list, value);
}
