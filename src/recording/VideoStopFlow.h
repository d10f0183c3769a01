#pragma once
// Stopping the video when a prompting session ends. The prompting session implements
// VideoStopScreen; it builds a VideoStopContext at its exit.
#include "core/Clock.h"
#include "core/Timers.h"
#include "library/RecentRecording.h"
#include "recording/RecordingClock.h"
#include "recording/VideoRecordingNotifier.h"
#include "recording/VideoRecordingState.h"

#include <QFuture>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// What the stop flow needs of the prompting session.
class VideoStopScreen
{
public:
    virtual ~VideoStopScreen() = default;
    virtual bool isMounted() const = 0;
    // The session's start phase is idle (nothing is being started).
    virtual bool isStartPhaseIdle() const = 0;
    virtual void showSnackMessage(const QString &message) = 0;
    // Stops recognition within its own limit; a text says why it failed.
    virtual QFuture<std::optional<QString>> stopRecognitionWithTimeout(int timeoutMs) = 0;
    // The follow controller stops listening and keeps its highlight.
    virtual void stopListeningKeepHighlight() = 0;
    virtual QFuture<void> setKeepScreenAwake(bool awake) = 0;
    virtual QFuture<void> closePrompterOverlay() = 0;
    // The follow controller's current session epoch.
    virtual qint64 currentSessionEpoch() const = 0;
    virtual RecordingClock &recordingClock() = 0;
};

struct VideoStopContext {
    std::shared_ptr<VideoRecordingNotifier> notifier;
    // Adds a record to the recent recordings.
    std::function<QFuture<void>(const RecentRecording &recording)> addRecentRecording;
    std::function<void(const QString &event, const QVariantMap &properties)> captureEvent;
    VideoRecordingState recordingState; // as it was when the exit began
    qint64 sessionEpoch = 0;
    std::shared_ptr<TimerScheduler> timers;
    std::shared_ptr<Clock> clock;
};

inline const QString recordingUnsupportedMessage = QStringLiteral("当前平台暂不支持录像。");

bool isRecordingOfCurrentSession(const VideoStopScreen &screen, const VideoStopContext &context);
void resetRecordingClock(VideoStopScreen &screen);
void showRecordingUnsupported(VideoStopScreen &screen);

// Run by the screen at most once per exit, only while needsVideoStopAtExit(state).
QFuture<void> stopVideoForExit(std::shared_ptr<VideoStopScreen> screen, VideoStopContext context);
QFuture<void> handleVideoStopResult(std::shared_ptr<VideoStopScreen> screen, VideoStopContext context,
                                    VideoStopResult result);
