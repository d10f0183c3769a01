/*
 * Supplies the decode timing and size settings for the two profiles, and converts them to and from
 * variant maps and debug text. One table of key and member pairs drives the key list, both map
 * conversions and the debug output, so they cannot drift apart. Reading a map starts from the
 * built-in defaults and overrides only the keys present; a value of the wrong type throws
 * DecodeConfigTypeError. The fixed variants are built the same way, as small changes to the
 * defaults.
 */
#include "speech/decoder/DecodeProfileConfig.h"

#include "core/Log.h"
#include "core/VariantValues.h"

#include <array>

namespace {

using Field = qint64 DecodeProfileConfig::*;

// Ties a map key to the member it stands for; the pointer to member lets one loop read or write
// that member on any config.
struct FieldInfo {
    const char *key;
    Field field;
};

// A new setting needs an entry here as well as a member in the struct; without it the setting
// would be missing from the maps and the debug text, and a received value would be ignored. The
// order here is also the order of decodeProfileKeys().
const std::array<FieldInfo, 13> &fields()
{
    static const std::array<FieldInfo, 13> list = {{
        {"quickDecodeIntervalUs", &DecodeProfileConfig::quickDecodeIntervalUs},
        {"quickMinDecodeSamples", &DecodeProfileConfig::quickMinDecodeSamples},
        {"quickMinNewSamples", &DecodeProfileConfig::quickMinNewSamples},
        {"quickContextSamples", &DecodeProfileConfig::quickContextSamples},
        {"slowDecodeIntervalUs", &DecodeProfileConfig::slowDecodeIntervalUs},
        {"slowMinDecodeSamples", &DecodeProfileConfig::slowMinDecodeSamples},
        {"slowMinNewSamples", &DecodeProfileConfig::slowMinNewSamples},
        {"slowContextSamples", &DecodeProfileConfig::slowContextSamples},
        {"idleDecodeIntervalUs", &DecodeProfileConfig::idleDecodeIntervalUs},
        {"idleMinNewSamples", &DecodeProfileConfig::idleMinNewSamples},
        {"idleContextSamples", &DecodeProfileConfig::idleContextSamples},
        {"silenceHoldUs", &DecodeProfileConfig::silenceHoldUs},
        {"tickIntervalUs", &DecodeProfileConfig::tickIntervalUs},
    }};
    return list;
}

// Separates an absent value from a wrong one: invalid or null gives nullopt, while anything other
// than a QVariantMap throws. The exact type is checked first because toMap() would quietly return
// an empty map for a type it cannot convert, and that would pass for "use the defaults".
std::optional<QVariantMap> optionalMap(const QVariant &value, const char *what)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QVariantMap)
        throw DecodeConfigTypeError(std::string("Invalid decode tuning: '") + what + "' is not a map");
    return value.toMap();
}

} // namespace

DecodeProfileConfig DecodeProfileConfig::defaultNormal()
{
    // The values are matched to the members by position, so they must follow the struct's
    // declaration order: here the quick interval is 680000 us, the quick context 24000 samples,
    // and the last value is the 140000 us tick. Reordering the members would silently shift the
    // settings.
    return {680000, 4800, 6400, 24000, 1500000, 9600, 12800, 64000, 5000000, 32000, 12000, 900000, 140000};
}

DecodeProfileConfig DecodeProfileConfig::defaultResponsive()
{
    return {420000, 3200, 3200, 19200, 1040000, 9600, 6400, 48000, 4000000, 22400, 12000, 700000, 120000};
}

DecodeProfileConfig DecodeProfileConfig::defaultFor(RealtimeDecodeProfile profile)
{
    return profile == RealtimeDecodeProfile::responsive ? defaultResponsive() : defaultNormal();
}

DecodeTuningConfig::DecodeTuningConfig(std::optional<DecodeProfileConfig> normalConfig,
                                       std::optional<DecodeProfileConfig> responsiveConfig)
    : normal(normalConfig.value_or(DecodeProfileConfig::defaultNormal())),
      responsive(responsiveConfig.value_or(DecodeProfileConfig::defaultResponsive()))
{
}

// Without a tuning, a default-built one is used, so the result equals defaultFor(profile).
DecodeProfileConfig profileConfigFor(RealtimeDecodeProfile profile, const std::optional<DecodeTuningConfig> &tuning)
{
    const DecodeTuningConfig chosen = tuning.value_or(DecodeTuningConfig());
    return profile == RealtimeDecodeProfile::responsive ? chosen.responsive : chosen.normal;
}

const QStringList &decodeProfileKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const FieldInfo &info : fields())
            list << QString::fromLatin1(info.key);
        return list;
    }();
    return keys;
}

QVariantMap decodeProfileToMap(const DecodeProfileConfig &config)
{
    QVariantMap map;
    for (const FieldInfo &info : fields())
        map.insert(QString::fromLatin1(info.key), QVariant::fromValue<qint64>(config.*info.field));
    return map;
}

