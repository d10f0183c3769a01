#pragma once
// Turns a decode-worker partial into the app's recognition result.
#include "speech/SpeechObservation.h"
#include "speech/decoder/SherpaPartialMessage.h"

#include <optional>

// None when the trimmed text is empty; otherwise a non-final sherpa observation at 16 kHz
// received at receivedMonotonicMicros.
std::optional<SpeechObservation> buildPartialObservation(const SherpaPartialMessage &partial,
                                                         qint64 receivedMonotonicMicros,
                                                         std::optional<qint64> audioWindowEndMonotonicMicros);

// The monotonic time of the audio at endSample of a stream that began at streamStartMicros;
// none without a stream start or for a negative end sample.
std::optional<qint64> audioWindowEndMonotonic(std::optional<qint64> streamStartMicros, qint64 endSample);
