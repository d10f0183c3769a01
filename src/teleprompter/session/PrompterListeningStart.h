#pragma once
// Play and pause: a press while listening pauses; otherwise, with the microphone allowed, the
// start sequence runs (recogniser warm-up, countdown, then listening). A press while the script
// still loads (it shows before its compile ends) waits for the load, and a load that failed says
// so again instead of starting. A failed start leaves its error on screen for Retry, also after
// the start's cancel has stopped recognition.
#include "core/Clock.h"
#include "teleprompter/session/PrompterStartCoordinator.h"

#include <QFuture>
#include <memory>
#include <optional>

class PrompterMicrophoneAccess;
class PromptingSessionPreparation;
class PromptingSessionState;
class RecognizerWarmUp;
class SpeechProvider;

class PrompterListeningStart : public std::enable_shared_from_this<PrompterListeningStart>
{
public:
    PrompterListeningStart(std::shared_ptr<PromptingSessionState> state,
                           std::shared_ptr<PromptingSessionPreparation> preparation,
                           std::shared_ptr<PrompterStartCoordinator> startCoordinator,
                           std::shared_ptr<SpeechProvider> speech, std::shared_ptr<RecognizerWarmUp> warmUp,
                           std::shared_ptr<PrompterMicrophoneAccess> microphone, std::shared_ptr<const Clock> clock);

    QFuture<void> toggleVoiceFollow();
    // When listening last began (monotonic), none before the first start.
    std::optional<qint64> listeningStartedAtMicros() const { return m_listeningStartedAtMicros; }

private:
    QFuture<void> cancelPreparedStart(std::optional<QFuture<void>> prepare);
    QFuture<void> armSpeechForSession();
    void reportPrompterStartFailure(std::exception_ptr error, PrompterStartPhase phase);

    std::shared_ptr<PromptingSessionState> m_state;
    std::shared_ptr<PromptingSessionPreparation> m_preparation;
    std::shared_ptr<PrompterStartCoordinator> m_startCoordinator;
    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<RecognizerWarmUp> m_warmUp;
    std::shared_ptr<PrompterMicrophoneAccess> m_microphone;
    std::shared_ptr<const Clock> m_clock;
    std::optional<qint64> m_listeningStartedAtMicros;
    // Kept whole: the error shown again after the stop may carry more than its text.
    std::exception_ptr m_startFailure;
};
