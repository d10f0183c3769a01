/*
 * Turns recording states and stop results into log text, and answers the status questions that
 * decide how an exit proceeds. The functions hold no state: each takes a value and returns a new
 * one, so a caller must publish or pass on the copy itself. Both struct printers share one helper
 * for optional texts, so an absent path or error reads the same for a state and for a stop result.
 * The exit flow uses the status name, the path test and the speech error copy from here.
 */
#include "recording/VideoRecordingState.h"

#include <QDebug>

QString videoRecordingStatusName(VideoRecordingStatus status)
{
    // There is no default label, so a compiler can warn when a new enumerator lacks a name; a
    // value outside the enum falls through to "idle".
    switch (status) {
    case VideoRecordingStatus::idle:
        return QStringLiteral("idle");
    case VideoRecordingStatus::preparing:
        return QStringLiteral("preparing");
    case VideoRecordingStatus::ready:
        return QStringLiteral("ready");
    case VideoRecordingStatus::recording:
        return QStringLiteral("recording");
    case VideoRecordingStatus::paused:
        return QStringLiteral("paused");
    case VideoRecordingStatus::saving:
        return QStringLiteral("saving");
    case VideoRecordingStatus::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("idle");
}

QDebug operator<<(QDebug debug, VideoRecordingStatus status)
{
    // Puts the caller's quoting back on return, so noquote does not leak into the rest of its log
    // line.
    QDebugStateSaver saver(debug);
    debug.noquote() << videoRecordingStatusName(status);
    return debug;
}

bool isVideoRecordingActive(VideoRecordingStatus status)
{
    return status == VideoRecordingStatus::recording || status == VideoRecordingStatus::paused;
}

bool isVideoRecordingBusy(VideoRecordingStatus status)
{
    return status == VideoRecordingStatus::preparing || status == VideoRecordingStatus::saving;
}

bool needsVideoStopAtExit(VideoRecordingStatus status)
{
    // Saving counts although isVideoRecordingActive leaves it out, so an exit during a save still
    // goes through the stop.
    return isVideoRecordingActive(status) || status == VideoRecordingStatus::saving;
}

VideoRecordingState copyRecordingState(const VideoRecordingState &state, VideoRecordingStatus status,
                                       const VideoRecordingStateChanges &changes)
{
    VideoRecordingState next;
    next.status = status;
    next.effectiveLabel = changes.effectiveLabel.value_or(state.effectiveLabel);
    // The clear flag is tested first, then the new value, then the old one: old path "a" with new
    // path "b" gives "b", and with clearLocalPath also set gives none.
    next.localPath = changes.clearLocalPath ? std::nullopt : (changes.localPath ? changes.localPath : state.localPath);
    next.savedToGallery = changes.savedToGallery.value_or(state.savedToGallery);
    // Has no clear flag, so a copy can replace an earlier gallery error but not remove it.
    next.galleryError = changes.galleryError ? changes.galleryError : state.galleryError;
    next.message = changes.clearMessage ? std::nullopt : (changes.message ? changes.message : state.message);
    return next;
}

namespace {
QString optionalText(const std::optional<QString> &text)
{
    // An empty text prints as "" and an absent one as none, so the log tells them apart.
    return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("none");
}
} // namespace

QDebug operator<<(QDebug debug, const VideoRecordingState &state)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "VideoRecordingState(" << videoRecordingStatusName(state.status) << ", requested "
                              << state.requestedProfileId << ", effective " << state.effectiveProfileId << ", label "
                              << state.effectiveLabel << ", localPath " << optionalText(state.localPath)
                              << ", savedToGallery " << state.savedToGallery << ", galleryError "
                              << optionalText(state.galleryError) << ", message " << optionalText(state.message) << ")";
    return debug;
}

QDebug operator<<(QDebug debug, const VideoStopResult &result)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "VideoStopResult(path " << optionalText(result.path) << ", savedToGallery "
                              << result.savedToGallery << ", galleryError " << optionalText(result.galleryError)
                              << ", assetId " << optionalText(result.galleryAssetId) << ", error "
                              << optionalText(result.error) << ", speechStopError "
                              << optionalText(result.speechStopError) << ", recovered " << result.recovered
                              << ", epoch " << result.epoch << ", stoppedAt " << result.stoppedAtMillis << ")";
    return debug;
}

bool videoStopHasPath(const VideoStopResult &result)
{
    // A path that is present but empty counts as none, so the stop flow adds no recent recording
    // for it.
    return result.path && !result.path->isEmpty();
}

VideoStopResult videoStopResultWithError(const VideoStopResult &result, const std::optional<QString> &speechStopError)
{
    VideoStopResult copy = result;
    if (speechStopError)
        copy.speechStopError = speechStopError;
    return copy;
}
