/*
 * Turns the settings record into JSON and back, and repairs, compares, hashes and prints it. One
 * macro list names the stored fields, and the writer, reader, equality, hash and debug text are
 * each an expansion of it, so they cover the same fields in the same order. Stored JSON passes
 * through migrateLegacySettingsJson, which must run before a read so that old keys are found under
 * their current names. Reading checks only JSON types, while normalizeSettings brings values into
 * their allowed ranges and choices. The functions share no mutable state, only a default record
 * and a list of profile ids, both constant.
 */
#include "settings/AppSettings.h"
#include "core/VariantValues.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <cmath>

// Every stored field in declaration order: X(kind, name).
#define ORATELLE_SETTINGS_FIELDS(X)                                                                                    \
    X(Real, fontSize)                                                                                                  \
    X(Real, lineHeight)                                                                                                \
    X(Text, themeMode)                                                                                                 \
    X(Text, language)                                                                                                  \
    X(Text, speechLanguage)                                                                                            \
    X(Bool, cloudSyncEnabled)                                                                                          \
    X(Bool, analyticsOptOut)                                                                                           \
    X(Mirror, textMirrorMode)                                                                                          \
    X(Bool, debugMode)                                                                                                 \
    X(Bool, keepScreenOnWhileListening)                                                                                \
    X(Bool, overlayEnabled)                                                                                            \
    X(Bool, androidAccessibilityOverlayEnabled)                                                                        \
    X(Text, androidAccessibilityDisclosureStatus)                                                                      \
    X(Int, androidAccessibilityDisclosureVersion)                                                                      \
    X(Int, cameraPrompterAreaPercent)                                                                                  \
    X(Text, cameraPrompterPosition)                                                                                    \
    X(Int, floatingPrompterPanelPercent)                                                                               \
    X(Text, floatingPrompterPosition)                                                                                  \
    X(Int, floatingPrompterSizePercent)                                                                                \
    X(Int, floatingPrompterBackgroundOpacityPercent)                                                                   \
    X(Real, floatingPrompterFontSize)                                                                                  \
    X(Text, recordingProfileId)                                                                                        \
    X(Bool, sherpaEchoCancelEnabled)                                                                                   \
    X(Bool, sherpaNoiseSuppressEnabled)                                                                                \
    X(Bool, sherpaAutoGainEnabled)                                                                                     \
    X(Bool, alwaysShowChrome)                                                                                          \
    X(Bool, alwaysShowChromeHintSeen)                                                                                  \
    X(Int, prompterMaxLineWidthPercent)                                                                                \
    X(Real, prompterHorizontalMargin)                                                                                  \
    X(Text, prompterReadingBand)                                                                                       \
    X(Real, prompterLetterSpacing)                                                                                     \
    X(Text, prompterParagraphSpacingPolicy)                                                                            \
    X(Text, prompterTextAlign)                                                                                         \
    X(Text, prompterPreviewLayout)                                                                                     \
    X(Text, prompterPipCorner)                                                                                         \
    X(Text, shortcutTogglePrompter)                                                                                    \
    X(Text, shortcutRewindPrompter)                                                                                    \
    X(Text, shortcutStopPrompter)                                                                                      \
    X(Text, shortcutIncreasePrompterFont)                                                                              \
    X(Text, shortcutDecreasePrompterFont)                                                                              \
    X(Bool, mainWindowAlwaysOnTop)                                                                                     \
    X(Bool, floatingOutputBodyPassthrough)

