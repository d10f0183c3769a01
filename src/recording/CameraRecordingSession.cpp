/*
 * Keeps a session's table of event listeners, and answers for the session that has no recorder:
 * stopping fails, while the other calls complete at once with nothing to report.
 */
#include "recording/CameraRecordingSession.h"

#include <stdexcept>

int CameraRecordingSession::addNativeEventListener(EventListener listener)
{
    // Ids count up and are not reused, so an old id can't remove a later listener.
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CameraRecordingSession::removeNativeEventListener(int id)
{
    m_listeners.erase(id);
}

void CameraRecordingSession::emitNativeEvent(const QString &event)
{
    const auto listeners = m_listeners; // a listener may unsubscribe
    // Running over the copy means a listener removed during an event still receives that event.
    for (const auto &[id, listener] : listeners)
        listener(event);
}

QFuture<QString> UnavailableCameraRecordingSession::stopRecording()
{
    return failedFuture<QString>(std::make_exception_ptr(SpeechError(QStringLiteral("No recording in progress"))));
}

QFuture<std::optional<QString>> UnavailableCameraRecordingSession::recoverLastRecording()
{
    return readyFuture(std::optional<QString>());
}

QFuture<std::optional<QString>> UnavailableCameraRecordingSession::readRecordingLabel(const QString &)
{
    return readyFuture(std::optional<QString>());
}

QFuture<void> UnavailableCameraRecordingSession::disposeRecordingSession()
{
    return readyFuture();
}
