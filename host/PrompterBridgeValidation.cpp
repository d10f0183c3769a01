/*
 * Turns loosely typed values into checked ones and decides whether a whole incoming map may be
 * used. The checks of a single value return the converted value or none, while those with
 * "optional" in their name return a bool and let an absent or null value pass. snapshotMap and
 * deltaMap chain them over the keys of a map, and one failed check rejects the whole map. Nothing
 * is clamped, repaired or filled in. The code keeps no state beyond constant sets of words, so the
 * calls need no order.
 */
#include "host/PrompterBridgeValidation.h"

#include "core/VariantValues.h"

#include <cmath>
#include <limits>

namespace PrompterBridgeValidation {
namespace {
bool isAbsentOrNull(const QVariant &value)
{
    // QVariantMap::value() gives an invalid QVariant for a missing key, so a missing key and an
    // explicit null are treated alike here.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// Any number but a boolean, as a double.
std::optional<double> numberValue(const QVariant &value)
{
    if (!isNumberValue(value))
        return std::nullopt;
    return value.toDouble();
}

const QSet<QString> &textMirrorModes()
{
    // The comparison is case-sensitive: "horizontal" passes, "Horizontal" does not.
    static const QSet<QString> modes{QStringLiteral("off"), QStringLiteral("horizontal"), QStringLiteral("vertical")};
    return modes;
}

bool isProtocolVersion3(const QVariant &value)
{
    // Goes through integralNumber, so a version sent as 3.0 passes as well as 3.
    const std::optional<qint64> version = integralNumber(value);
    return version && *version == 3;
}
} // namespace

std::optional<QString> nonEmptyString(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    // Trimming is for the test alone: " en " is returned with its spaces, and "   " gives none.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<quint32> channelInteger(const QVariant &value)
{
    if (!isIntegerValue(value))
        return std::nullopt;
    // Unsigned kinds are compared before any signed conversion, so the number tested is the number
    // received. 4294967295 passes and 4294967296 gives none.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 unsignedValue = value.toULongLong();
        if (unsignedValue > 4294967295ull)
            return std::nullopt;
        return quint32(unsignedValue);
    }
    const qint64 signedValue = value.toLongLong();
    if (signedValue < 0 || signedValue > 4294967295ll)
        return std::nullopt;
    return quint32(signedValue);
}

std::optional<qint64> integralNumber(const QVariant &value)
{
    if (isIntegerValue(value)) {
        // An unsigned value above 9223372036854775807 has no signed 64-bit equal; converted, it
        // would come out as a different number, so it is refused first.
        if ((value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) &&
            value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.toLongLong();
    }
    if (!isFloatingValue(value))
        return std::nullopt;
    const double real = value.toDouble();
    // The finite test is needed beside the truncation test, because infinity equals its own
    // truncation. 2.5 truncates to 2 and is refused; 3.0 goes on.
    if (!std::isfinite(real) || std::trunc(real) != real)
        return std::nullopt;
    // A whole double can still lie outside 64 bits, such as 1e300. That case is left to
    // truncatedToInt64, whose result is passed on unchanged.
    return truncatedToInt64(real);
}

std::optional<double> finiteDouble(const QVariant &value)
{
    const std::optional<double> number = numberValue(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<bool> strictBoolean(const QVariant &value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<double> styleDouble(const QVariant &value, double minimum, double maximum)
{
    const std::optional<double> number = finiteDouble(value);
    // Both bounds are included. NaN compares false with either bound and would get through here if
    // finiteDouble had not refused it already.
    if (!number || *number < minimum || *number > maximum)
        return std::nullopt;
    return number;
}

std::optional<QList<qint64>> intArray(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    QList<qint64> result;
    result.reserve(list.size());
    for (const QVariant &element : list) {
        const std::optional<qint64> integer = integralNumber(element);
        // One bad element rejects the whole list. An empty list is valid and gives an empty
        // result, which is not the same as none.
        if (!integer)
            return std::nullopt;
        result.append(*integer);
    }
    return result;
}

bool optionalStringIsValid(const QVariant &value, const QSet<QString> &allowed)
{
    // An empty string is not absent: it must be in the allowed set to pass.
    return isAbsentOrNull(value) || (isText(value) && allowed.contains(value.toString()));
}

bool optionalBooleanIsValid(const QVariant &value)
{
    return isAbsentOrNull(value) || value.typeId() == QMetaType::Bool;
}

bool optionalBoundedIntIsValid(const QVariant &value, qint64 minimum, qint64 maximum)
{
    if (isAbsentOrNull(value))
        return true;
    const std::optional<qint64> integer = integralNumber(value);
    return integer && *integer >= minimum && *integer <= maximum;
}

bool optionalBoundedDoubleIsValid(const QVariant &value, double minimum, double maximum)
{
    return isAbsentOrNull(value) || styleDouble(value, minimum, maximum).has_value();
}

bool isValidLocaleMap(const QVariant &value)
{
    // An explicit null passes but an invalid value does not, so isAbsentOrNull would be too wide
    // here.
    if (value.typeId() == QMetaType::Nullptr)
        return true;
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    if (!nonEmptyString(map.value(QStringLiteral("languageCode"))))
        return false;
    for (const QString &key : {QStringLiteral("scriptCode"), QStringLiteral("countryCode")}) {
        const QVariant part = map.value(key);
        // The two codes may be missing or null, but when present as text they must not be blank:
        // "" fails the map.
        if (!isAbsentOrNull(part) && !nonEmptyString(part))
            return false;
    }
    return true;
}

std::optional<QVariantMap> snapshotMap(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = arguments.toMap();
    // A key the map lacks comes out as an invalid QVariant, which fails the required checks below
    // and passes the optional ones.
    const auto at = [&map](const char *key) { return map.value(QLatin1String(key)); };
    static const QSet<QString> alignments{QStringLiteral("start"), QStringLiteral("center")};
    // The checks that return an optional are tested for holding a value, not for the value itself:
    // isListening = false and sequence = 0 both pass.
    const bool valid =
        isProtocolVersion3(at("protocolVersion")) && integralNumber(at("sequence")) && isText(at("sessionId")) &&
        isText(at("title")) && isText(at("text")) && strictBoolean(at("isListening")) &&
        strictBoolean(at("highlightsActivated")) && styleDouble(at("fontSize"), 16, 72) &&
        styleDouble(at("lineHeight"), 1, 3) && strictBoolean(at("mirrorMode")) &&
        optionalStringIsValid(at("textMirrorMode"), textMirrorModes()) && isText(at("speechLanguage")) &&
        isText(at("themeName")) && integralNumber(at("backgroundColorArgb")) && integralNumber(at("lockedCharIndex")) &&
        integralNumber(at("partialEndIndex")) && integralNumber(at("predictedCharIndex")) &&
        integralNumber(at("scrollAnchorIndex")) && intArray(at("paragraphBreaks")) &&
        intArray(at("paragraphSpacing")) && optionalBooleanIsValid(at("alwaysShowChrome")) &&
        optionalBoundedIntIsValid(at("paragraphSpacingPolicy"), 0, 2) &&
        optionalBoundedIntIsValid(at("maxLineWidthPercent"), 50, 100) &&
        optionalBoundedDoubleIsValid(at("horizontalMargin"), 0, 160) &&
        optionalBoundedIntIsValid(at("readingBand"), 0, 2) && optionalBoundedDoubleIsValid(at("letterSpacing"), 0, 2) &&
        optionalStringIsValid(at("textAlign"), alignments);
    if (!valid)
        return std::nullopt;
    return map;
}

std::optional<QVariantMap> deltaMap(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = arguments.toMap();
    const auto at = [&map](const char *key) { return map.value(QLatin1String(key)); };
    // Unlike in a snapshot, fontSize, lineHeight and mirrorMode may be left out, though they must
    // be valid when sent. Title and text are not checked here, so if present they stay in the
    // returned map whatever they hold.
    const bool valid =
        isProtocolVersion3(at("protocolVersion")) && integralNumber(at("sequence")) && isText(at("sessionId")) &&
        strictBoolean(at("isListening")) && integralNumber(at("lockedCharIndex")) &&
        integralNumber(at("partialEndIndex")) && integralNumber(at("predictedCharIndex")) &&
        integralNumber(at("scrollAnchorIndex")) && optionalBoundedDoubleIsValid(at("fontSize"), 16, 72) &&
        optionalBoundedDoubleIsValid(at("lineHeight"), 1, 3) && optionalBooleanIsValid(at("mirrorMode")) &&
        optionalStringIsValid(at("textMirrorMode"), textMirrorModes());
    if (!valid)
        return std::nullopt;
    return map;
}
} // namespace PrompterBridgeValidation
