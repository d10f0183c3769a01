/*
 * Converts the worker's loosely typed partial message into a typed struct and prints that struct
 * for debugging. The small helpers share one reader, whose mismatch handler throws, so a wrongly
 * typed value is reported while an absent one gets a default. Text is the only key a message must
 * have.
 */
#include "speech/decoder/SherpaPartialMessage.h"

#include "core/VariantValues.h"

namespace {

// One shared reader, built on first use. Its handler names the key, the expected kind and the type
// that arrived, and leaves by exception.
const VariantReader &partialReader()
{
    static const VariantReader partial([](const QString &key, ValueKind expected, const QVariant &value) {
        throw SherpaMessageTypeError(QStringLiteral("partial key '%1' is not %2 (%3)")
                                         .arg(key, VariantReader::describe(expected), QLatin1String(value.typeName()))
                                         .toStdString());
    });
    return partial;
}

std::optional<qint64> intOf(const QVariantMap &map, const char *key)
{
    return partialReader().optionalInteger(map, QLatin1String(key));
}

std::optional<bool> boolOf(const QVariantMap &map, const char *key)
{
    return partialReader().optionalBool(map, QLatin1String(key));
}

std::optional<QString> textOf(const QVariantMap &map, const char *key)
{
    return partialReader().optionalText(map, QLatin1String(key));
}

} // namespace

std::optional<SherpaPartialMessage> SherpaPartialMessage::fromMap(const QVariantMap &map, const QDateTime &receivedAt)
{
    // Read first: without text the rest is not looked at, so a wrongly typed key elsewhere does
    // not throw in that case.
    const auto text = textOf(map, "text");
    if (!text)
        return std::nullopt;
    SherpaPartialMessage p;
    p.text = *text;
    // Microseconds are cut to whole milliseconds: 1999 becomes 1. Without the key, the time of
    // receipt stands in.
    if (const auto micros = intOf(map, "emittedAtMicros"))
        p.emittedAt = QDateTime::fromMSecsSinceEpoch(*micros / 1000);
    else
        p.emittedAt = receivedAt;
    p.speechActive = boolOf(map, "speechActive").value_or(false);
    p.usedIdleDecode = boolOf(map, "usedIdleDecode").value_or(false);
    p.contextSamples = intOf(map, "contextSamples").value_or(0);
    // A name this build does not know becomes unknown, whereas a value that is not text throws.
    if (const auto origin = textOf(map, "observationOrigin"))
        p.observationOrigin = enumFromName<SpeechObservationOrigin>(*origin).value_or(SpeechObservationOrigin::unknown);
    // -1 marks a missing window bound, since 0 is a valid sample position.
    p.audioWindowStartSample = intOf(map, "audioWindowStartSample").value_or(-1);
    p.audioWindowEndSample = intOf(map, "audioWindowEndSample").value_or(-1);
    p.decodeDurationMicros = intOf(map, "decodeDurationMicros").value_or(0);
    // Stays optional, so a consumer can tell a missing sequence number from 0.
    p.observationSequence = intOf(map, "observationSequence");
    p.decodeProfile = textOf(map, "decodeProfile");
    p.decodeKind = textOf(map, "decodeKind");
    p.evidenceOnly = boolOf(map, "evidenceOnly").value_or(false);
    p.streamId = intOf(map, "streamId").value_or(1);
    return p;
}

QDebug operator<<(QDebug debug, const SherpaPartialMessage &p)
{
    // Restores the caller's spacing settings on return, as nospace() below changes the stream
    // itself.
    QDebugStateSaver saver(debug);
    // A missing sequence prints as -1, and the window is written half-open, with its end sample
    // excluded.
    debug.nospace() << "SherpaPartialMessage(" << p.text << ", stream=" << p.streamId
                    << ", seq=" << p.observationSequence.value_or(-1) << ", kind=" << p.decodeKind.value_or(QString())
                    << ", window=[" << p.audioWindowStartSample << ',' << p.audioWindowEndSample << ')'
                    << (p.evidenceOnly ? ", evidenceOnly" : "") << ')';
    return debug;
}
