/*
 * Carries a press of play through to listening, or to a pause. toggleVoiceFollow() waits for a
 * loading script, stops recognition if it is listening, and otherwise checks the microphone and
 * hands four callbacks to the start coordinator: cancel, error report, prepare and arm. Prepare
 * and cancel share the future of the warm-up, so that a cancel can wait for it. m_startFailure
 * carries an error from the report to the cancel, which shows it again after the stop. The screen
 * can go away during an await, so mounted() is checked again before visible work.
 */
#include "teleprompter/session/PrompterListeningStart.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/ScriptLoadErrors.h"
#include "teleprompter/session/PrompterMicrophoneAccess.h"
#include "teleprompter/session/PromptingSessionLog.h"
#include "teleprompter/session/PromptingSessionPreparation.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/RecognizerWarmUp.h"

#include <QCoreApplication>

PrompterListeningStart::PrompterListeningStart(std::shared_ptr<PromptingSessionState> state,
                                               std::shared_ptr<PromptingSessionPreparation> preparation,
                                               std::shared_ptr<PrompterStartCoordinator> startCoordinator,
                                               std::shared_ptr<SpeechProvider> speech,
                                               std::shared_ptr<RecognizerWarmUp> warmUp,
                                               std::shared_ptr<PrompterMicrophoneAccess> microphone,
                                               std::shared_ptr<const Clock> clock)
    : m_state(std::move(state)), m_preparation(std::move(preparation)), m_startCoordinator(std::move(startCoordinator)),
      m_speech(std::move(speech)), m_warmUp(std::move(warmUp)), m_microphone(std::move(microphone)),
      m_clock(std::move(clock))
{
}

QFuture<void> PrompterListeningStart::toggleVoiceFollow()
{
    auto self = shared_from_this();
    if (!m_state->isPrepared()) {
        // The script shows while it still loads; listening follows the loaded script only.
        {
            const auto loaded = m_preparation->loadEnded();
            co_await loaded;
        }
        if (!m_state->mounted())
            co_return;
        // The load can end without a prepared script. The message appears only if a failure was
        // recorded; either way no start follows.
        if (!m_state->isPrepared()) {
            if (const std::exception_ptr failure = m_preparation->loadFailure())
                m_state->showSnackMessage(scriptLoadFailureText(failure));
            co_return;
        }
    }
    // Checked after the wait for the load, so it sees the coordinator's present phase and not the
    // one at the moment of the press.
    if (m_startCoordinator->phase() != PrompterStartPhase::idle)
        co_return;
    if (m_state->recognitionState() == SpeechRecognitionState::listening) {
        {
            const auto pending = m_speech->stopRecognitionForBackground();
            co_await pending;
        }
        // Counted once the stop has completed; a stop that throws is not counted as a pause.
        ++m_state->sessionCounters().pauseCount;
        co_return;
    }
    const auto allowedPending = m_microphone->ensureMicrophonePermission(
        QCoreApplication::translate("TeleprompterSession", "voice-follow prompting"));
    const bool allowed = co_await allowedPending;
    if (!allowed || !m_state->mounted())
        co_return;
    // Empty until prepare runs, so an earlier cancel has nothing to wait for. It is shared because
    // the cancel callback is built first and must see the value that prepare stores later.
    auto prepareFuture = std::make_shared<std::optional<QFuture<void>>>();
    // The callbacks hold the object weakly, so a coordinator that keeps them does not keep it
    // alive. Once it is gone, the actions complete at once and the error report does nothing.
    std::weak_ptr<PrompterListeningStart> weak = self;
    const PrompterStartCoordinator::Action cancel = [weak, prepareFuture]() -> QFuture<void> {
        auto start = weak.lock();
        if (!start)
            return ::readyFuture();
        return start->cancelPreparedStart(*prepareFuture);
    };
    const PrompterStartCoordinator::ErrorReporter onError = [weak](std::exception_ptr error, PrompterStartPhase phase) {
        if (auto start = weak.lock())
            start->reportPrompterStartFailure(error, phase);
    };
    const PrompterStartCoordinator::Action prepare = [weak, prepareFuture]() -> QFuture<void> {
        auto start = weak.lock();
        if (!start)
            return ::readyFuture();
        *prepareFuture = start->m_warmUp->warmUpThenStartListening();
        // The first star goes through the shared pointer, the second through the optional, which
        // the line above has just filled.
        return **prepareFuture;
    };
    const PrompterStartCoordinator::Action arm = [weak]() -> QFuture<void> {
        auto start = weak.lock();
        return start ? start->armSpeechForSession() : ::readyFuture();
    };
    const QFuture<bool> run = m_startCoordinator->runStartSequence(cancel, onError, prepare, arm);
    co_await run;
}

// The start's cancel: lets the prepare step end, then stops recognition.
QFuture<void> PrompterListeningStart::cancelPreparedStart(std::optional<QFuture<void>> prepare)
{
    auto self = shared_from_this();
    // Errors of the warm-up are ignored because only its end matters here; a failed prepare must
    // not keep stopRecognition() from running.
    if (prepare) {
        const auto settled = ignoringErrors(*prepare);
        co_await settled;
    }
    const auto stopped = m_speech->stopRecognition();
    co_await stopped;
    // Stopping resets the speech session; a failed start keeps its error on screen for Retry.
    if (auto failure = std::exchange(m_startFailure, nullptr); failure && m_state->mounted())
        m_speech->setSpeechErrorState(failure);
}

QFuture<void> PrompterListeningStart::armSpeechForSession()
{
    auto self = shared_from_this();
    if (!m_state->mounted())
        co_return;
    {
        const auto pending = m_speech->startListening();
        co_await pending;
    }
    // That startListening() completed is not taken as proof. Unless the state really is listening,
    // the arm step fails with an error, and neither the start time nor the counters change.
    if (m_state->recognitionState() != SpeechRecognitionState::listening)
        throw StateError(QStringLiteral("speech_arm_did_not_reach_listening"));
    // Stop measures its guard window from this moment, so it is taken only after listening is
    // confirmed.
    m_listeningStartedAtMicros = m_clock->monotonicMicros();
    m_state->sessionCounters().usedVoiceFollow = true;
    // Grows with each successful arm, the first start included.
    ++m_state->sessionCounters().resumeCount;
}

void PrompterListeningStart::reportPrompterStartFailure(std::exception_ptr error, PrompterStartPhase phase)
{
    const QString text = errorText(error);
    // Stored even when the screen is gone. cancelPreparedStart() takes it and clears it in one
    // step, so that an error is not shown again by a later cancel.
    m_startFailure = error;
    logError(QStringLiteral("Prompter start failed during ") + prompterStartPhaseName(phase) + QStringLiteral(": ") +
                 text,
             sessionSpeechTag);
    if (m_state->mounted())
        m_speech->setSpeechErrorState(error);
}
