// The recogniser's warm-up: once per session, shortly after the script is prepared when the
// microphone is already allowed, else as the first step of a start.
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/EngineMessengerProvider.h"
#include "core/Log.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/session/PromptingSessionLog.h"

void TeleprompterSession::schedulePrewarmAfterPrepare()
{
    m_prewarmTimer = m_timers.singleShot(prewarmDelayMs, [this] {
        // The screen may have closed during the delay. The returned future can be dropped because
        // prewarmRecognizerFromScreen logs its failures instead of passing them on.
        if (mounted())
            prewarmRecognizerFromScreen();
    });
}

QFuture<void> TeleprompterSession::prewarmRecognizerOnce()
{
    // Callers that arrive during or after a warm-up share its future, so a start pressed while the
    // scheduled warm-up runs waits for that one and does not begin a second.
    if (m_prewarmFuture)
        return *m_prewarmFuture;
    QFuture<void> prewarm = prewarmBody();
    if (!futureFailure(prewarm)) // a failure that came at once leaves the next caller to try afresh
        m_prewarmFuture = prewarm;
    return prewarm;
}

QFuture<void> TeleprompterSession::prewarmBody()
{
    auto self = shared_from_this();
    try {
        const auto pending = m_speech->prewarmRecognizer();
        co_await pending;
        m_prewarmDone = true;
    } catch (...) {
        // Clears the shared future so that a later call can try again. For a failure that comes at
        // once this runs before prewarmRecognizerOnce stores the future, which is why that method
        // checks for failure before storing.
        m_prewarmFuture.reset();
        throw;
    }
}

QFuture<void> TeleprompterSession::prewarmRecognizerFromScreen()
{
    auto self = shared_from_this();
    if (m_prewarmDone || !mounted() || m_exitStarted)
        co_return;
    try {
        const MicrophonePermission quietClient(m_container->read(engineMessengerProvider));
        const auto authorizedPending = quietClient.isMicrophoneAuthorizedQuietly();
        const bool authorized = co_await authorizedPending;
        // The screen may have closed or begun its exit while the permission was being looked up,
        // so both are checked again.
        if (!authorized || !mounted() || m_exitStarted)
            co_return;
        {
            const auto pending = prewarmRecognizerOnce();
            co_await pending;
        }
        logDebug(QStringLiteral("Sherpa recognizer prewarmed"), sessionSpeechTag);
    } catch (...) {
        // A failure here is only logged, because nobody is waiting for this early warm-up. In
        // prewarmThenStartListening the same failure reaches the caller and listening does not
        // start.
        logWarning(QStringLiteral("Sherpa recognizer prewarm failed: ") + errorText(std::current_exception()),
                   sessionSpeechTag);
    }
}

QFuture<void> TeleprompterSession::prewarmThenStartListening()
{
    auto self = shared_from_this();
    {
        const auto pending = prewarmRecognizerOnce();
        co_await pending;
    }
    // The warm-up can outlast the screen; listening must not begin once it is gone.
    if (mounted()) {
        const auto pending = m_speech->startOnCurrentRecognizer();
        co_await pending;
    }
}
