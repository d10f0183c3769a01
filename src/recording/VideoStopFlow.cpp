/*
 * Ends the video when a prompting session exits: stops the recorder and speech recognition, adds
 * the file to the recent recordings, closes the overlay, reports the event and releases the
 * recorder session. stopVideoForExit drives the sequence and hands the outcome to
 * handleVideoStopResult. A stop that throws skips to the final clean-up, while failures of the
 * smaller steps are logged and passed over. The session can change during a wait, so its epoch is
 * compared again before recognition, the overlay and the recorder session are touched.
 */
#include "recording/VideoStopFlow.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/StateError.h"
#include "settings/OrderedJson.h"

namespace {
// The screen applies this limit itself; the overlay limit below is applied here, through
// withTimeout and the context's timers.
constexpr int stopRecognitionLimitMs = 3000;
constexpr int closeOverlayLimitMs = 800;

const QString speechTag = QStringLiteral("Speech");
const QString settingsTag = QStringLiteral("Settings");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "VideoStop {json}" with event first.
void logVideoStop(const QString &event, const OrderedJsonObject &members = {})
{
    OrderedJsonObject object{{QStringLiteral("event"), event}};
    object.append(members);
    logDebug(QStringLiteral("VideoStop ") + writeJsonObject(object), speechTag);
}
} // namespace

bool isRecordingOfCurrentSession(const VideoStopScreen &screen, const VideoStopContext &context)
{
    // The context keeps the epoch of the session that is ending. A different one on the screen
    // means the session has changed, and its recognition, overlay and recorder must be left alone.
    return context.sessionEpoch == screen.currentSessionEpoch();
}

void resetRecordingClock(VideoStopScreen &screen)
{
    screen.recordingClock().reset();
}

void showRecordingUnsupported(VideoStopScreen &screen)
{
    // Stays silent while something is being started.
    if (screen.isStartPhaseIdle())
        screen.showSnackMessage(recordingUnsupportedMessage);
}

