#pragma once
// The published state of video recording and the outcome of one stop.
#include <QString>
#include <QtGlobal>
#include <optional>

class QDebug;

enum class VideoRecordingStatus { idle, preparing, ready, recording, paused, saving, error };

QString videoRecordingStatusName(VideoRecordingStatus status);
QDebug operator<<(QDebug debug, VideoRecordingStatus status);

// Recording or paused.
bool isVideoRecordingActive(VideoRecordingStatus status);
// Preparing or saving: the recording controls are busy.
bool isVideoRecordingBusy(VideoRecordingStatus status);
// Recording, paused or saving: leaving the prompter must stop the video first.
bool needsVideoStopAtExit(VideoRecordingStatus status);

struct VideoRecordingState {
    VideoRecordingStatus status = VideoRecordingStatus::idle;
    QString requestedProfileId = QStringLiteral("auto");
    QString effectiveProfileId = QStringLiteral("720p30");
    QString effectiveLabel = QStringLiteral("720p");
    std::optional<QString> localPath;
    bool savedToGallery = false;
    std::optional<QString> galleryError;
    std::optional<QString> message;

    bool operator==(const VideoRecordingState &other) const = default;
};

QDebug operator<<(QDebug debug, const VideoRecordingState &state);

// Fields to change in copyRecordingState; unset ones keep their value. The clear flags win
// over a value given for the same field.
struct VideoRecordingStateChanges {
    std::optional<QString> effectiveLabel;
    std::optional<QString> localPath;
    std::optional<bool> savedToGallery;
    std::optional<QString> galleryError;
    std::optional<QString> message;
    bool clearLocalPath = false;
    bool clearMessage = false;
};

VideoRecordingState copyRecordingState(const VideoRecordingState &state, VideoRecordingStatus status,
                                       const VideoRecordingStateChanges &changes = {});

struct VideoStopResult {
    std::optional<QString> path;
    bool savedToGallery = false;
    std::optional<QString> galleryError;
    std::optional<QString> galleryAssetId; // only when the save succeeded
    std::optional<QString> error;
    std::optional<QString> speechStopError;
    bool recovered = false;
    qint64 epoch = 0;
    qint64 stoppedAtMillis = 0;

    bool operator==(const VideoStopResult &other) const = default;
};

QDebug operator<<(QDebug debug, const VideoStopResult &result);

bool videoStopHasPath(const VideoStopResult &result);
// A copy whose speechStopError is replaced when a value is given.
VideoStopResult videoStopResultWithError(const VideoStopResult &result, const std::optional<QString> &speechStopError);
