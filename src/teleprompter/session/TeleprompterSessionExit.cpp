// The session's end: the exit (Esc, Exit, back), which closes the page at once and releases the
// video, speech, keep-awake and analytics in the background, each bounded in time and skipped
// once a newer session took over; and the disposal when the page goes away.
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "core/PendingDisposals.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"
#include "teleprompter/session/PromptingSessionLog.h"

// What the exit moves out of the session so its end is reported once.
struct TeleprompterSession::ExitRecord {
    // Shared pointers keep these parts alive for a release that may outlast the page.
    std::shared_ptr<PrompterVideoRecording> video;
    std::shared_ptr<SpeechProvider> speech;
    std::shared_ptr<VoiceFollowController> follow;
    std::shared_ptr<PrompterSessionAnalyticsService> analyticsService;
    VideoRecordingPhase recordingState = VideoRecordingPhase::idle;
    // Moved, not copied: the session's own value becomes empty, so the later disposal finds
    // nothing to report again.
    std::optional<PrompterSessionAnalytics> analytics;
    PromptingSessionCounters counters;
    // Compared with the follow controller's epoch to tell whether a newer session has taken over.
    qint64 sessionEpoch = 0;
};

void TeleprompterSession::detachPrompterOutput()
{
    // Subscriptions go first, so no further change is pushed to an output that is closing.
    m_outputSubscriptions.clear();
    // Taking the pointer out makes a second call return early, as when disposal follows an exit.
    auto output = std::exchange(m_output, nullptr);
    if (!output)
        return;
    // The close is not awaited; its failure can just be logged, and the output is disposed of
    // straight after the call.
    whenFinished(output->closePrompterOutput(), [](QFuture<void> closed) {
        if (auto failure = futureFailure(closed))
            logWarning(QStringLiteral("Close prompter output failed: ") + errorText(failure), sessionSettingsTag);
    });
    output->dispose();
}

// Collects what the background release needs. The parts are shared with the session, while
// analytics and counters are moved out and leave the session with empty ones.
std::shared_ptr<TeleprompterSession::ExitRecord> TeleprompterSession::captureExitResources()
{
    auto record = std::make_shared<ExitRecord>();
    record->video = m_video;
    record->speech = m_speech;
    record->follow = m_follow;
    record->analyticsService = m_analyticsService;
    record->recordingState = m_video->recordingState();
    record->analytics = std::exchange(m_analytics, std::nullopt);
    record->counters = std::exchange(m_counters, PromptingSessionCounters{});
    record->sessionEpoch = m_sessionEpochCopy;
    return record;
}

