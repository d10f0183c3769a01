#pragma once
// The lines of the prompter's debug panel: the last recognised text, the committed, reading and
// predicted ends of the focus, and the current and average reading speed.
#include "alignment/VisualFocusState.h"
#include "speech/SpeechObservation.h"
#include "teleprompter/follow/SpeechRate.h"

#include <QStringList>
#include <optional>

QStringList followDebugLines(const VisualFocusState &focus, const SpeechRateStats &rates,
                             const std::optional<SpeechObservation> &observation);
