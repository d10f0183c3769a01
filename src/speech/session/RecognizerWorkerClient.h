#pragma once
// What the recogniser uses of a decode-worker client. The app's client is the worker process
// (SherpaDecodeWorkerClient); tests put a scripted one in its place.
#include "core/Timers.h"
#include "speech/decoder/SherpaPartialMessage.h"
#include "speech/decoder/SherpaWorkerInitConfig.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <memory>

class SherpaDecodeWorkerClient;

class RecognizerWorkerClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QFuture<void> spawnDecodeWorker(const SherpaWorkerInitConfig &config) = 0;
    virtual void sendAudioChunk(const QByteArray &pcm) = 0;
    virtual QFuture<void> startWorkerStream(qint64 streamId) = 0;
    virtual QFuture<void> stopWorkerStream() = 0;
    virtual QFuture<void> setWorkerDecodeProfile(RealtimeDecodeProfile profile) = 0;
    virtual QFuture<void> setWorkerSuspended(bool suspended) = 0;
    virtual QFuture<void> disposeDecodeWorker(bool closeStreams) = 0;

signals:
    void partialReceived(const SherpaPartialMessage &partial);
    void speechActivity(bool active);
    // The worker ended on its own; nothing more comes from it.
    void workerFailed(const QString &error);
};

// The decode worker process behind the recogniser's interface. A worker that fails itself
// (does not start, ends, or is stuck and killed) fails requests with a SpeechError in the
// user's words, and workerFailed says the same.
class ProcessRecognizerWorkerClient final : public RecognizerWorkerClient
{
    Q_OBJECT
public:
    // timers runs the deadlines of the waits on the worker.
    explicit ProcessRecognizerWorkerClient(
        std::shared_ptr<TimerScheduler> timers = std::make_shared<QtTimerScheduler>(), QObject *parent = nullptr);
    ~ProcessRecognizerWorkerClient() override;

    QFuture<void> spawnDecodeWorker(const SherpaWorkerInitConfig &config) override;
    void sendAudioChunk(const QByteArray &pcm) override;
    QFuture<void> startWorkerStream(qint64 streamId) override;
    QFuture<void> stopWorkerStream() override;
    QFuture<void> setWorkerDecodeProfile(RealtimeDecodeProfile profile) override;
    QFuture<void> setWorkerSuspended(bool suspended) override;
    QFuture<void> disposeDecodeWorker(bool closeStreams) override;

    SherpaDecodeWorkerClient &client() { return *m_client; }

private:
    std::unique_ptr<SherpaDecodeWorkerClient> m_client;
};
