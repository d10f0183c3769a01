#pragma once
// What the layer over the script shows: while a start runs, its countdown or a progress view
// (preparing, starting); before listening, the error card with Retry after a failed start (while
// the controls show and no video is being prepared or saved), else the start control, or
// nothing while listening or with the controls hidden.
#include "core/Providers.h"
#include "speech/session/SpeechSetupProblem.h"
#include "teleprompter/session/PrompterStartState.h"

#include <QString>
#include <optional>

enum class PrompterStartLayerKind { none, countdown, preparing, starting, errorCard, startControl };

struct PrompterStartLayerContent {
    PrompterStartLayerKind kind = PrompterStartLayerKind::none;
    int remainingSeconds = 0;                  // countdown
    QString errorText;                         // error card
    std::optional<SpeechSetupProblem> problem; // error card: what the user fixes outside the app
};

PrompterStartLayerContent prompterStartLayerContent(ProviderContainer &container, const PrompterStartState &state);
