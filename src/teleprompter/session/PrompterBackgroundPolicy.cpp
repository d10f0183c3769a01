/*
 * Turns app lifecycle changes into session work. onAppLifecycleChanged() stores the new state,
 * tells analytics, and then starts the background stop or restores the foreground. The stop is a
 * coroutine with a fixed order: a start under way, then an active recording, then listening. A
 * flag shared by its runs keeps a second stop from overlapping the first. Between lifecycle
 * changes, the subscriptions made by listen() refresh analytics until detach() drops them.
 */
#include "teleprompter/session/PrompterBackgroundPolicy.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "recording/VideoRecordingNotifier.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionLog.h"
#include "teleprompter/session/PromptingSessionState.h"

PrompterBackgroundPolicy::PrompterBackgroundPolicy(Parts parts) : m_parts(std::move(parts)) {}

void PrompterBackgroundPolicy::listen(ProviderContainer &container)
{
    // The flag's value is not used; its change is only the trigger. The nullopt stands for a
    // refresh that no lifecycle change brought about.
    m_subscriptions.push_back(container.listen(prompterBusyFlagProvider, [this](const bool &, const bool &) {
        if (m_parts.analytics)
            m_parts.analytics->updateSessionForegroundState(*m_parts.state, std::nullopt);
    }));
    m_subscriptions.push_back(container.listen(
        videoRecordingProvider, [this](const VideoRecordingState &previous, const VideoRecordingState &next) {
            // Changes that leave the status as it was are filtered out, so they do not reach
            // analytics.
            if (previous.status != next.status && m_parts.analytics)
                m_parts.analytics->updateSessionForegroundState(*m_parts.state, std::nullopt);
        }));
}

void PrompterBackgroundPolicy::onAppLifecycleChanged(AppLifecycleState state)
{
    m_parts.state->setLifecycle(state);
    if (m_parts.analytics)
        m_parts.analytics->updateSessionForegroundState(*m_parts.state, state);
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
        handleAppBackground();
        break;
    case AppLifecycleState::resumed:
        handleAppResumed();
        break;
    // Only the stored state and analytics take note of inactive; a start, a recording or listening
    // goes on.
    case AppLifecycleState::inactive:
        break;
    }
}

void PrompterBackgroundPolicy::handleAppResumed()
{
    // Listening that is still on keeps its display wish from the settings, and the chrome is left
    // alone. In other states keep-awake goes off and the chrome comes back.
    if (m_parts.state->recognitionState() == SpeechRecognitionState::listening) {
        m_parts.keepAwake->setKeepScreenAwake(m_parts.state->settings().keepScreenOnWhileListening);
        return;
    }
    m_parts.keepAwake->setKeepScreenAwake(false);
    m_parts.chrome->showPrompterChrome();
}

QFuture<void> PrompterBackgroundPolicy::handleAppBackground()
{
    auto self = shared_from_this();
    if (m_backgroundStopRunning)
        co_return;
    m_backgroundStopRunning = true;
    // The exception is held until the flag is cleared. If it left the coroutine earlier, the flag
    // would stay set and later background stops would return at once.
    std::exception_ptr failure;
    try {
        if (m_parts.startCoordinator->phase() != PrompterStartPhase::idle) {
            const auto pending = m_parts.startCoordinator->cancelStartSequence();
            co_await pending;
        }
        // Read after the await above, so the decision rests on the recording's state once the
        // start has been cancelled.
        if (isRecordingActive(m_parts.video->recordingState())) {
            try {
                {
                    const auto pending = m_parts.video->stopVideoRecording();
                    co_await pending;
                }
            } catch (...) {
                // Logged and not passed on, so that a failed stop still lets the clock reset, the
                // session be disposed and listening end.
                logWarning(QStringLiteral("Background stop video failed: ") + errorText(std::current_exception()),
                           sessionSettingsTag);
            }
            m_parts.video->resetRecordingClock();
            try {
                {
                    const auto pending = m_parts.video->disposeVideoSession();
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

QFuture<void> PrompterBackgroundPolicy::stopListeningInBackground()
{
    auto self = shared_from_this();
    if (m_parts.state->recognitionState() != SpeechRecognitionState::listening)
        co_return;
    {
        // Recognition ends first; keep-awake is switched off only after that wait has succeeded.
        const auto pending = m_parts.speech->stopRecognitionForBackground();
        co_await pending;
    }
    {
        const auto pending = m_parts.keepAwake->setKeepScreenAwake(false);
        co_await pending;
    }
}
