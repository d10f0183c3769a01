#pragma once
// Saving a recorded video to the system photo library over the "oratelle/media_store" channel.
// Saves of one session take turns; a save never fails, every failure is an error code.
#include "recording/CameraRecordingSession.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class BinaryMessenger;
class TimerScheduler;

inline constexpr const char *mediaStoreChannelName = "oratelle/media_store";

struct GallerySaveOutcome {
    bool saved = false;
    std::optional<QString> error;
    std::optional<QString> assetId;

    bool operator==(const GallerySaveOutcome &other) const = default;
};

// Where the channel runs: the engine's messenger (none: no handler) and the timers of the limits.
struct MediaStoreAccess {
    BinaryMessenger *messenger = nullptr;
    std::shared_ptr<TimerScheduler> timers;
};

QFuture<GallerySaveOutcome> saveVideoToGalleryChecked(std::shared_ptr<CameraRecordingSession> session, QString path,
                                                      MediaStoreAccess access);
QFuture<GallerySaveOutcome> saveVideoToGalleryCall(std::shared_ptr<CameraRecordingSession> session, QString path,
                                                   Completer<void> lock, MediaStoreAccess access);
