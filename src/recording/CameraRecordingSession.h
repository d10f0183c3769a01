#pragma once
// One camera recorder. This desktop has no camera recorder: UnavailableCameraRecordingSession
// is the only implementation, and cameraRecordingSupported says so.
#include "core/AsyncSupport.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

inline constexpr bool cameraRecordingSupported = false;

class CameraRecordingSession
{
public:
    using EventListener = std::function<void(const QString &event)>;
    virtual ~CameraRecordingSession() = default;

    // The recorded file's path; fails when nothing was recording.
    virtual QFuture<QString> stopRecording() = 0;
    // The file of a recording whose stop failed, if the recorder kept one.
    virtual QFuture<std::optional<QString>> recoverLastRecording() = 0;
    virtual QFuture<std::optional<QString>> readRecordingLabel(const QString &path) = 0;
    // Completes when the recorder is released; returns at once while a disposal runs.
    virtual QFuture<void> disposeRecordingSession() = 0;

    // Native event names, to every listener in turn.
    int addNativeEventListener(EventListener listener);
    void removeNativeEventListener(int id);

    bool disposing = false;
    // The turn of the latest photo-library save of this session.
    std::optional<Completer<void>> lastGallerySave;

protected:
    void emitNativeEvent(const QString &event);

private:
    std::map<int, EventListener> m_listeners;
    int m_nextListenerId = 1;
};

class UnavailableCameraRecordingSession final : public CameraRecordingSession
{
public:
    QFuture<QString> stopRecording() override;
    QFuture<std::optional<QString>> recoverLastRecording() override;
    QFuture<std::optional<QString>> readRecordingLabel(const QString &path) override;
    QFuture<void> disposeRecordingSession() override;
};

using CameraRecordingSessionFactory = std::function<std::shared_ptr<CameraRecordingSession>()>;
