/*
 * Turns a decode partial into the app's observation, and places the end of its audio window on the
 * monotonic clock by counting samples from the stream's start, with no result where there is no
 * text or no usable position.
 */
#include "speech/session/PartialObservation.h"

std::optional<SpeechObservation> buildPartialObservation(const SherpaPartialMessage &partial,
                                                         qint64 receivedMonotonicMicros,
                                                         std::optional<qint64> audioWindowEndMonotonicMicros)
{
    const QString text = partial.text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    SpeechObservation observation;
    observation.text = text;
    observation.isFinal = false;
    observation.timestamp = LocalTimestamp::fromDateTime(partial.emittedAt.toLocalTime());
    // No score is taken from the partial; the 0.0 is a filler, and hasConfidence = false tells
    // readers to ignore it.
    observation.confidence = 0.0;
    observation.hasConfidence = false;
    observation.speechActive = partial.speechActive;
    observation.hasSpeechActivitySignal = true;
    observation.usedIdleDecode = partial.usedIdleDecode;
    observation.decodeContextSamples = partial.contextSamples;
    observation.observationOrigin = partial.observationOrigin;
    observation.source = SpeechResultSource::sherpa;
    observation.sampleRateHz = 16000;
    observation.audioWindowStartSample = partial.audioWindowStartSample;
    observation.audioWindowEndSample = partial.audioWindowEndSample;
    observation.emittedAtMonotonicMicros = receivedMonotonicMicros;
    observation.audioWindowEndMonotonicMicros = audioWindowEndMonotonicMicros;
    observation.decodeDurationMicros = partial.decodeDurationMicros;
    observation.observationSequence = partial.observationSequence;
    observation.decodeProfile = partial.decodeProfile;
    observation.decodeKind = partial.decodeKind;
    observation.evidenceOnly = partial.evidenceOnly;
    observation.streamId = partial.streamId;
    return observation;
}

std::optional<qint64> audioWindowEndMonotonic(std::optional<qint64> streamStartMicros, qint64 endSample)
{
    if (!streamStartMicros || endSample < 0)
        return std::nullopt;
    // Multiplying before dividing keeps the fraction of a second: sample 24000 lies 1,500,000 µs
    // after the start, where dividing first would give 1,000,000. The 16'000 must equal the rate
    // at which the stream is recorded.
    return *streamStartMicros + endSample * 1'000'000 / 16'000;
}
