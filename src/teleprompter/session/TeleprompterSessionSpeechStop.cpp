// Stopping speech: the Stop control (which cancels a start, ignores a stop right after the start
// and asks before ending a recording), and the stop sequence bounded by stopLimitMs, with a
// forced reset of the recogniser when it does not stop in time.
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "speech/session/SpeechRecognizer.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/PromptingSessionLog.h"

#include <QCoreApplication>

// The checks run in a fixed order: a start in progress, the guard window, a recording being saved,
// an active recording, and only then a plain stop of speech. The first that matches ends the call,
// so speech is not stopped here while a recording is active or being saved.
QFuture<void> TeleprompterSession::handlePrimaryStop()
{
    // The shared pointer lives in the coroutine frame, so the session survives each wait below
    // even if its other owners let go of it meanwhile.
    auto self = shared_from_this();
    // This comes before the guard window so that a stop pressed during a start cancels it instead
    // of being ignored.
    if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
        {
            const auto pending = m_startCoordinator->cancelStartSequence();
            co_await pending;
        }
        co_return;
    }
    // With no start time recorded there is nothing to guard, and the stop goes on. The comparison
    // is strict: a stop exactly stopGuardMicros after the start is accepted.
    if (m_listeningStartedAtMicros && m_clock.monotonicMicros() - *m_listeningStartedAtMicros < stopGuardMicros) {
        logWarning(QStringLiteral("Ignored primary stop within guard window after speech start"), sessionSpeechTag);
        co_return;
    }
    const VideoRecordingPhase recording = m_video->recordingState();
    if (recording == VideoRecordingPhase::saving) {
        if (mounted())
            showSnackMessage(QStringLiteral("正在结束录制并保存，请稍候"));
        co_return;
    }
    if (isRecordingActive(recording)) {
        if (!mounted())
            co_return;
        const auto confirmedPending = m_host.confirmStopRecording();
        const bool confirmed = co_await confirmedPending;
        // The dialog may have stayed open for a while, so both the screen and the recording state
        // are looked at again; the recording may have ended on its own before the answer came.
        if (confirmed && mounted()) {
            if (isRecordingActive(m_video->recordingState()))
                m_video->showRecordingUnsupported();
            else
                showSnackMessage(QCoreApplication::translate("TeleprompterSession", "Recording ended"));
        }
        co_return;
    }
    logDebug(QStringLiteral("Primary stop triggered by UI"), sessionSpeechTag);
    {
        const auto pending = requestStopRecognition(QStringLiteral("primary_stop"), true);
        co_await pending;
    }
}

// Gives an empty optional when the stop succeeded, or the error text when it failed and the
// recogniser was reset. The follow state and the screen lock are put back in either case.
QFuture<std::optional<QString>> TeleprompterSession::requestStopRecognition(QString reason, bool keepHighlight)
{
    auto self = shared_from_this();
    logDebug(QStringLiteral("Request stopRecognition, reason=") + reason, sessionSpeechTag);
    std::optional<QString> text;
    // A coroutine may not co_await inside a catch handler, so the exception is kept here and
    // rethrown once the clean-up below has run.
    std::exception_ptr failure;
    try {
        const auto textPending = stopRecognitionWithTimeout(m_speech);
        text = co_await textPending;
        if (text)
            logWarning(QStringLiteral("Stop recognition timeout/failed: ") + *text, sessionSpeechTag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (keepHighlight)
        m_follow->stopListeningKeepHighlight();
    else
        m_follow->resetFollowPosition();
    {
        const auto pending = setKeepScreenAwake(false);
        co_await pending;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return text;
}

// Turns a timeout or an error of the stop into text instead of throwing it. The stop and the
// recovery each have their own stopLimitMs, so together they can take about twice that limit.
QFuture<std::optional<QString>> TeleprompterSession::stopRecognitionWithTimeout(std::shared_ptr<SpeechProvider> speech)
{
    auto self = shared_from_this();
    QString failureText;
    try {
        {
            const auto pending = withTimeout(stopSpeechSessionForStop(speech), stopLimitMs, m_timers);
            co_await pending;
        }
        co_return std::nullopt;
    } catch (...) {
        failureText = errorText(std::current_exception());
    }
    {
        // Placed after the handler because it has to be awaited. The text was saved first, so the
        // caller is told why the stop failed, not how the recovery went.
        const auto pending = forceResetSpeechSession(speech);
        co_await pending;
    }
    co_return failureText;
}

QFuture<void> TeleprompterSession::forceResetSpeechSession(std::shared_ptr<SpeechProvider> speech)
{
    auto self = shared_from_this();
    // The recovery is bounded too: a recogniser that hangs in its stop may hang in its recovery.
    const auto recovered = ignoringErrors(withTimeout(speech->recoverRecognizer(), stopLimitMs, m_timers));
    co_await recovered;
    // Reached even when the recovery failed or timed out, since its errors are ignored above; the
    // session is therefore reset either way.
    speech->resetSession();
}

QFuture<void> TeleprompterSession::stopSpeechSessionForStop(std::shared_ptr<SpeechProvider> speech)
{
    // The steps of the provider's stop, but a failure is passed on (the caller recovers) and a
    // newer start is not reset.
    const std::optional<QFuture<void>> running = speech->beginStopGeneration();
    // Read after beginStopGeneration, so it is this stop's own number. If the provider shows
    // another one later, something newer has begun and the reset is left out.
    const int generation = speech->generation();
    try {
        const auto settledPending = speech->awaitStartOrRecover(running);
        const bool settled = co_await settledPending;
        // When the pending start did not settle, no stop is queued on the recogniser and only the
        // session reset below remains.
        if (settled) {
            const auto recognizerPending = speech->acquireRecognizer();
            const std::shared_ptr<SpeechRecognizer> recognizer = co_await recognizerPending;
            {
                const auto pending = recognizer->enqueueStop();
                co_await pending;
            }
        }
    } catch (...) {
        if (speech->generation() == generation)
            speech->resetSession();
        throw;
    }
    if (speech->generation() == generation)
        speech->resetSession();
}