namespace {

// Both placeholders are filled in one arg call, so a percent sequence inside the key is not taken
// for the second placeholder. The readers below turn the result into UTF-8 for the exception, and
// readSettingsFieldByField decodes it again as UTF-8.
QString typeError(const QString &key, const char *expected)
{
    return QStringLiteral("Settings key \"%1\" must be %2.").arg(key, QLatin1String(expected));
}

// The readers are named read plus the kind given in the field list, because the read macro pastes
// the two together. A new kind in the list therefore needs a reader of that name with these three
// parameters.
double readReal(const QJsonObject &json, const QString &key, double fallback)
{
    const QJsonValue value = json.value(key);
    // A missing key and an explicit null both mean "not set" and give the fallback; only a present
    // value of another type is an error.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        throw SettingsFormatError(typeError(key, "a number").toStdString());
    return value.toDouble();
}

// Accepts any JSON number, not only whole ones: 30 stays 30, 30.7 becomes 30 and -1.9 becomes -1.
qint64 readInt(const QJsonObject &json, const QString &key, qint64 fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // Qt reports isDouble for integers as well as reals, so this test rejects only values that are
    // not numbers.
    if (!value.isDouble())
        throw SettingsFormatError(typeError(key, "a number").toStdString());
    // An integer held as such is returned without a detour through double, which is exact only up
    // to 2^53: 9007199254740993 would come back as 9007199254740992.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    // A real is truncated toward zero; one that no 64-bit integer can hold is an error.
    const std::optional<qint64> truncated = truncatedToInt64(value.toDouble());
    if (!truncated)
        throw SettingsFormatError(typeError(key, "an integer in the 64-bit range").toStdString());
    return *truncated;
}

QString readText(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw SettingsFormatError(typeError(key, "a string").toStdString());
    return value.toString();
}

// Strict about the type: the number 1 or the string "true" throws instead of being converted.
bool readBool(const QJsonObject &json, const QString &key, bool fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw SettingsFormatError(typeError(key, "a boolean").toStdString());
    return value.toBool();
}

// The default passed in is ignored. When the key yields no mode, the boolean "mirrorMode" decides:
// true gives horizontal, while false, null or a missing key gives off. If that boolean has the
// wrong type, the exception text names "mirrorMode", but readSettingsFieldByField lists the field
// as "textMirrorMode".
TextMirrorMode readMirror(const QJsonObject &json, const QString &key, TextMirrorMode)
{
    if (const auto mode = parseTextMirrorMode(json.value(key)))
        return *mode;
    return readBool(json, QStringLiteral("mirrorMode"), false) ? TextMirrorMode::horizontal : TextMirrorMode::off;
}

// The write macro calls toJsonValue with the bare field, so overload resolution on the field's C++
// type picks the conversion and the kind in the list plays no part. A field of a new type needs an
// overload here and another among the debugText functions.
QVariant toJsonValue(double value)
{
    return QVariant(value);
}
QVariant toJsonValue(qint64 value)
{
    return QVariant(value);
}
QVariant toJsonValue(bool value)
{
    return QVariant(value);
}
QVariant toJsonValue(const QString &value)
{
    return QVariant(value);
}
// The mode is stored by name, not by its enum number, so reordering the enumerators does not
// change the meaning of stored settings.
QVariant toJsonValue(TextMirrorMode value)
{
    return QVariant(textMirrorModeName(value));
}

// The JSON form is used unless it comes out as "null"; then QString::number supplies the text, so
// the debug output still tells which value the field holds.
QString debugText(double value)
{
    return formatJsonDouble(value) == QLatin1String("null") ? QString::number(value) : formatJsonDouble(value);
}
QString debugText(qint64 value)
{
    return QString::number(value);
}
QString debugText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
// Quoting makes an empty string visible and keeps a comma inside a value apart from the commas
// that toString puts between fields.
QString debugText(const QString &value)
{
    return quoteJsonString(value);
}
QString debugText(TextMirrorMode value)
{
    return QStringLiteral("TextMirrorMode.") + textMirrorModeName(value);
}

// Finite values move to the nearest bound, but an infinity goes to the fallback: with the range 16
// to 72 and the fallback 32, a font size of 100 gives 72 and infinity gives 32.
double normalizeReal(double value, double min, double max, double fallback)
{
    // Must come before the clamp, since NaN compares false with both bounds and std::clamp would
    // hand it back unchanged.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, min, max);
}

// A value outside the list becomes the first entry, not the nearest one: with {30, 50, 70}, 69
// gives 30. The first entry is thus the default, so the order of the list matters and the list
// must not be empty.
qint64 normalizeChoice(qint64 value, std::initializer_list<qint64> allowed)
{
    for (const qint64 candidate : allowed) {
        if (candidate == value)
            return value;
    }
    return *allowed.begin();
}

// The match is exact and case-sensitive, so "Top" does not count as "top". Unlike the integer
// overload, the fallback is passed separately and the order of the list has no effect.
QString normalizeChoice(const QString &value, std::initializer_list<const char *> allowed, const char *fallback)
{
    for (const char *candidate : allowed) {
        if (value == QLatin1String(candidate))
            return value;
    }
    return QString::fromLatin1(fallback);
}

} // namespace

// The record is built on the first call from the member initialisers in the header, which makes
// those the single place to change a default. The returned reference stays valid after the call.
const AppSettings &defaultAppSettings()
{
    static const AppSettings defaults;
    return defaults;
}

const QStringList &recordingProfileIds()
{
    static const QStringList ids{QStringLiteral("auto"), QStringLiteral("720p30"), QStringLiteral("1080p30"),
                                 QStringLiteral("4k30"), QStringLiteral("4k60")};
    return ids;
}

