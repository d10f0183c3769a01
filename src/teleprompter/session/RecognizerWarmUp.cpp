/*
 * Warms the recogniser along two paths that meet in warmUpOnce(): a delayed quiet one that gives
 * up without a sound, and a start that awaits the same future and sees its failure. m_pending is
 * the shared state that joins them, and m_done turns true only after a success.
 */
#include "teleprompter/session/RecognizerWarmUp.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/session/PromptingSessionLog.h"

std::shared_ptr<RecognizerWarmUp> RecognizerWarmUp::create(std::shared_ptr<SpeechProvider> speech,
                                                           BinaryMessenger *messenger, Session session)
{
    return std::shared_ptr<RecognizerWarmUp>(new RecognizerWarmUp(std::move(speech), messenger, std::move(session)));
}

RecognizerWarmUp::RecognizerWarmUp(std::shared_ptr<SpeechProvider> speech, BinaryMessenger *messenger, Session session)
    : m_speech(std::move(speech)), m_messenger(messenger), m_session(std::move(session))
{
}

void RecognizerWarmUp::scheduleAfterPrepare(TimerScheduler &timers)
{
    std::weak_ptr<RecognizerWarmUp> weak = weak_from_this();
    // The timer holds only a weak pointer, so a scheduled warm-up does not keep this object alive.
    m_timer = timers.singleShot(delayMs, [weak] {
        if (auto self = weak.lock(); self && self->m_session.mounted())
            self->warmUpQuietly();
    });
}

QFuture<void> RecognizerWarmUp::warmUpOnce()
{
    if (m_pending)
        return *m_pending;
    QFuture<void> warmUp = warmUpBody();
    if (!futureFailure(warmUp)) // a failure that came at once leaves the next caller to try afresh
        m_pending = warmUp;
    return warmUp;
}

QFuture<void> RecognizerWarmUp::warmUpBody()
{
    // Held in the coroutine's frame, so the members used after the await still exist if the last
    // owner lets go meanwhile.
    auto self = shared_from_this();
    try {
        const auto pending = m_speech->prewarmRecognizer();
        co_await pending;
        m_done = true;
    } catch (...) {
        // Covers a failure that comes after warmUpOnce() has stored the future; without it later
        // callers would get the same failed one.
        m_pending.reset();
        throw;
    }
}

QFuture<void> RecognizerWarmUp::warmUpQuietly()
{
    auto self = shared_from_this();
    if (m_done || !mayRun())
        co_return;
    try {
        const MicrophonePermission quietClient(m_messenger);
        const auto authorizedPending = quietClient.isMicrophoneAuthorizedQuietly();
        const bool authorized = co_await authorizedPending;
        // Asked again because the session may have left the screen or begun its exit during the
        // permission query.
        if (!authorized || !mayRun())
            co_return;
        {
            const auto pending = warmUpOnce();
            co_await pending;
        }
        logDebug(QStringLiteral("Sherpa recognizer prewarmed"), sessionSpeechTag);
    } catch (...) {
        logWarning(QStringLiteral("Sherpa recognizer prewarm failed: ") + errorText(std::current_exception()),
                   sessionSpeechTag);
    }
}

QFuture<void> RecognizerWarmUp::warmUpThenStartListening()
{
    auto self = shared_from_this();
    {
        const auto pending = warmUpOnce();
        co_await pending;
    }
    // The warm-up may outlast the screen; listening must not begin for a session that has gone. A
    // failed warm-up throws above and never gets here.
    if (m_session.mounted()) {
        const auto pending = m_speech->startOnCurrentRecognizer();
        co_await pending;
    }
}
