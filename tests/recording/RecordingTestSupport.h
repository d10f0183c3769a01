/*
 * Replaces the two outside partners of the recording code, the camera session and the media store,
 * with fakes that a test scripts through function members. Both note the calls they get, and a
 * test can answer at once, later or not at all. The printing helpers let a failed comparison show
 * readable values.
 */
#pragma once
// Fakes shared by the recording tests: a recorder whose answers the test controls, and the
// event-loop turns that let coroutines resume.
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "recording/CameraRecordingSession.h"

#include "core/BinaryMessenger.h"
#include "core/MethodChannel.h"
#include "recording/GallerySave.h"
#include "recording/VideoRecordingState.h"
#include "support/FutureWaiting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <functional>

// Readable failure output.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
template<class T>
void printWithQDebug(const T &value, std::ostream *os)
{
    // QDebug writes into text when the temporary is destroyed at the end of its statement, so the
    // string is complete by the time it is streamed.
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}
inline void PrintTo(const VideoRecordingState &state, std::ostream *os)
{
    printWithQDebug(state, os);
}
inline void PrintTo(const VideoStopResult &result, std::ostream *os)
{
    printWithQDebug(result, os);
}

// Until a test replaces the handlers, stopping fails as if nothing were being recorded, recovery
// finds nothing and disposal finishes at once.
class FakeCameraRecordingSession final : public CameraRecordingSession
{
public:
    std::function<QFuture<QString>()> onStop = [] {
        return failedFuture<QString>(std::make_exception_ptr(SpeechError(QStringLiteral("No recording in progress"))));
    };
    std::function<QFuture<std::optional<QString>>()> onRecover = [] { return readyFuture(std::optional<QString>()); };
    std::function<QFuture<void>()> onDispose = [] { return readyFuture(); };
    std::optional<QString> label;
    Completer<void> neverReleased; // for recorders that hang on release
    int stopCalls = 0;
    int disposeCalls = 0;

    QFuture<QString> stopRecording() override
    {
        // Counted before the handler runs, so a stop that fails or never finishes is counted too.
        ++stopCalls;
        return onStop();
    }
    QFuture<std::optional<QString>> recoverLastRecording() override { return onRecover(); }
    QFuture<std::optional<QString>> readRecordingLabel(const QString &) override { return readyFuture(label); }
    QFuture<void> disposeRecordingSession() override
    {
        ++disposeCalls;
        return onDispose();
    }
    void emitEvent(const QString &event) { emitNativeEvent(event); }
};

// A host endpoint on its own hub answering "oratelle/media_store" with `reply`.
struct MediaStoreHost {
    // Declared first, because both messengers are built on it and must be gone before it is.
    MessageHub hub;
    BinaryMessenger engine{QStringLiteral("engine"), hub};
    BinaryMessenger host{QStringLiteral("host"), hub};
    // Has to be set before the first call arrives: calling an empty std::function throws.
    std::function<void(const MethodCall &, MethodResultCallback)> reply;
    QList<QVariant> calls;
    QList<MethodResultCallback> held; // replies the test gives later

    MediaStoreHost()
    {
        // The handler captures this, so the object must stay where it was built and not be copied
        // or moved.
        MethodChannel(QString::fromLatin1(mediaStoreChannelName), &host)
            .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
                calls.append(call.arguments);
                reply(call, respond);
            });
    }
};
