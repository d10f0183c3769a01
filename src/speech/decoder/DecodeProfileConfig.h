#pragma once
// How much audio each decode cadence needs and uses, per decode profile, and the
// four fixed tunings the app can run with.
#include "speech/decoder/SpeechEnums.h"

#include <QDebug>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

struct DecodeProfileConfig {
    qint64 quickDecodeIntervalUs = 0;
    qint64 quickMinDecodeSamples = 0;
    qint64 quickMinNewSamples = 0;
    qint64 quickContextSamples = 0;
    qint64 slowDecodeIntervalUs = 0;
    qint64 slowMinDecodeSamples = 0;
    qint64 slowMinNewSamples = 0;
    qint64 slowContextSamples = 0;
    qint64 idleDecodeIntervalUs = 0;
    qint64 idleMinNewSamples = 0;
    qint64 idleContextSamples = 0;
    qint64 silenceHoldUs = 0;
    qint64 tickIntervalUs = 0;

    static DecodeProfileConfig defaultNormal();
    static DecodeProfileConfig defaultResponsive();
    static DecodeProfileConfig defaultFor(RealtimeDecodeProfile profile);

    bool operator==(const DecodeProfileConfig &) const = default;
};

struct DecodeTuningConfig {
    DecodeProfileConfig normal = DecodeProfileConfig::defaultNormal();
    DecodeProfileConfig responsive = DecodeProfileConfig::defaultResponsive();

    DecodeTuningConfig() = default;
    DecodeTuningConfig(std::optional<DecodeProfileConfig> normalConfig,
                       std::optional<DecodeProfileConfig> responsiveConfig);

    bool operator==(const DecodeTuningConfig &) const = default;
};

// A map value of the wrong type; fails the worker's init request.
class DecodeConfigTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

DecodeProfileConfig profileConfigFor(RealtimeDecodeProfile profile,
                                     const std::optional<DecodeTuningConfig> &tuning = std::nullopt);

// The 13 keys, in declaration order.
const QStringList &decodeProfileKeys();
QVariantMap decodeProfileToMap(const DecodeProfileConfig &config);
DecodeProfileConfig decodeProfileFromMap(const DecodeProfileConfig &defaults, const QVariantMap &map);
QVariantMap decodeTuningToMap(const DecodeTuningConfig &tuning);
DecodeTuningConfig decodeTuningFromMap(const std::optional<QVariantMap> &map);
// Reads a raw message value: absent/null gives the defaults, a map is converted,
// anything else is a type error.
DecodeTuningConfig decodeTuningFromValue(const QVariant &value);

// The fixed tuning selected by a variant's position.
DecodeTuningConfig decodeTuningForVariant(DecodeProfileTuningVariant variant);
// lowEnd on a low-end device, balanced otherwise; logs the downgrade.
DecodeProfileTuningVariant chooseDecodeTuningVariant(bool deviceIsLowEnd);

QString recognizerLanguageCode(const QString &speechLanguage);

QDebug operator<<(QDebug debug, const DecodeProfileConfig &config);
QDebug operator<<(QDebug debug, const DecodeTuningConfig &tuning);
