// The background policy: hidden, paused or quitting stops a start, a recording and listening;
// back in front, keep-awake follows listening and the chrome shows.
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "settings/SettingsStore.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/session/PromptingSessionLog.h"

// Turns the app's lifecycle changes into a stop or a return of the session's activity. Paused,
// hidden and detached share one guarded stop, which cancels a pending start, ends the recording,
// then ends listening. Coming back sets keep-awake from the recognition state and shows the chrome
// unless listening goes on. Inactive is recorded and passed to analytics but stops nothing. The
// stop awaits its steps in turn, and each coroutine holds the session alive until it ends.
void TeleprompterSession::onAppLifecycleChanged(AppLifecycleState state)
{
    m_lifecycle = state;
    if (m_analyticsService)
        m_analyticsService->updateSessionForegroundState(*this, state);
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
        handleAppBackground();
        break;
    case AppLifecycleState::resumed:
        handleAppResumed();
        break;
    case AppLifecycleState::inactive:
        break;
    }
}

void TeleprompterSession::handleAppResumed()
{
    // Listening that is still going on keeps its hidden chrome; the setting is just applied again.
    if (recognitionState() == SpeechRecognitionState::listening) {
        setKeepScreenAwake(settings().keepScreenOnWhileListening);
        return;
    }
    setKeepScreenAwake(false);
    m_container->read(prompterChromeControllerProvider)->showPrompterChrome();
}

QFuture<void> TeleprompterSession::handleAppBackground()
{
    auto self = shared_from_this();
    // Hidden followed by paused would enter twice; the second call returns while the first still
    // runs.
    if (m_backgroundStopRunning)
        co_return;
    m_backgroundStopRunning = true;
    // The failure is kept and rethrown at the end, so the running flag is cleared first and a
    // later background stop can enter.
    std::exception_ptr failure;
    try {
        // Comes first, so that a start still under way is ended before recording and listening are
        // examined.
        if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
            const auto pending = m_startCoordinator->cancelStartSequence();
            co_await pending;
        }
        if (isRecordingActive(m_video->recordingState())) {
            // Stop and disposal have their own handlers: a failed stop still lets the clock reset,
            // the disposal and the listening stop go ahead.
            try {
                {
                    const auto pending = m_video->stopVideoRecording();
                    co_await pending;
                }
            } catch (...) {
                logWarning(QStringLiteral("Background stop video failed: ") + errorText(std::current_exception()),
                           sessionSettingsTag);
            }
            m_video->resetRecordingClock();
            try {
                {
                    const auto pending = m_video->disposeVideoSession();
                    co_await pending;
                }
            } catch (...) {
                logWarning(QStringLiteral("Background dispose video session failed: ") +
                               errorText(std::current_exception()),
                           sessionSettingsTag);
            }
        }
        {
            const auto pending = stopListeningInBackground();
            co_await pending;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_backgroundStopRunning = false;
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> TeleprompterSession::stopListeningInBackground()
{
    auto self = shared_from_this();
    if (recognitionState() != SpeechRecognitionState::listening)
        co_return;
    {
        const auto pending = m_speech->stopRecognitionForBackground();
        co_await pending;
    }
    {
        const auto pending = setKeepScreenAwake(false);
        co_await pending;
    }
}
