/*
 * Chooses what the start layer shows. While a start is under way its phase alone decides; when
 * idle, the controls, the recognition state, the error message and the video recording decide
 * together. The result is a snapshot: nothing here subscribes, so it has to be asked for again
 * after a change.
 */
#include "teleprompter/session/PrompterStartLayerContent.h"

#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/session/PromptingSessionServices.h"

PrompterStartLayerContent prompterStartLayerContent(ProviderContainer &container, const PrompterStartState &state)
{
    PrompterStartLayerContent content;
    switch (state.phase) {
    case PrompterStartPhase::starting:
        content.kind = PrompterStartLayerKind::starting;
        break;
    case PrompterStartPhase::countdown:
        content.kind = PrompterStartLayerKind::countdown;
        content.remainingSeconds = state.remainingSeconds;
        break;
    case PrompterStartPhase::preparing:
        content.kind = PrompterStartLayerKind::preparing;
        break;
    case PrompterStartPhase::idle: {
        const bool controlsVisible = container.read(prompterControlsVisibleProvider);
        const SpeechRecognitionState recognition = container.read(speechRecognitionStateProvider);
        const std::optional<QString> error = container.read(speechErrorMessageProvider);
        const VideoRecordingPhase video = container.read(prompterVideoRecordingProvider)->recordingState();
        // Other recording phases do not count as busy and leave the start control available.
        const bool videoBusy = video == VideoRecordingPhase::preparing || video == VideoRecordingPhase::saving;
        // The card needs all four conditions. With the controls showing and no busy video, an
        // error state without a message falls through to the start control; with a video being
        // saved, even an error with a message gives none.
        if (controlsVisible && recognition == SpeechRecognitionState::error && error && !videoBusy) {
            content.kind = PrompterStartLayerKind::errorCard;
            content.errorText = *error;
            content.problem = container.read(speechSetupProblemProvider);
        } else if (!controlsVisible || recognition == SpeechRecognitionState::listening || videoBusy) {
            content.kind = PrompterStartLayerKind::none;
        } else {
            content.kind = PrompterStartLayerKind::startControl;
        }
        break;
    }
    }
    return content;
}