// Screen and context are taken by value, so the coroutine owns them across each co_await even if
// the caller lets go of them.
QFuture<void> stopVideoForExit(std::shared_ptr<VideoStopScreen> screen, VideoStopContext context)
{
    std::optional<QString> failure;
    // A throw in this block ends up as text in failure, so the clock reset and the session release
    // below still run.
    try {
        const auto pending = context.notifier->stopVideoRecording(0);
        const VideoStopResult result = co_await pending;
        // The status logged is the one from before the stop. An error in the result does not end
        // the flow, since a path may have come with it.
        logVideoStop(QStringLiteral("video_stop_native_done"),
                     {{QStringLiteral("status"), videoRecordingStatusName(context.recordingState.status)},
                      {QStringLiteral("path"), result.path.value_or(QString())},
                      {QStringLiteral("videoStopError"), result.error.value_or(QString())},
                      {QStringLiteral("recovered"), boolText(result.recovered)}});
        resetRecordingClock(*screen);
        std::optional<QString> speechStopError;
        if (isRecordingOfCurrentSession(*screen, context)) {
            try {
                const auto pending2 = screen->stopRecognitionWithTimeout(stopRecognitionLimitMs);
                speechStopError = co_await pending2;
                if (speechStopError)
                    logWarning(QStringLiteral("Stop recognition timeout/failed: ") + *speechStopError, speechTag);
            } catch (...) {
                // A throw is only logged; the text that the screen returns is what reaches the
                // result as a speech error.
                speechStopError.reset();
                logWarning(QStringLiteral("Stop recognition exception: ") + errorText(std::current_exception()),
                           speechTag);
            }
            // Comes after both outcomes of the recognition stop, so listening ends even when that
            // stop failed.
            screen->stopListeningKeepHighlight();
            try {
                const auto pending3 = screen->setKeepScreenAwake(false);
                co_await pending3;
            } catch (...) {
                logWarning(QStringLiteral("Release wakelock failed: ") + errorText(std::current_exception()),
                           settingsTag);
            }
        }
        // Also reached when the session has changed, so a finished file still gets into the recent
        // recordings.
        const auto pending4 = handleVideoStopResult(screen, context, videoStopResultWithError(result, speechStopError));
        co_await pending4;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        logVideoStop(QStringLiteral("video_stop_unhandled_error"), {{QStringLiteral("error"), *failure}});

    // Repeats the reset for the case where the stop threw before the first one was reached.
    resetRecordingClock(*screen);
    // Checked afresh because the session may have changed during the waits above; disposing then
    // could take the recorder away from the new one.
    if (isRecordingOfCurrentSession(*screen, context)) {
        std::optional<QString> disposeFailure;
        try {
            const auto pending = context.notifier->disposeVideoSession();
            co_await pending;
        } catch (...) {
            disposeFailure = errorText(std::current_exception());
        }
        if (disposeFailure)
            logWarning(QStringLiteral("Dispose video session after stop failed: ") + *disposeFailure, settingsTag);
    } else {
        logDebug(QStringLiteral("Stale stop finally skipped disposeSession (session epoch changed)"), settingsTag);
    }
}

QFuture<void> handleVideoStopResult(std::shared_ptr<VideoStopScreen> screen, VideoStopContext context,
                                    VideoStopResult result)
{
    const bool hasPath = videoStopHasPath(result);
    if (hasPath) {
        RecentRecording recording;
        recording.path = *result.path;
        recording.createdAtMillis = context.clock->now().toMSecsSinceEpoch();
        // VideoStopResult carries no duration, so the record gets 0.
        recording.durationSeconds = 0;
        recording.quality = context.recordingState.effectiveLabel;
        recording.savedToGallery = result.savedToGallery;
        // An error that comes with a successful gallery save is dropped, so the record does not
        // claim both.
        recording.galleryError = result.savedToGallery ? std::nullopt : result.galleryError;
        recording.galleryAssetId = result.galleryAssetId;
        recording.localCopyDeleted = false;
        std::optional<QString> addFailure;
        try {
            // Thrown and caught within this step, so a missing callback is logged like a failed
            // add and the flow goes on.
            if (!context.addRecentRecording)
                throw StateError(QStringLiteral("recent recordings are not available"));
            const auto pending = context.addRecentRecording(recording);
            co_await pending;
        } catch (...) {
            addFailure = errorText(std::current_exception());
        }
        if (addFailure)
            logVideoStop(QStringLiteral("video_stop_recent_add_failed"), {{QStringLiteral("error"), *addFailure}});
        // Depends on the path alone, so it is logged even after a failed add.
        logVideoStop(QStringLiteral("video_stop_local_saved"), {{QStringLiteral("path"), *result.path}});
    }
    if (isRecordingOfCurrentSession(*screen, context)) {
        std::optional<QString> closeFailure;
        try {
            // The limit keeps an overlay that does not close from holding up the event and the
            // release of the recorder session.
            const auto pending2 = withTimeout(screen->closePrompterOverlay(), closeOverlayLimitMs, *context.timers);
            co_await pending2;
        } catch (...) {
            closeFailure = errorText(std::current_exception());
        }
        if (closeFailure)
            logVideoStop(QStringLiteral("video_stop_close_overlay_failed"), {{QStringLiteral("error"), *closeFailure}});
    }
    // Needs a mounted screen and a callback but not the current epoch, so a stop whose session has
    // changed is still reported.
    if (screen->isMounted() && context.captureEvent) {
        context.captureEvent(QStringLiteral("video_record_stop"),
                             {{QStringLiteral("quality"), context.recordingState.effectiveLabel},
                              {QStringLiteral("saved"), hasPath},
                              {QStringLiteral("saved_to_gallery"), result.savedToGallery},
                              {QStringLiteral("recovered"), result.recovered}});
    }
    logVideoStop(QStringLiteral("video_stop_result_shown"),
                 {{QStringLiteral("saved"), boolText(hasPath)},
                  {QStringLiteral("savedToGallery"), boolText(result.savedToGallery)},
                  {QStringLiteral("speechStopError"), result.speechStopError.value_or(QString())}});
}