// An empty optional leaves the field alone, while a filled one replaces it even when it holds
// false, zero or an empty string. The input record is not modified.
AppSettings settingsCopyWith(const AppSettings &settings, const AppSettingsChanges &changes)
{
    AppSettings copy = settings;
#define ORATELLE_APPLY(name)                                                                                           \
    if (changes.name)                                                                                                  \
        copy.name = *changes.name;
    // This list is kept by hand, apart from the field list at the top. A member added to
    // AppSettingsChanges without a line here compiles, yet setting it has no effect.
    ORATELLE_APPLY(fontSize)
    ORATELLE_APPLY(lineHeight)
    ORATELLE_APPLY(themeMode)
    ORATELLE_APPLY(language)
    ORATELLE_APPLY(speechLanguage)
    ORATELLE_APPLY(cloudSyncEnabled)
    ORATELLE_APPLY(textMirrorMode)
    ORATELLE_APPLY(keepScreenOnWhileListening)
    ORATELLE_APPLY(overlayEnabled)
    ORATELLE_APPLY(androidAccessibilityOverlayEnabled)
    ORATELLE_APPLY(cameraPrompterAreaPercent)
    ORATELLE_APPLY(floatingPrompterPanelPercent)
    ORATELLE_APPLY(floatingPrompterSizePercent)
    ORATELLE_APPLY(floatingPrompterBackgroundOpacityPercent)
    ORATELLE_APPLY(floatingPrompterFontSize)
    ORATELLE_APPLY(recordingProfileId)
    ORATELLE_APPLY(sherpaEchoCancelEnabled)
    ORATELLE_APPLY(sherpaNoiseSuppressEnabled)
    ORATELLE_APPLY(sherpaAutoGainEnabled)
    ORATELLE_APPLY(alwaysShowChrome)
    ORATELLE_APPLY(prompterMaxLineWidthPercent)
    ORATELLE_APPLY(prompterHorizontalMargin)
    ORATELLE_APPLY(prompterReadingBand)
    ORATELLE_APPLY(prompterLetterSpacing)
    ORATELLE_APPLY(prompterParagraphSpacingPolicy)
    ORATELLE_APPLY(prompterTextAlign)
    ORATELLE_APPLY(prompterPreviewLayout)
    ORATELLE_APPLY(prompterPipCorner)
    ORATELLE_APPLY(shortcutTogglePrompter)
    ORATELLE_APPLY(shortcutRewindPrompter)
    ORATELLE_APPLY(shortcutStopPrompter)
    ORATELLE_APPLY(shortcutIncreasePrompterFont)
    ORATELLE_APPLY(shortcutDecreasePrompterFont)
    ORATELLE_APPLY(mainWindowAlwaysOnTop)
    ORATELLE_APPLY(floatingOutputBodyPassthrough)
#undef ORATELLE_APPLY
    return copy;
}

