#pragma once
// What the recording's stop flow uses of a prompting session. It answers for the session while
// the session lives (sessionAlive) and as an absent screen after.
#include "recording/RecordingClock.h"
#include "recording/VideoStopFlow.h"

#include <memory>

class BoundedSpeechStop;
class KeepAwakeHandle;
class PrompterStartCoordinator;
class PromptingSessionState;
class SpeechProvider;
class VoiceFollowController;

class PrompterVideoStopScreen final : public VideoStopScreen
{
public:
    struct Parts {
        std::weak_ptr<const void> sessionAlive;
        std::shared_ptr<PromptingSessionState> state;
        std::shared_ptr<PrompterStartCoordinator> startCoordinator;
        std::shared_ptr<BoundedSpeechStop> speechStop;
        std::shared_ptr<SpeechProvider> speech;
        std::shared_ptr<VoiceFollowController> follow;
        std::shared_ptr<KeepAwakeHandle> keepAwake;
        std::shared_ptr<RecordingClock> recordingClock;
    };
    explicit PrompterVideoStopScreen(Parts parts);

    bool isMounted() const override;
    bool isStartPhaseIdle() const override;
    void showSnackMessage(const QString &message) override;
    // The session's own stop limit is the flow's.
    QFuture<std::optional<QString>> stopRecognitionWithTimeout(int) override;
    void stopListeningKeepHighlight() override;
    QFuture<void> setKeepScreenAwake(bool awake) override;
    // This desktop shows no overlay window.
    QFuture<void> closePrompterOverlay() override;
    qint64 currentSessionEpoch() const override;
    RecordingClock &recordingClock() override;

private:
    bool alive() const { return !m_parts.sessionAlive.expired(); }

    Parts m_parts;
    RecordingClock m_detachedClock;
};