// Works on a copy of the defaults, so a throw part way through leaves nothing half changed.
// Missing or null keys keep their default and unknown keys are ignored. For example, a map holding
// only tickIntervalUs = 100000 changes that one member.
DecodeProfileConfig decodeProfileFromMap(const DecodeProfileConfig &defaults, const QVariantMap &map)
{
    DecodeProfileConfig config = defaults;
    for (const FieldInfo &info : fields()) {
        const QVariant value = map.value(QString::fromLatin1(info.key));
        if (!value.isValid() || value.isNull())
            continue;
        // Tested before the conversion, since toLongLong() would turn unsuitable text into 0
        // without an error.
        if (!isIntegerValue(value))
            throw DecodeConfigTypeError(std::string("Invalid decode profile value for '") + info.key +
                                        "': expected an integer, got " + value.typeName());
        config.*info.field = value.toLongLong();
    }
    return config;
}

QVariantMap decodeTuningToMap(const DecodeTuningConfig &tuning)
{
    return {{QStringLiteral("normal"), decodeProfileToMap(tuning.normal)},
            {QStringLiteral("responsive"), decodeProfileToMap(tuning.responsive)}};
}

DecodeTuningConfig decodeTuningFromMap(const std::optional<QVariantMap> &map)
{
    if (!map)
        return DecodeTuningConfig();
    // Both entries are type-checked before either is converted. Each profile falls back to its own
    // defaults, so a map with only "normal" leaves the responsive profile untouched.
    const auto normal = optionalMap(map->value(QStringLiteral("normal")), "normal");
    const auto responsive = optionalMap(map->value(QStringLiteral("responsive")), "responsive");
    DecodeTuningConfig tuning;
    if (normal)
        tuning.normal = decodeProfileFromMap(DecodeProfileConfig::defaultNormal(), *normal);
    if (responsive)
        tuning.responsive = decodeProfileFromMap(DecodeProfileConfig::defaultResponsive(), *responsive);
    return tuning;
}

DecodeTuningConfig decodeTuningFromValue(const QVariant &value)
{
    return decodeTuningFromMap(optionalMap(value, "tuningConfig"));
}

// Each case lists only its differences from the defaults.
DecodeTuningConfig decodeTuningForVariant(DecodeProfileTuningVariant variant)
{
    DecodeTuningConfig tuning;
    DecodeProfileConfig &normal = tuning.normal;
    DecodeProfileConfig &responsive = tuning.responsive;
    switch (variant) {
    case DecodeProfileTuningVariant::legacy:
        // Idle decodes come more often than by default: every 3.6 s instead of 5 s, and every 2.6
        // s instead of 4 s for the responsive profile.
        normal.idleDecodeIntervalUs = 3600000;
        responsive.idleDecodeIntervalUs = 2600000;
        break;
    case DecodeProfileTuningVariant::conservative:
        normal.idleDecodeIntervalUs = 3600000;
        // Idle decodes also get more context, 16000 samples instead of 12000, and the responsive
        // quick context grows from 19200 to 24000.
        normal.idleContextSamples = 16000;
        responsive.quickContextSamples = 24000;
        responsive.idleDecodeIntervalUs = 2600000;
        responsive.idleContextSamples = 16000;
        break;
    case DecodeProfileTuningVariant::balanced:
        // The defaults are the balanced tuning, so nothing is changed.
        break;
    case DecodeProfileTuningVariant::lowEnd:
        // Cuts the work per slow decode, from 64000 samples of context (48000 for responsive) to
        // 32000, and spaces idle decodes further apart.
        normal.slowContextSamples = 32000;
        normal.idleDecodeIntervalUs = 6500000;
        responsive.slowContextSamples = 32000;
        responsive.idleDecodeIntervalUs = 5200000;
        break;
    }
    return tuning;
}

DecodeProfileTuningVariant chooseDecodeTuningVariant(bool deviceIsLowEnd)
{
    const DecodeProfileTuningVariant variant =
        deviceIsLowEnd ? DecodeProfileTuningVariant::lowEnd : DecodeProfileTuningVariant::balanced;
    if (variant != DecodeProfileTuningVariant::balanced)
        logDebug(QStringLiteral("[解码调参][tuning=") + enumName(variant) +
                     QStringLiteral("] device low-end auto-downgrade from balanced (deviceIsLowEnd=") +
                     (deviceIsLowEnd ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'),
                 QStringLiteral("SherpaOnnxRecognizer"));
    return variant;
}

// Matches exact, case-sensitive tags only; any other, such as "en-GB", yields "auto".
QString recognizerLanguageCode(const QString &speechLanguage)
{
    if (speechLanguage == QLatin1String("zh-CN") || speechLanguage == QLatin1String("zh"))
        return QStringLiteral("zh");
    if (speechLanguage == QLatin1String("ja-JP") || speechLanguage == QLatin1String("ja"))
        return QStringLiteral("ja");
    if (speechLanguage == QLatin1String("en-US") || speechLanguage == QLatin1String("en"))
        return QStringLiteral("en");
    return QStringLiteral("auto");
}

QDebug operator<<(QDebug debug, const DecodeProfileConfig &config)
{
    // Restores the caller's spacing settings on return, since nospace() below changes them on the
    // shared stream.
    QDebugStateSaver saver(debug);
    debug.nospace() << "DecodeProfileConfig(";
    bool first = true;
    for (const FieldInfo &info : fields()) {
        debug << (first ? "" : ", ") << info.key << '=' << config.*info.field;
        first = false;
    }
    return debug << ')';
}

QDebug operator<<(QDebug debug, const DecodeTuningConfig &tuning)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "DecodeTuningConfig(normal=" << tuning.normal << ", responsive=" << tuning.responsive << ')';
    return debug;
}
