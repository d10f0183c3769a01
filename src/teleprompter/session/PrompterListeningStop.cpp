/*
 * Decides what a press of Stop means and carries out the stop of recognition. handlePrimaryStop()
 * tests its cases in order, and the first that fits ends the press: a start under way, the guard
 * window, a recording being saved, an active recording. When none fits, requestStopRecognition()
 * stops speech, settles the follow position and then switches keep-awake off.
 */
#include "teleprompter/session/PrompterListeningStop.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/BoundedSpeechStop.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterListeningStart.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionLog.h"
#include "teleprompter/session/PromptingSessionServices.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

#include <QCoreApplication>

PrompterListeningStop::PrompterListeningStop(Parts parts) : m_parts(std::move(parts)) {}

QFuture<void> PrompterListeningStop::handlePrimaryStop()
{
    auto self = shared_from_this();
    if (m_parts.startCoordinator->phase() != PrompterStartPhase::idle) {
        {
            const auto pending = m_parts.startCoordinator->cancelStartSequence();
            co_await pending;
        }
        co_return;
    }
    const std::optional<qint64> startedAt = m_parts.listeningStart->listeningStartedAtMicros();
    // Example in microseconds: with listening begun at 5,000,000, a press at 6,000,000 is
    // 1,000,000 later, under 1,200,000, and is ignored; one at 6,200,000 goes through. Before the
    // first start there is no time and so no guard.
    if (startedAt && m_parts.clock->monotonicMicros() - *startedAt < stopGuardMicros) {
        logWarning(QStringLiteral("Ignored primary stop within guard window after speech start"), sessionSpeechTag);
        co_return;
    }
    const VideoRecordingPhase recording = m_parts.video->recordingState();
    // Tested before isRecordingActive(), so a recording being saved gets the message and never the
    // question.
    if (recording == VideoRecordingPhase::saving) {
        if (m_parts.state->mounted())
            m_parts.state->showSnackMessage(QStringLiteral("正在结束录制并保存，请稍候"));
        co_return;
    }
    if (isRecordingActive(recording)) {
        if (!m_parts.state->mounted())
            co_return;
        const auto confirmedPending = m_parts.state->host().confirmStopRecording();
        const bool confirmed = co_await confirmedPending;
        if (confirmed && m_parts.state->mounted()) {
            // The phase is read afresh, since the recording may have ended while the question was
            // open.
            if (isRecordingActive(m_parts.video->recordingState()))
                m_parts.video->showRecordingUnsupported();
            else
                m_parts.state->showSnackMessage(QCoreApplication::translate("TeleprompterSession", "Recording ended"));
        }
        co_return;
    }
    logDebug(QStringLiteral("Primary stop triggered by UI"), sessionSpeechTag);
    {
        const auto pending = requestStopRecognition(QStringLiteral("primary_stop"), true);
        co_await pending;
    }
}

QFuture<std::optional<QString>> PrompterListeningStop::requestStopRecognition(QString reason, bool keepHighlight)
{
    auto self = shared_from_this();
    logDebug(QStringLiteral("Request stopRecognition, reason=") + reason, sessionSpeechTag);
    std::optional<QString> text;
    // A thrown failure is held back so that the follow position and keep-awake are still settled;
    // it is rethrown after both.
    std::exception_ptr failure;
    try {
        const auto textPending = m_parts.speechStop->stop(m_parts.speech);
        // Text here means a stop that timed out or failed without throwing. It is logged and
        // returned to the caller, and the steps below run as usual.
        text = co_await textPending;
        if (text)
            logWarning(QStringLiteral("Stop recognition timeout/failed: ") + *text, sessionSpeechTag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (keepHighlight)
        m_parts.follow->stopListeningKeepHighlight();
    else
        m_parts.follow->resetFollowPosition();
    {
        const auto pending = m_parts.keepAwake->setKeepScreenAwake(false);
        co_await pending;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return text;
}
