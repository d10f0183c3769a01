#pragma once
// The one owner of camera recording: holds the recorder session, publishes its state, stops a
// recording once however many callers ask, and disposes (or, when stuck, replaces) the session.
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "recording/CameraRecordingSession.h"
#include "recording/GallerySave.h"
#include "recording/VideoRecordingState.h"

#include <QFuture>
#include <memory>
#include <optional>

class VideoRecordingNotifier : public Notifier<VideoRecordingState>,
                               public std::enable_shared_from_this<VideoRecordingNotifier>
{
public:
    // Every caller passes 0; the value is carried into the result.
    QFuture<VideoStopResult> stopVideoRecording(qint64 epoch = 0);
    // Completes when the session is released or replaced and the state is idle.
    QFuture<void> disposeVideoSession();

    qint64 operationEpoch() const { return m_operationEpoch; }
    qint64 sessionGeneration() const { return m_sessionGeneration; }
    std::shared_ptr<CameraRecordingSession> session() const { return m_session; }
    MediaStoreAccess mediaStoreAccess() const { return {m_messenger, m_timers}; }

protected:
    VideoRecordingState build() override;

private:
    QFuture<VideoStopResult> performVideoStop(qint64 operation, qint64 epoch);
    void handleNativeRecordingEvent(const CameraRecordingSession *source, const QString &event);
    void subscribe();
    void unsubscribe();
    bool isCurrent(qint64 operation) const { return m_operationEpoch == operation; }
    VideoRecordingState currentState() const { return mounted() ? state() : VideoRecordingState{}; }
    void writeState(const VideoRecordingState &next);

    CameraRecordingSessionFactory m_sessionFactory;
    std::shared_ptr<CameraRecordingSession> m_session;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<Clock> m_clock;
    BinaryMessenger *m_messenger = nullptr;
    std::optional<int> m_subscription;
    qint64 m_operationEpoch = 0;
    qint64 m_sessionGeneration = 0;
    std::optional<QFuture<VideoStopResult>> m_runningStop;
    qint64 m_runningStopGeneration = 0;
    qint64 m_runningStopId = 0;
};

inline const NotifierProvider<VideoRecordingNotifier> videoRecordingProvider("videoRecordingProvider");
