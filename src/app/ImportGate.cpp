/*
 * Decides whether an import would disturb something in progress, stopping at the first busy sign,
 * and hands that check to new import flows.
 */
#include "app/ImportGate.h"

#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"

bool isSessionBusy(ProviderContainer &container)
{
    switch (container.read(videoRecordingProvider).status) {
    case VideoRecordingStatus::preparing:
    case VideoRecordingStatus::ready:
    case VideoRecordingStatus::recording:
    case VideoRecordingStatus::paused:
    case VideoRecordingStatus::saving:
        return true;
    // Neither state blocks an import by itself, but the checks below still can.
    case VideoRecordingStatus::idle:
    case VideoRecordingStatus::error:
        break;
    }
    if (container.read(prompterBusyFlagProvider))
        return true;
    if (container.read(prompterOnScreenOwnerProvider) != nullptr)
        return true;
    return container.read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
}

ImportedTextFlow newImportedTextFlow(ProviderContainer &container)
{
    ImportedTextFlow flow;
    flow.container = &container;
    // Evaluated at each call, so the flow sees current state; the container must outlive the flow.
    flow.isSessionBusy = [container = &container] { return isSessionBusy(*container); };
    return flow;
}
