/*
 * Stops and releases a video recording session and turns its native events into the shown state. A
 * stop asks the session for its file, tries recovery if none came, saves to the gallery and
 * reports the outcome both as state and as a VideoStopResult. These steps wait on outside work, so
 * two counters guard against late results: m_operationEpoch decides whether a stop may still write
 * state, and m_sessionGeneration whether a running stop belongs to the present session.
 * disposeVideoSession() raises the first, and the second when a timeout makes it replace the
 * session.
 */
#include "recording/VideoRecordingNotifier.h"

#include "core/EngineMessengerProvider.h"
#include "core/StateError.h"
#include "recording/RecordingProviders.h"

#include <QFileInfo>

namespace {
constexpr int waitForStopLimitMs = 3000;
constexpr int releaseSessionLimitMs = 3000;

const QString pausedAfterFailureMessage = QStringLiteral("录像片段写入失败，已保留此前片段；请点击停止保存录像。");
const QString failedUnexpectedlyMessage = QStringLiteral("录像已中止：原生录像写入失败，且没有可保存的片段。");
} // namespace

VideoRecordingState VideoRecordingNotifier::build()
{
    m_sessionFactory = ref().read(cameraRecordingSessionFactoryProvider);
    m_timers = ref().read(recordingTimerSchedulerProvider);
    m_clock = ref().read(recordingClockProvider);
    m_messenger = ref().read(engineMessengerProvider);
    // A rebuild keeps the present session and only renews the subscription.
    if (!m_session)
        m_session = m_sessionFactory();
    subscribe();
    ref().onDispose([this] { unsubscribe(); });
    return {};
}

void VideoRecordingNotifier::subscribe()
{
    // Removes the former listener first, so a repeated call does not deliver events twice.
    unsubscribe();
    std::weak_ptr<VideoRecordingNotifier> weak = weak_from_this();
    const CameraRecordingSession *source = m_session.get();
    m_subscription = m_session->addNativeEventListener([weak, source](const QString &event) {
        if (auto self = weak.lock())
            self->handleNativeRecordingEvent(source, event);
    });
}

// Must run while m_session is still the session that was subscribed to, so disposeVideoSession()
// calls it before swapping sessions.
void VideoRecordingNotifier::unsubscribe()
{
    if (m_subscription && m_session)
        m_session->removeNativeEventListener(*m_subscription);
    m_subscription.reset();
}

void VideoRecordingNotifier::writeState(const VideoRecordingState &next)
{
    if (mounted())
        setState(next);
}

void VideoRecordingNotifier::handleNativeRecordingEvent(const CameraRecordingSession *source, const QString &event)
{
    // source is compared as an address, to drop events from a session that has since been
    // replaced.
    if (!mounted() || source != m_session.get())
        return;
    const VideoRecordingState current = state();
    if (event == QLatin1String("cameraRecordingPausedAfterFailure")) {
        // Only a running recording can become paused; a late event must not overwrite saving or a
        // final state.
        if (current.status == VideoRecordingStatus::recording)
            writeState(
                copyRecordingState(current, VideoRecordingStatus::paused, {.message = pausedAfterFailureMessage}));
    } else if (event == QLatin1String("cameraRecordingFailedUnexpectedly")) {
        if (isVideoRecordingActive(current.status))
            writeState(copyRecordingState(current, VideoRecordingStatus::error,
                                          {.message = failedUnexpectedlyMessage, .clearLocalPath = true}));
    }
}

QFuture<VideoStopResult> VideoRecordingNotifier::stopVideoRecording(qint64 epoch)
{
    // A second call while a stop runs shares its future, so the result carries the first caller's
    // epoch. A stop of an earlier session generation is not joined.
    if (m_runningStop && m_runningStopGeneration == m_sessionGeneration)
        return *m_runningStop;
    const qint64 operation = ++m_operationEpoch;
    const qint64 generation = m_sessionGeneration;
    QFuture<VideoStopResult> stop = performVideoStop(operation, epoch);
    if (stop.isFinished())
        return stop;
    const qint64 id = ++m_runningStopId;
    m_runningStop = stop;
    m_runningStopGeneration = generation;
    std::weak_ptr<VideoRecordingNotifier> weak = weak_from_this();
    whenFinished(stop, [weak, id](QFuture<VideoStopResult>) {
        auto self = weak.lock();
        // The id keeps an old stop that ends late from clearing a newer one.
        if (self && self->m_runningStop && self->m_runningStopId == id)
            self->m_runningStop.reset();
    });
    return stop;
}