// Keys come out in the order of the field list, so moving an entry there also changes the stored
// text. Values are written as they stand, without normalising.
OrderedJsonObject settingsToJson(const AppSettings &settings)
{
    OrderedJsonObject json;
    // Room for the 42 listed fields plus the derived "mirrorMode".
    json.reserve(43);
// The name test holds for one field only and puts the derived boolean just before it. With the
// mode horizontal, "mirrorMode" is written as true and "textMirrorMode" follows with the mode's
// name. On reading, readMirror turns to the boolean only if the mode itself cannot be parsed.
#define ORATELLE_WRITE(kind, name)                                                                                     \
    if (QLatin1String(#name) == QLatin1String("textMirrorMode"))                                                       \
        json.append({QStringLiteral("mirrorMode"), QVariant(isMirrored(settings))});                                   \
    json.append({QStringLiteral(#name), toJsonValue(settings.name)});
    ORATELLE_SETTINGS_FIELDS(ORATELLE_WRITE)
#undef ORATELLE_WRITE
    return json;
}

QString settingsToJsonText(const AppSettings &settings)
{
    return writeJsonObject(settingsToJson(settings));
}

// Each field has its own try block, so one bad value does not stop the others from being read.
// From {"fontSize": "big", "lineHeight": 2} come the font size 32, the line height 2 and the
// unreadable key "fontSize".
SettingsRead readSettingsFieldByField(const QJsonObject &json)
{
    const AppSettings &defaults = defaultAppSettings();
    SettingsRead read;
// When a reader throws, the assignment does not take place and the field keeps its member
// initialiser. Only the first message is kept, first meaning the order of the field list, not the
// order of keys in the JSON.
#define ORATELLE_READ(kind, name)                                                                                      \
    try {                                                                                                              \
        read.settings.name = read##kind(json, QStringLiteral(#name), defaults.name);                                   \
    } catch (const SettingsFormatError &error) {                                                                       \
        read.unreadableKeys.append(QStringLiteral(#name));                                                             \
        if (read.firstError.isEmpty())                                                                                 \
            read.firstError = QString::fromUtf8(error.what());                                                         \
    }
    ORATELLE_SETTINGS_FIELDS(ORATELLE_READ)
#undef ORATELLE_READ
    return read;
}

// The strict variant: the fields are all read first, and one unreadable key is enough to discard
// the whole result. The exception carries the message of the first bad field only.
AppSettings settingsFromJson(const QJsonObject &json)
{
    SettingsRead read = readSettingsFieldByField(json);
    if (!read.unreadableKeys.isEmpty())
        throw SettingsFormatError(read.firstError.toStdString());
    return read.settings;
}

// Current keys take precedence over legacy ones, and the legacy keys stay in the object, so a
// second run changes nothing. Values are copied unchecked; a wrong type shows up in the later
// read, and a value out of range is left to normalizeSettings.
void migrateLegacySettingsJson(QJsonObject &json)
{
    // A legacy key holding null counts as absent, so no null is copied to a current key.
    const auto hasValue = [&json](const char *key) {
        const QJsonValue value = json.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    // Tests for the key, not for its value: a current key that holds null still blocks the copy
    // and later reads as the default.
    const auto copyIfAbsent = [&json](const char *from, const char *to) {
        if (!json.contains(QLatin1String(to)))
            json.insert(QLatin1String(to), json.value(QLatin1String(from)));
    };
    if (!json.contains(QLatin1String("overlayEnabled"))) {
        // Two old switches merge into one, on if either was on. Comparing with a JSON true means
        // that a missing key, null, 1 or "true" counts as off and raises no error.
        const bool legacy = json.value(QLatin1String("androidOverlayEnabled")) == QJsonValue(true) ||
                            json.value(QLatin1String("iosPipEnabled")) == QJsonValue(true);
        json.insert(QLatin1String("overlayEnabled"), legacy);
    }
    // One old height feeds two current settings, each on its own: if the camera area is already 70
    // and the old height is 50, the camera area stays 70 and only the floating panel takes 50.
    if (hasValue("overlayHeightPercent")) {
        copyIfAbsent("overlayHeightPercent", "cameraPrompterAreaPercent");
        copyIfAbsent("overlayHeightPercent", "floatingPrompterPanelPercent");
    }
    if (hasValue("overlayCameraPosition")) {
        copyIfAbsent("overlayCameraPosition", "cameraPrompterPosition");
        copyIfAbsent("overlayCameraPosition", "floatingPrompterPosition");
    }
    if (hasValue("iosPipSizePercent"))
        copyIfAbsent("iosPipSizePercent", "floatingPrompterSizePercent");
    if (hasValue("overlayFontSize"))
        copyIfAbsent("overlayFontSize", "floatingPrompterFontSize");
}

// Maps a short code and its regional form to one spelling, so "en" and "en-US" both give "en-US".
// Other codes, such as "zh-Hant" or "en-GB", are returned unchanged, so the result is not
// necessarily a supported language.
QString canonicalLanguageCode(const QString &code)
{
    if (code == QLatin1String("zh") || code == QLatin1String("zh-CN"))
        return QStringLiteral("zh-CN");
    if (code == QLatin1String("ja") || code == QLatin1String("ja-JP"))
        return QStringLiteral("ja-JP");
    if (code == QLatin1String("en") || code == QLatin1String("en-US"))
        return QStringLiteral("en-US");
    return code;
}

// Codes are made canonical before the lookup because the list holds only the long forms: "ja" is
// found as "ja-JP", whereas "en-GB" is not found and gives "system".
QString normalizeAppLanguage(const QString &code)
{
    const QString canonical = canonicalLanguageCode(code);
    for (const char *supported : {"system", "zh-CN", "zh-Hant", "en-US", "ja-JP"}) {
        if (canonical == QLatin1String(supported))
            return canonical;
    }
    return QStringLiteral("system");
}

// Collects the repaired values in a change set and applies it to a copy, so fields not assigned
// here keep what the input holds. Running it on its own result changes nothing more, as each
// repaired value already meets its rule.
AppSettings normalizeSettings(const AppSettings &s)
{
    const AppSettings &d = defaultAppSettings();
    AppSettingsChanges changes;
    // These percentages allow fixed steps only, and a value between steps drops to the first: a
    // panel of 45 becomes 30 and a size of 120 becomes 75.
    changes.cameraPrompterAreaPercent = normalizeChoice(s.cameraPrompterAreaPercent, {30, 50, 70});
    changes.floatingPrompterPanelPercent = normalizeChoice(s.floatingPrompterPanelPercent, {30, 50, 70});
    changes.floatingPrompterSizePercent = normalizeChoice(s.floatingPrompterSizePercent, {75, 100, 133});
    changes.recordingProfileId =
        recordingProfileIds().contains(s.recordingProfileId) ? s.recordingProfileId : d.recordingProfileId;
    changes.language = normalizeAppLanguage(s.language);
    changes.fontSize = normalizeReal(s.fontSize, 16, 72, d.fontSize);
    changes.lineHeight = normalizeReal(s.lineHeight, 1, 3, d.lineHeight);
    changes.floatingPrompterFontSize = normalizeReal(s.floatingPrompterFontSize, 12, 28, d.floatingPrompterFontSize);
    changes.prompterHorizontalMargin = normalizeReal(s.prompterHorizontalMargin, 0, 160, d.prompterHorizontalMargin);
    changes.prompterLetterSpacing = normalizeReal(s.prompterLetterSpacing, 0, 2, d.prompterLetterSpacing);
    // Any whole percentage in the range is allowed here, so a value outside it moves to the nearer
    // bound: 30 becomes 50 and 120 becomes 100. The explicit qint64 is needed because the int
    // literals would otherwise make the template argument ambiguous.
    changes.prompterMaxLineWidthPercent = std::clamp<qint64>(s.prompterMaxLineWidthPercent, 50, 100);
    changes.prompterReadingBand = normalizeChoice(s.prompterReadingBand, {"top", "middle", "bottom"}, "middle");
    changes.prompterParagraphSpacingPolicy =
        normalizeChoice(s.prompterParagraphSpacingPolicy, {"compact", "standard", "loose"}, "standard");
    changes.prompterTextAlign = normalizeChoice(s.prompterTextAlign, {"start", "center"}, "start");
    changes.prompterPreviewLayout = normalizeChoice(s.prompterPreviewLayout, {"pip", "fullscreen"}, "pip");
    changes.prompterPipCorner =
        normalizeChoice(s.prompterPipCorner, {"topLeft", "topRight", "bottomLeft", "bottomRight"}, "bottomRight");
    return settingsCopyWith(s, changes);
}

// Also compares the fields that settingsCopyWith cannot replace, so two records that differ only
// in debugMode are unequal. The comparison stops at the first difference.
bool settingsEquals(const AppSettings &a, const AppSettings &b)
{
#define ORATELLE_EQUAL(kind, name)                                                                                     \
    if (!(a.name == b.name))                                                                                           \
        return false;
    ORATELLE_SETTINGS_FIELDS(ORATELLE_EQUAL)
#undef ORATELLE_EQUAL
    return true;
}

bool operator==(const AppSettings &a, const AppSettings &b)
{
    return settingsEquals(a, b);
}

// Hashes the same fields that settingsEquals compares, as a hash container needs: equal records
// must give equal hashes. Each step feeds its result into the next as the seed, so every field
// affects the outcome.
size_t qHash(const AppSettings &settings, size_t seed)
{
    QtPrivate::QHashCombine combine;
#define ORATELLE_HASH(kind, name) seed = combine(seed, settings.name);
    ORATELLE_SETTINGS_FIELDS(ORATELLE_HASH)
#undef ORATELLE_HASH
    return seed;
}

// True for every mode except off, so the boolean tells that the text is mirrored but not in which
// way. settingsToJson stores it as "mirrorMode".
bool isMirrored(const AppSettings &settings)
{
    return settings.textMirrorMode != TextMirrorMode::off;
}

// The macro expands inside the member function, so the bare field name reads this record's own
// member. Parts look like "debugMode: false" and are joined with commas in field list order.
QString AppSettings::toString() const
{
    QStringList parts;
#define ORATELLE_TEXT(kind, name) parts << QStringLiteral(#name ": ") + debugText(name);
    ORATELLE_SETTINGS_FIELDS(ORATELLE_TEXT)
#undef ORATELLE_TEXT
    return QStringLiteral("AppSettings(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QDebug operator<<(QDebug debug, const AppSettings &settings)
{
    // Restores the stream's quoting and spacing when the function ends; without it, noquote would
    // carry over to whatever the caller prints next.
    QDebugStateSaver saver(debug);
    // The text already holds quoted strings, and QDebug would otherwise wrap the whole in quotes
    // and escape the inner ones.
    debug.noquote() << settings.toString();
    return debug;
}
