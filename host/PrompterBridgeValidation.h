#pragma once
// Checks of the values that arrive on the output channels, on the raw maps the codec delivers.
// The codec keeps value kinds apart: a boolean is never a number, integers stay integers and
// floating values stay floating (3.0 included), null is apart from a missing key.
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace PrompterBridgeValidation {
// Text that is not empty after trimming; the text as received.
std::optional<QString> nonEmptyString(const QVariant &value);
// A number sent as an integer within 0 .. 4294967295.
std::optional<quint32> channelInteger(const QVariant &value);
// Any non-boolean number that is finite, whole and within the signed 64-bit range.
std::optional<qint64> integralNumber(const QVariant &value);
std::optional<double> finiteDouble(const QVariant &value);
std::optional<bool> strictBoolean(const QVariant &value);
std::optional<double> styleDouble(const QVariant &value, double minimum, double maximum);
std::optional<QList<qint64>> intArray(const QVariant &value);
bool optionalStringIsValid(const QVariant &value, const QSet<QString> &allowed);
bool optionalBooleanIsValid(const QVariant &value);
bool optionalBoundedIntIsValid(const QVariant &value, qint64 minimum, qint64 maximum);
bool optionalBoundedDoubleIsValid(const QVariant &value, double minimum, double maximum);
bool isValidLocaleMap(const QVariant &value);

// The accepted snapshot or delta map as received (extra keys included), or none.
std::optional<QVariantMap> snapshotMap(const QVariant &arguments);
std::optional<QVariantMap> deltaMap(const QVariant &arguments);
} // namespace PrompterBridgeValidation