QFuture<VideoStopResult> VideoRecordingNotifier::performVideoStop(qint64 operation, qint64 epoch)
{
    auto self = shared_from_this();
    VideoStopResult result;
    result.epoch = epoch;
    // Taken before any waiting, so it marks when the stop began, not when saving ended.
    result.stoppedAtMillis = m_clock->now().toMSecsSinceEpoch();
    const VideoRecordingState initial = currentState();
    if (!isVideoRecordingActive(initial.status)) {
        result.error = QStringLiteral("stop_not_applicable");
        co_return result;
    }
    if (isCurrent(operation))
        writeState(copyRecordingState(initial, VideoRecordingStatus::saving, {.clearMessage = true}));

    // Holds its own reference, as disposeVideoSession() may replace m_session during the awaits.
    const std::shared_ptr<CameraRecordingSession> session = m_session;
    std::optional<QString> file;
    std::optional<QString> error;
    bool recovered = false;
    try {
        const auto pending = session->stopRecording();
        file = co_await pending;
        if (file->isEmpty())
            file.reset(); // an empty path names no file
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // Recovery stands outside the handler because C++ does not allow co_await in one; it covers
    // both a throw and an empty path.
    if (!file) {
        try {
            const auto pending2 = session->recoverLastRecording();
            std::optional<QString> second = co_await pending2;
            if (second && !second->isEmpty()) {
                file = second;
                recovered = true;
            }
        } catch (...) {
            // The first error is kept as the cause. It stays set after a successful recovery, so a
            // result can hold both a path and an error.
            if (!error)
                error = errorText(std::current_exception());
        }
    }
    result.recovered = recovered;

    std::optional<GallerySaveOutcome> saved;
    try {
        if (file && !QFileInfo::exists(*file)) {
            file.reset();
            if (!error)
                error = QStringLiteral("local_file_not_found_after_stop");
        }
        if (!file) {
            if (isCurrent(operation))
                writeState(copyRecordingState(currentState(), VideoRecordingStatus::error,
                                              {.message = error.value_or(QStringLiteral("stop_recording_no_output"))}));
            result.error = error;
            co_return result;
        }
        const auto pending3 = saveVideoToGalleryChecked(session, *file, mediaStoreAccess());
        saved = co_await pending3;
        const auto pending4 = session->readRecordingLabel(*file);
        const std::optional<QString> label = co_await pending4;
        if (isCurrent(operation)) {
            const VideoRecordingState current = currentState();
            VideoRecordingState next = copyRecordingState(current, VideoRecordingStatus::ready,
                                                          {.effectiveLabel = label.value_or(current.effectiveLabel),
                                                           .localPath = file,
                                                           .savedToGallery = saved->saved,
                                                           .clearMessage = true});
            // Assigned directly, so a save without an error also replaces an older text.
            next.galleryError = saved->error;
            writeState(next);
        }
        result.path = file;
        result.savedToGallery = saved->saved;
        result.galleryError = saved->error;
        result.galleryAssetId = saved->assetId;
        result.error = error;
        co_return result;
    } catch (...) {
        if (!error)
            error = errorText(std::current_exception());
        if (isCurrent(operation))
            writeState(copyRecordingState(currentState(), VideoRecordingStatus::error, {.message = error}));
        result.path = file;
        // Reading the label can fail after the gallery save worked; saved lives outside the try so
        // that the result still reports that save.
        if (saved) {
            result.savedToGallery = saved->saved;
            result.galleryError = saved->error;
            result.galleryAssetId = saved->assetId;
        }
        result.error = error;
        co_return result;
    }
}

// Waits up to 3 s for a running stop and up to 3 s for the release, so about 6 s at worst.
QFuture<void> VideoRecordingNotifier::disposeVideoSession()
{
    auto self = shared_from_this();
    ++m_operationEpoch; // a stop still running writes no further state
    bool timedOut = false;
    if (m_runningStop) {
        // A failure of the stop itself is ignored here, since the session is released either way.
        try {
            const auto pending = withTimeout(*m_runningStop, waitForStopLimitMs, *m_timers);
            co_await pending;
        } catch (const TimeoutError &) {
            timedOut = true;
        } catch (...) {
        }
    }
    const std::shared_ptr<CameraRecordingSession> session = m_session;
    try {
        const auto pending2 = withTimeout(session->disposeRecordingSession(), releaseSessionLimitMs, *m_timers);
        co_await pending2;
    } catch (const TimeoutError &) {
        timedOut = true;
    }
    // A hung session is given up for a fresh one. Raising the generation keeps
    // stopVideoRecording() from joining the old session's stop.
    if (timedOut) {
        unsubscribe();
        m_session = m_sessionFactory();
        if (mounted())
            subscribe();
        ++m_sessionGeneration;
    }
    writeState(VideoRecordingState{});
}
