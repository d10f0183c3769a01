#pragma once
// One recogniser result: the recognised text, where in the audio stream it came
// from, how it was decoded and when. A plain value; nothing changes it once built.
#include "core/LocalTimestamp.h"
#include "speech/decoder/SpeechEnums.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct SpeechObservation {
    QString text;
    bool isFinal = false;
    LocalTimestamp timestamp;
    double confidence = 0.0;
    bool hasConfidence = false;
    QStringList alternates;
    QStringList recognizedPhrases;
    bool speechActive = false;
    bool hasSpeechActivitySignal = false;
    bool usedIdleDecode = false;
    qint64 decodeContextSamples = 0;
    SpeechObservationOrigin observationOrigin = SpeechObservationOrigin::unknown;
    SpeechResultSource source = SpeechResultSource::unknown;
    std::optional<int> sampleRateHz;
    // Absolute sample window of the decoded audio, end exclusive; -1 when absent.
    qint64 audioWindowStartSample = -1;
    qint64 audioWindowEndSample = -1;
    std::optional<qint64> emittedAtMonotonicMicros;
    std::optional<qint64> audioWindowEndMonotonicMicros;
    std::optional<qint64> decodeDurationMicros;
    std::optional<qint64> observationSequence;
    std::optional<QString> decodeProfile;
    std::optional<QString> decodeKind;
    bool evidenceOnly = false;
    std::optional<qint64> streamId;

    // A copy with the given fields replaced; everything else, both lists included, is kept.
    SpeechObservation copyWith(const std::optional<QString> &newText = std::nullopt,
                               std::optional<bool> newIsFinal = std::nullopt,
                               const std::optional<LocalTimestamp> &newTimestamp = std::nullopt) const;

    friend bool operator==(const SpeechObservation &, const SpeechObservation &) = default;
};

// The JSON keys in the order the JSON form writes them.
const QStringList &speechObservationJsonKeys();

// The JSON form. QJsonObject keeps its keys sorted; use speechObservationToJsonText when
// the key order matters (it writes them in the order of speechObservationJsonKeys).
QJsonObject speechObservationToJson(const SpeechObservation &observation);
// Compact JSON text with the keys in their documented order; "confidence" always carries
// a decimal point, every other number is an integer.
QByteArray speechObservationToJsonText(const SpeechObservation &observation);

// Reads the JSON form back. Integers must be whole numbers in range, "confidence" a
// finite number, names known enumeration values. On failure returns none and, when
// `error` is given, a message naming the key.
std::optional<SpeechObservation> speechObservationFromJson(const QJsonObject &json, QString *error = nullptr);