// Ends the session in a fixed order: detach the output, cancel a pending start, capture the
// record, begin the video stop, close the page, then release the rest. The page waits for the
// start's cancellation at most, not for the releases, whose combined future is kept as the pending
// exit.
QFuture<void> TeleprompterSession::exitPrompterSession()
{
    auto self = shared_from_this();
    // Esc and a close button may both ask for the exit; the second request finishes at once.
    if (m_exitStarted)
        co_return;
    m_exitStarted = true;
    detachPrompterOutput();
    // A stale session still closes its own page but leaves the shared video, speech and keep-awake
    // to the session that holds them now. Its analytics are not captured here, so they stay for
    // the disposal to report.
    if (!sessionCurrent()) {
        // An epoch of 0 means the session never started, which is no reason for a warning.
        if (m_sessionEpochCopy != 0)
            logWarning(QStringLiteral("Exit skipped: session epoch %1 is stale").arg(m_sessionEpochCopy),
                       sessionSettingsTag);
        if (mounted())
            m_host.closeRoute();
        withdrawOnScreenOwner();
        co_return;
    }
    // The wait is limited so that a cancellation that hangs cannot keep the page open. A timeout
    // or failure is logged and the exit goes on.
    if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
        try {
            {
                const auto pending = withTimeout(m_startCoordinator->cancelStartSequence(), stopLimitMs, m_timers);
                co_await pending;
            }
        } catch (...) {
            logWarning(QStringLiteral("Exit cancel start coordinator failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    }
    // Captured after the cancellation, so the recording state and counters include whatever the
    // cancelled start changed.
    auto record = captureExitResources();
    QList<QFuture<void>> releases;
    // Saving counts as well as recording and paused, so the pending exit also covers a file still
    // being written.
    if (record->recordingState == VideoRecordingPhase::recording ||
        record->recordingState == VideoRecordingPhase::paused || record->recordingState == VideoRecordingPhase::saving)
        releases << runVideoStopForExit(record);
    if (mounted())
        m_host.closeRoute();
    withdrawOnScreenOwner();
    releases << releaseSessionResources(record);
    // The releases are already under way; this just waits for them one after another. Errors are
    // swallowed for each future, so one failure does not end the wait for the others. The list is
    // a parameter because the coroutine keeps its own copy, whereas captures would die with the
    // temporary lambda.
    QFuture<void> all = [](QList<QFuture<void>> futures) -> QFuture<void> {
        for (QFuture<void> future : futures) {
            const auto pending = ignoringErrors(future);
            co_await pending;
        }
    }(releases);
    // The number ties the callback to this exit: if 1 finishes after 2 was stored, the ids differ
    // and the newer future stays.
    const int id = ++m_pendingExitId;
    m_pendingExit = all;
    whenFinished(all, [weak = weak_from_this(), id](QFuture<void>) {
        if (auto session = weak.lock())
            session->clearPendingExitFuture(id);
    });
    record->follow->chainTeardown(all);
}

void TeleprompterSession::clearPendingExitFuture(int id)
{
    if (m_pendingExitId == id)
        m_pendingExit.reset();
}

QFuture<void> TeleprompterSession::runVideoStopForExit(std::shared_ptr<ExitRecord> record)
{
    if (!m_videoStopOnce) {
        auto self = shared_from_this();
        QFuture<void> stop = record->video->stopVideoForExit();
        m_videoStopOnce = stop;
        whenFinished(stop, [self](QFuture<void>) { self->m_videoStopOnce.reset(); });
    }
    return *m_videoStopOnce;
}

// Exit and disposal can both get here. The flag is set before the call, so the video session is
// disposed of once even while the first disposal is still running; the second caller gets a
// finished future. A failed disposal is not repeated.
QFuture<void> TeleprompterSession::disposeVideoSessionOnce(std::shared_ptr<PrompterVideoRecording> video)
{
    if (m_videoDisposeOnce)
        return ::readyFuture();
    m_videoDisposeOnce = true;
    return video->disposeVideoSession();
}

// Releases video, speech and keep-awake in turn, then reports the end of the session. Each step
// catches its own errors, so a timeout or failure in one does not hold back the next.
QFuture<void> TeleprompterSession::releaseSessionResources(std::shared_ptr<ExitRecord> record)
{
    auto self = shared_from_this();
    // Asked again before each shared step, because a new session may start during any wait. With a
    // recorded epoch of 4, a controller that has moved on to 5 makes the remaining shared steps
    // log a warning and skip.
    auto current = [record] { return record->sessionEpoch == record->follow->sessionEpoch(); };
    const QString staleWarning = QStringLiteral("Exit cleanup skipped: session epoch changed (new session active)");

    if (current()) {
        try {
            {
                const auto pending = withTimeout(disposeVideoSessionOnce(record->video), videoDisposeLimitMs, m_timers);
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
            const auto textPending = stopRecognitionWithTimeout(record->speech);
            const std::optional<QString> text = co_await textPending;
            // The stop can report a failure as returned text as well as by throwing. Returned text
            // is logged and the follow position is still reset; an exception skips the reset.
            if (text)
                logWarning(QStringLiteral("Exit stopRecognition failed: ") + *text, sessionSpeechTag);
            record->follow->resetFollowPosition();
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
    // No epoch check here: the record belongs to this session alone, so its end is reported even
    // when a newer session is active.
    if (record->analytics) {
        try {
            const auto ending = record->analyticsService->trackSessionEndOnExit(*record->analytics, record->counters);
            const auto pending = withTimeout(ending, sessionEndLimitMs, m_timers);
            co_await pending;
        } catch (const TimeoutError &) {
            logWarning(QStringLiteral("Exit end session timed out, continuing"), sessionSettingsTag);
        } catch (...) {
            logWarning(QStringLiteral("Exit end session failed: ") + errorText(std::current_exception()),
                       sessionSettingsTag);
        }
    }
}

// Cuts the session off from what it watches, then releases the shared resources if they are still
// its own. It works with or without an earlier exit, since the output, analytics and video
// disposal are each guarded against a second round.
void TeleprompterSession::dispose()
{
    if (m_disposed)
        return;
    if (m_speech) {
        // The listeners are registered under this raw pointer, so they must be gone before the
        // session is.
        m_speech->removeObservationListener(this);
        m_speech->removeSpeechActivityListener(this);
    }
    m_subscriptions.clear();
    detachPrompterOutput();
    // The container may have gone first (a session kept by a pending exit); nothing of it is left to tidy.
    ProviderContainer *container = m_container.get();
    if (m_ownerToken && container) {
        auto token = m_ownerToken;
        auto frames = container->read(frameSchedulerProvider);
        // The claim is withdrawn after the next frame, not during this call. The callback holds
        // the token itself instead of the session and looks the container up again, since that may
        // end before the frame comes.
        frames->addPostFrameCallback([token, handle = m_container](qint64) {
            if (ProviderContainer *still = handle.get())
                withdrawPrompterOnScreenOwner(*still, token.get());
        });
        // Asks for a frame, as otherwise none might be due and the callback would wait.
        frames->scheduleFrame();
    }
    m_disposed = true;
    m_startCoordinator->dispose();
    if (m_analytics && m_analyticsService)
        whenFinished(m_analyticsService->trackSessionEnd(*this, QStringLiteral("dispose")), [](QFuture<void> ended) {
            if (auto failure = futureFailure(ended))
                logWarning(QStringLiteral("Dispose session analytics failed: ") + errorText(failure),
                           sessionSettingsTag);
        });
    // A stale or unstarted session must not stop recognition or release resources that another
    // session may be using.
    if (sessionCurrent()) {
        const QFuture<void> released = releaseOnDispose();
        m_follow->chainTeardown(released);
        // The release reads services of the container: whoever ends the container waits for it.
        if (container)
            container->read(pendingDisposalsProvider)->add(released);
    } else {
        logWarning(QStringLiteral("dispose skipped shared resource release: session epoch %1 is stale or unstarted")
                       .arg(m_sessionEpochCopy),
                   sessionSettingsTag);
    }
    m_latestObservation.reset();
    onLatestObservationChanged = nullptr;
    m_lifetime.reset();
    if (m_warmUp)
        m_warmUp->cancel();
}

// The keep-awake release, bounded by the handle.
QFuture<void> TeleprompterSession::releaseKeepAwake()
{
    // The handle is a member, so the session has to live until the release has finished.
    auto self = shared_from_this();
    const auto released = m_keepAwake.releaseKeepAwakeOnce();
    co_await released;
}

// Stops recognition, disposes of the video session and releases keep-awake, each in its own
// handler so that one failure still lets the rest run. Holding the session alive matters here, as
// its owner may drop it right after the disposal.
QFuture<void> TeleprompterSession::releaseOnDispose()
{
    auto self = shared_from_this();
    try {
        {
            const auto pending = stopRecognitionWithTimeout(m_speech);
            co_await pending;
        }
    } catch (...) {
        logWarning(QStringLiteral("Dispose stop recognition failed: ") + errorText(std::current_exception()),
                   sessionSpeechTag);
    }
    try {
        {
            const auto pending = disposeVideoSessionOnce(m_video);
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
