/*
 * Ends a prompting session by one of two ways, a requested exit or the disposal of its page. The
 * exit cancels a running start, moves the session's results into a record, closes the route and
 * then lets the release run on, with its future handed to the follow controller. The disposal does
 * without the record and works on the session's state directly. Both share the video disposal
 * flag, and taking the analytics out of the state keeps the two from reporting the same end.
 */
#include "teleprompter/session/PromptingSessionExit.h"

#include "core/AsyncSupport.h"
#include "core/BackgroundTask.h"
#include "core/FreedMemoryRelease.h"
#include "core/Log.h"
#include "core/PendingDisposals.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/BoundedSpeechStop.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterOnScreenClaim.h"
#include "teleprompter/session/PrompterOutputLink.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionLog.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

// What the exit moves out of the session so its end is reported once.
struct PromptingSessionExit::ExitRecord {
    std::shared_ptr<PrompterVideoRecording> video;
    std::shared_ptr<SpeechProvider> speech;
    std::shared_ptr<VoiceFollowController> follow;
    std::shared_ptr<PrompterSessionAnalyticsService> analyticsService;
    VideoRecordingPhase recordingState = VideoRecordingPhase::idle;
    std::optional<PrompterSessionAnalytics> analytics;
    PromptingSessionCounters counters;
    // The session's epoch when the exit captured it; releaseSessionResources compares it with the
    // follow's present one.
    qint64 sessionEpoch = 0;
};

PromptingSessionExit::PromptingSessionExit(Parts parts) : m_parts(std::move(parts)) {}

// Copies the shared pointers, so the release can work without reading the session's state again.
// The analytics and counters are moved out with std::exchange: endOnDispose then finds no
// analytics and sends no second report.
std::shared_ptr<PromptingSessionExit::ExitRecord> PromptingSessionExit::captureExitResources()
{
    PromptingSessionState &state = *m_parts.state;
    auto record = std::make_shared<ExitRecord>();
    record->video = m_parts.video;
    record->speech = m_parts.speech;
    record->follow = m_parts.follow;
    record->analyticsService = m_parts.analytics;
    record->recordingState = m_parts.video->recordingState();
    record->analytics = std::exchange(state.sessionAnalytics(), std::nullopt);
    record->counters = std::exchange(state.sessionCounters(), PromptingSessionCounters{});
    record->sessionEpoch = state.sessionEpochCopy();
    return record;
}

