#pragma once
// Reading plain values out of wire maps (maps of text, numbers, booleans, null,
// lists and maps that crossed a worker boundary or a JSON channel). Numbers are
// accepted in any numeric form; an integer field truncates toward zero after the
// value was checked finite and in range. A missing key or a value of the wrong
// type is a WireTypeError; a name that matches no enumeration value a WireStateError.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// A value of the wrong type (a missing required key included).
class WireTypeError : public std::runtime_error
{
public:
    explicit WireTypeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A name that matches no element of its enumeration.
class WireStateError : public std::logic_error
{
public:
    explicit WireStateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A fixed-message argument failure of the wire codecs (no name, no value).
class WireArgumentError : public std::invalid_argument
{
public:
    explicit WireArgumentError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// True for the numeric variant types (not booleans, not text).
bool isWireNumber(const QVariant &value);

// The number as a double; a WireTypeError (naming `key`) when it is not a number.
double wireNumberToDouble(const QVariant &value, const QString &key);
// The number truncated toward zero; a WireTypeError when it is not a finite number in
// [min, max].
qint64 wireNumberToInteger(const QVariant &value, const QString &key, qint64 min, qint64 max);

int wireInt(const QVariantMap &map, const QString &key);
qint64 wireInt64(const QVariantMap &map, const QString &key);
double wireDouble(const QVariantMap &map, const QString &key);
QString wireText(const QVariantMap &map, const QString &key);
bool wireBool(const QVariantMap &map, const QString &key);
QVariantList wireList(const QVariantMap &map, const QString &key);
QVariantMap wireMap(const QVariantMap &map, const QString &key);

// Absent (or null) gives none; a present value of the wrong type is a WireTypeError.
std::optional<qint64> wireOptionalInt64(const QVariantMap &map, const QString &key);
std::optional<double> wireOptionalDouble(const QVariantMap &map, const QString &key);
std::optional<QString> wireOptionalText(const QVariantMap &map, const QString &key);
std::optional<bool> wireOptionalBool(const QVariantMap &map, const QString &key);

// A value as a map; a WireTypeError when it is none.
QVariantMap wireAsMap(const QVariant &value, const QString &what);
QVariantList wireAsList(const QVariant &value, const QString &what);
