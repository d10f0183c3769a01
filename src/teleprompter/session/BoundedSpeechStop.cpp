/*
 * Runs the speech stop under a time limit and falls back to recovering the recogniser. A failure
 * or timeout in the first phase becomes the returned text, after the second phase has reset the
 * session. Each phase has its own 3 s limit, so timing out in both takes about 6 s.
 */
#include "teleprompter/session/BoundedSpeechStop.h"

#include "core/AsyncSupport.h"
#include "speech/session/SpeechProvider.h"
#include "speech/session/SpeechRecognizer.h"

BoundedSpeechStop::BoundedSpeechStop(std::shared_ptr<TimerScheduler> timers) : m_timers(std::move(timers)) {}

QFuture<std::optional<QString>> BoundedSpeechStop::stop(std::shared_ptr<SpeechProvider> speech)
{
    // Holds the object across the suspensions, as m_timers is still needed for the recovery.
    auto self = shared_from_this();
    QString failureText;
    try {
        {
            const auto pending = withTimeout(stopSpeechSession(speech), limitMs, *m_timers);
            co_await pending;
        }
        co_return std::nullopt;
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so only the text is kept here and the
        // recovery runs after the block.
        failureText = errorText(std::current_exception());
    }
    {
        const auto pending = forceReset(speech);
        co_await pending;
    }
    co_return failureText;
}

QFuture<void> BoundedSpeechStop::forceReset(std::shared_ptr<SpeechProvider> speech)
{
    auto self = shared_from_this();
    // The recovery is bounded too: a recogniser that hangs in its stop may hang in its recovery.
    const auto recovered = ignoringErrors(withTimeout(speech->recoverRecognizer(), limitMs, *m_timers));
    co_await recovered;
    speech->resetSession();
}

QFuture<void> BoundedSpeechStop::stopSpeechSession(std::shared_ptr<SpeechProvider> speech)
{
    // The steps of the provider's stop, but a failure is passed on (the caller recovers) and a
    // newer start is not reset.
    const std::optional<QFuture<void>> running = speech->beginStopGeneration();
    // Read after the stop has begun its own generation; a different value later means that
    // something newer took over and its session must be left alone.
    const int generation = speech->generation();
    try {
        const auto settledPending = speech->awaitStartOrRecover(running);
        const bool settled = co_await settledPending;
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
        // Passed on so that stop() goes on to forceReset.
        throw;
    }
    if (speech->generation() == generation)
        speech->resetSession();
}
