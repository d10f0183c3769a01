#pragma once
// The UI side of the decode worker. The worker runs in a child process
// (oratelle-decode-worker) so that a model the speech library chokes on can only end
// that process; requests and audio go over its stdin and messages come back over its
// stdout, both as length-prefixed frames of the message codec.
//
// The worker program is looked for in this order: ORATELLE_DECODE_WORKER (a path),
// "oratelle-decode-worker" next to the running executable, then next to the app's libraries
// (where an installed app keeps it, and where the build tree has it), then on the PATH.
#include "speech/decoder/SherpaPartialMessage.h"
#include "speech/decoder/SherpaWorkerInitConfig.h"

#include <QCborValue>
#include <QException>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPromise>
#include <functional>
#include <memory>

#include "speech/decoder/DecodeWorkerFrames.h"

// The error a worker request fails with; message() is the reply's text.
class SherpaWorkerError : public QException
{
public:
    explicit SherpaWorkerError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    SherpaWorkerError *clone() const override { return new SherpaWorkerError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

inline const char *const workerNotInitializedError = "sherpa decode worker is not initialized";
inline const char *const workerDisposedError = "sherpa decode worker disposed";

class SherpaDecodeWorkerClient : public QObject
{
    Q_OBJECT
public:
    explicit SherpaDecodeWorkerClient(QObject *parent = nullptr);
    ~SherpaDecodeWorkerClient() override;

    static QString defaultWorkerProgram();
    void setWorkerProgram(const QString &program) { m_program = program; }
    QString workerProgram() const { return m_program; }
    // Environment of the next worker process (default: this process's).
    void setWorkerEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }

    // Starts a worker (disposing this client's earlier one, streams kept open), waits
    // for "ready", then initialises it. Fails with the worker's error text.
    QFuture<void> spawnDecodeWorker(const SherpaWorkerInitConfig &config);
    // Fails with "sherpa decode worker is not initialized" when there is no worker.
    QFuture<QVariant> workerRequest(const QString &type, const QVariantMap &payload = {});
    // 16-bit little-endian mono PCM; dropped when there is no worker.
    void sendAudioChunk(const QByteArray &pcm);
    QFuture<QVariant> startWorkerStream(qint64 streamId);
    QFuture<QVariant> stopWorkerStream();
    QFuture<QVariant> setWorkerDecodeProfile(RealtimeDecodeProfile profile);
    QFuture<QVariant> setWorkerSuspended(bool suspended);
    // Asks the worker to dispose (bounded wait), fails every pending request with
    // "sherpa decode worker disposed" and ends the process.
    QFuture<void> disposeDecodeWorker(bool closeStreams);

    bool isInitialized() const { return m_commandPort; }
    bool arePartialsClosed() const { return m_partialsClosed; }
    bool isSpeechActivityClosed() const { return m_activityClosed; }
    qint64 workerProcessId() const;
    int pendingRequestCount() const { return int(m_pending.size()); }

    // Upper bound on the wait for the worker's dispose reply.
    static constexpr int disposeReplyTimeoutMs = 3000;

signals:
    void partialReceived(const SherpaPartialMessage &partial);
    void speechActivity(bool active);
    // The worker process ended or broke its protocol on its own; its requests have failed.
    void workerFailed(const QString &error);
    void debugMessage(const QVariant &message);
    // Every message from the worker as it arrived (diagnostics).
    void workerMessage(const QCborValue &message);
    void streamsClosed();

private:
    using ReplyHandler = std::function<void(const QVariant &result, const QString *error)>;

    void launch(const SherpaWorkerInitConfig &config, const std::shared_ptr<QPromise<void>> &promise);
    void sendRequest(const QString &type, const QVariantMap &payload, ReplyHandler handler);
    QFuture<QVariant> sendWorkerRequest(const QString &type, const QVariantMap &payload);
    void readWorkerOutput();
    void handleWorkerMessage(const QVariantMap &message);
    void handleWorkerLost(const QString &reason);
    void failPending(const QString &error);
    void releaseProcess();
    void closeStreams();

    QString m_program;
    QProcessEnvironment m_environment;
    QPointer<QProcess> m_process;
    WorkerFrameReader m_reader;
    bool m_commandPort = false;
    bool m_disposing = false;
    std::function<void(const QString *error)> m_onReady;
    qint64 m_nextRequestId = 1;
    QHash<qint64, ReplyHandler> m_pending;
    bool m_partialsClosed = false;
    bool m_activityClosed = false;
};