QFuture<void> PromptingSessionExit::exitPrompterSession()
{
    // The local copy lives in the coroutine's frame and keeps this object alive across each
    // co_await.
    auto self = shared_from_this();
    const std::shared_ptr<PromptingSessionState> state = m_parts.state;
    if (state->isExitStarted())
        co_return;
    // Marked before the first co_await, so a second Esc during the wait for the start to cancel
    // returns at once.
    state->markExitStarted();
    m_parts.output->detach();
    // A session that is no longer current still closes its page and withdraws its claim, but
    // releases nothing, since the shared resources may belong to a newer one. Epoch 0 means that
    // no session was taken yet, which is no reason for a warning.
    if (!state->sessionCurrent()) {
        if (state->sessionEpochCopy() != 0)
            logWarning(QStringLiteral("Exit skipped: session epoch %1 is stale").arg(state->sessionEpochCopy()),
                       sessionSettingsTag);
        if (state->mounted())
            state->host().closeRoute();
        m_parts.onScreen->withdraw();
        co_return;
    }
    // The start is cancelled before the capture, so the recording phase read there is the one left
    // after the cancelling. A timeout or failure is only logged, and the exit goes on.
    if (m_parts.startCoordinator->phase() != PrompterStartPhase::idle) {
        try {
            {
                const auto pending = withTimeout(m_parts.startCoordinator->cancelStartSequence(),
                                                 BoundedSpeechStop::limitMs, *m_parts.timers);
                co_await pending;
            }
        } catch (...) {
            logWarning(QStringLiteral("Exit cancel start coordinator failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    }
    auto record = captureExitResources();
    QList<QFuture<void>> releases;
    // Paused and saving count as well as recording; in the idle and preparing phases there is no
    // stop to run, only the disposal further down.
    if (record->recordingState == VideoRecordingPhase::recording ||
        record->recordingState == VideoRecordingPhase::paused || record->recordingState == VideoRecordingPhase::saving)
        releases << runVideoStopForExit(record);
    // Asked again because the screen may have gone during the wait above.
    if (state->mounted())
        state->host().closeRoute();
    m_parts.onScreen->withdraw();
    releases << releaseSessionResources(record);
    // The list is passed as a parameter because a coroutine copies its parameters into its frame;
    // a capture would be lost with the temporary lambda. Errors are ignored one by one, so a
    // failed release does not cut short the wait for the next.
    QFuture<void> all = [](QList<QFuture<void>> futures) -> QFuture<void> {
        for (QFuture<void> future : futures) {
            const auto pending = ignoringErrors(future);
            co_await pending;
        }
    }(releases);
    // The id ties the callback to its own future: if release 1 ended after release 2 was stored,
    // clearPendingExitFuture(1) would see 2 and leave the newer future in place.
    const int id = ++m_pendingExitId;
    m_pendingExit = all;
    whenFinished(all, [weak = weak_from_this(), id](QFuture<void>) {
        if (auto exit = weak.lock())
            exit->clearPendingExitFuture(id);
        // What the prompter held (the script's layouts, the actor, the compiled script) is freed
        // by now: the memory goes back to the system, off this thread.
        runInBackground(releaseFreedMemory);
    });
    record->follow->chainTeardown(all);
}

void PromptingSessionExit::clearPendingExitFuture(int id)
{
    if (m_pendingExitId == id)
        m_pendingExit.reset();
}

QFuture<void> PromptingSessionExit::runVideoStopForExit(std::shared_ptr<ExitRecord> record)
{
    if (!m_videoStopOnce) {
        auto self = shared_from_this();
        QFuture<void> stop = record->video->stopVideoForExit();
        m_videoStopOnce = stop;
        whenFinished(stop, [self](QFuture<void>) { self->m_videoStopOnce.reset(); });
    }
    return *m_videoStopOnce;
}

// The flag is set before the call and not reset, so the exit and the disposal together dispose the
// video at most once. The later caller gets a finished future and does not wait for the first
// one's disposal.
QFuture<void> PromptingSessionExit::disposeVideoSessionOnce(std::shared_ptr<PrompterVideoRecording> video)
{
    if (m_videoDisposeOnce)
        return ::readyFuture();
    m_videoDisposeOnce = true;
    return video->disposeVideoSession();
}

// Releases in a fixed order: video, speech, keep-awake, analytics. Each step has its own try
// block, so a timeout or an error is logged and the next step still runs.
QFuture<void> PromptingSessionExit::releaseSessionResources(std::shared_ptr<ExitRecord> record)
{
    auto self = shared_from_this();
    // Evaluated anew before each shared resource, because a wait in between gives a new session
    // time to start. With 7 in the record, a follow still at 7 lets the step run; any other number
    // skips it.
    auto current = [record] { return record->sessionEpoch == record->follow->sessionEpoch(); };
    const QString staleWarning = QStringLiteral("Exit cleanup skipped: session epoch changed (new session active)");

    if (current()) {
        try {
            {
                const auto pending =
                    withTimeout(disposeVideoSessionOnce(record->video), videoDisposeLimitMs, *m_parts.timers);
                co_await pending;
            }
        } catch (const TimeoutError &) {
            logWarning(QStringLiteral("Exit dispose video session timed out, continuing"), sessionSettingsTag);
        } catch (...) {
            logWarning(QStringLiteral("Exit dispose video session failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    } else {
        logWarning(staleWarning, sessionSettingsTag);
    }
    // Overlay and picture-in-picture clean-up: nothing to clean on this platform.
    if (current()) {
        try {
            // A failed stop comes back as text, not as an exception, so the follow is still reset
            // and its script released after the warning. An exception skips both.
            const auto textPending = m_parts.speechStop->stop(record->speech);
            const std::optional<QString> text = co_await textPending;
            if (text)
                logWarning(QStringLiteral("Exit stopRecognition failed: ") + *text, sessionSpeechTag);
            record->follow->resetFollowPosition();
            record->follow->releaseLoadedScript();
        } catch (...) {
            logWarning(QStringLiteral("Exit speech cleanup failed: ") + errorText(std::current_exception()),
                       sessionSpeechTag);
        }
    } else {
        logWarning(staleWarning, sessionSettingsTag);
    }
    if (current()) {
        try {
            const auto released = releaseKeepAwake();
            co_await released;
        } catch (...) {
            logWarning(QStringLiteral("Exit keep-awake release failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    } else {
        logWarning(staleWarning, sessionSettingsTag);
    }
    // No epoch test here: the record owns these values, so a newer session cannot be affected.
    // They are absent if the session ended before its analytics began.
    if (record->analytics) {
        try {
            const auto ending = record->analyticsService->trackSessionEndOnExit(*record->analytics, record->counters);
            const auto pending = withTimeout(ending, sessionEndLimitMs, *m_parts.timers);
            co_await pending;
        } catch (const TimeoutError &) {
            logWarning(QStringLiteral("Exit end session timed out, continuing"), sessionSettingsTag);
        } catch (...) {
            logWarning(QStringLiteral("Exit end session failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    }
}

// The analytics end is independent of the epoch and nobody waits for it; a failure is only logged.
// The release runs only while the session is current, and the follow's teardown chain takes its
// future.
void PromptingSessionExit::endOnDispose()
{
    PromptingSessionState &state = *m_parts.state;
    if (state.sessionAnalytics() && m_parts.analytics)
        whenFinished(m_parts.analytics->trackSessionEnd(state, QStringLiteral("dispose")), [](QFuture<void> ended) {
            if (auto failure = futureFailure(ended))
                logWarning(QStringLiteral("Dispose session analytics failed: ") + errorText(failure),
                           sessionSettingsTag);
        });
    if (state.sessionCurrent()) {
        const QFuture<void> released = releaseOnDispose();
        m_parts.follow->chainTeardown(released);
        // The release reads services of the container: whoever ends the container waits for it.
        if (state.containerAlive())
            m_parts.pendingDisposals->add(released);
    } else {
        logWarning(QStringLiteral("dispose skipped shared resource release: session epoch %1 is stale or unstarted")
                       .arg(state.sessionEpochCopy()),
                   sessionSettingsTag);
    }
}

// The keep-awake release, bounded by the handle.
QFuture<void> PromptingSessionExit::releaseKeepAwake()
{
    auto self = shared_from_this();
    const auto released = m_parts.keepAwake->releaseKeepAwakeOnce();
    co_await released;
}

// Each step catches its own errors, so a failed speech stop still lets the video and keep-awake
// go. The epoch was tested by endOnDispose before the call and is not compared again between
// steps.
QFuture<void> PromptingSessionExit::releaseOnDispose()
{
    auto self = shared_from_this();
    try {
        {
            const auto pending = m_parts.speechStop->stop(m_parts.speech);
            co_await pending;
        }
    } catch (...) {
        logWarning(QStringLiteral("Dispose stop recognition failed: ") + errorText(std::current_exception()),
                   sessionSpeechTag);
    }
    try {
        {
            const auto pending = disposeVideoSessionOnce(m_parts.video);
            co_await pending;
        }
    } catch (...) {
        logWarning(QStringLiteral("Dispose video session failed: ") + errorText(std::current_exception()),
                   sessionSettingsTag);
    }
    try {
        const auto released = releaseKeepAwake();
        co_await released;
    } catch (...) {
        logWarning(QStringLiteral("Dispose wakelock failed: ") + errorText(std::current_exception()),
                   sessionSettingsTag);
    }
}
