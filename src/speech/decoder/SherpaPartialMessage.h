#pragma once
// One partial result of the decode worker as the client hands it on.
#include "speech/decoder/SpeechEnums.h"

#include <QDateTime>
#include <QDebug>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

class SherpaMessageTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SherpaPartialMessage {
    QString text;
    QDateTime emittedAt;
    bool speechActive = false;
    bool usedIdleDecode = false;
    qint64 contextSamples = 0;
    SpeechObservationOrigin observationOrigin = SpeechObservationOrigin::unknown;
    qint64 audioWindowStartSample = -1;
    qint64 audioWindowEndSample = -1;
    qint64 decodeDurationMicros = 0;
    std::optional<qint64> observationSequence;
    std::optional<QString> decodeProfile;
    std::optional<QString> decodeKind;
    bool evidenceOnly = false;
    qint64 streamId = 1;

    // None when "text" is absent; throws SherpaMessageTypeError on a wrongly typed key.
    static std::optional<SherpaPartialMessage> fromMap(const QVariantMap &map,
                                                       const QDateTime &receivedAt = QDateTime::currentDateTime());

    bool operator==(const SherpaPartialMessage &) const = default;
};

QDebug operator<<(QDebug debug, const SherpaPartialMessage &partial);
