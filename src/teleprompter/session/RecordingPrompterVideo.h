#pragma once
// The prompting session's video recording as the app has it: the recording notifier, the exit
// stop flow and the recording clock. The session hands it the VideoStopScreen it implements.
#include "core/ProviderContainerHandle.h"
#include "recording/VideoStopFlow.h"
#include "teleprompter/session/PromptingSessionServices.h"

#include <memory>

class RecentRecordingsService;

class RecordingPrompterVideo : public PrompterVideoRecording
{
public:
    explicit RecordingPrompterVideo(ProviderContainer &container) : m_container(container) {}

    void attachScreen(std::weak_ptr<VideoStopScreen> screen) { m_screen = std::move(screen); }

    VideoRecordingPhase recordingState() const override;
    QFuture<void> stopVideoRecording() override;
    void resetRecordingClock() override;
    QFuture<void> disposeVideoSession() override;
    // Run by the session's exit for an active (or saving) recording.
    QFuture<void> stopVideoForExit() override;
    void showRecordingUnsupported() override;

private:
    std::shared_ptr<RecentRecordingsService> recentRecordings();

    // Its tasks may end after the screen: they find the container gone instead of reading freed memory.
    ProviderContainerHandle m_container;
    std::weak_ptr<VideoStopScreen> m_screen;
};

VideoRecordingPhase videoRecordingPhaseOf(VideoRecordingStatus status);
