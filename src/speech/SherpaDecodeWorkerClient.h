#pragma once
// The UI side of the decode worker. The worker runs in a child process
// (oratelle-decode-worker) so that a model the speech library chokes on can only end
// that process; requests and audio go over its stdin and messages come back over its
// stdout, both as length-prefixed frames of the message codec.
//
// The worker program is looked for in this order: ORATELLE_DECODE_WORKER (a path),
// "oratelle-decode-worker" next to the running executable, then next to the app's libraries
// (where an installed app keeps it, and where the build tree has it), then on the PATH.
//
// Every wait on the worker has a deadline: a worker that does not say "ready", does not load
// its model, leaves a request unanswered or stops in the middle of a message is taken as stuck,
// killed and reported like one that ended.
#include "core/Timers.h"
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

// The worker itself failed (it did not start, ended, was stuck and killed, or was disposed)
// rather than answering a request with an error.
class SherpaWorkerLostError : public SherpaWorkerError
{
public:
    using SherpaWorkerError::SherpaWorkerError;
    void raise() const override { throw *this; }
    SherpaWorkerLostError *clone() const override { return new SherpaWorkerLostError(*this); }
};

inline const char *const workerNotInitializedError = "sherpa decode worker is not initialized";
inline const char *const workerDisposedError = "sherpa decode worker disposed";

class SherpaDecodeWorkerClient : public QObject
{
    Q_OBJECT
public:
    // timers runs the deadlines of the waits on the worker.
    explicit SherpaDecodeWorkerClient(std::shared_ptr<TimerScheduler> timers = std::make_shared<QtTimerScheduler>(),
                                      QObject *parent = nullptr);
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
    // How long the worker may keep the client waiting: from its start to "ready"; for the
    // init reply (the speech model loads meanwhile); and, once running, without a byte while a
    // reply is owed or a message has begun.
    static constexpr int readyTimeoutMs = 15000;
    static constexpr int initTimeoutMs = 60000;
    static constexpr int replyTimeoutMs = 15000;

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
    // error is empty on success.
    using ReplyHandler = std::function<void(const QVariant &result, std::exception_ptr error)>;

    void launch(const SherpaWorkerInitConfig &config, const std::shared_ptr<QPromise<void>> &promise);
    void sendRequest(const QString &type, const QVariantMap &payload, ReplyHandler handler);
    QFuture<QVariant> sendWorkerRequest(const QString &type, const QVariantMap &payload);
    void readWorkerOutput();
    void handleWorkerMessage(const QVariantMap &message);
    void handleWorkerLost(const QString &reason);
    void failPending(const QString &error);
    // Arms the deadline of what the client now waits for (restarting it when the worker has
    // just shown progress), or cancels it when the client waits for nothing.
    void watchWorker(bool progress);
    void releaseProcess();
    void closeStreams();

    std::shared_ptr<TimerScheduler> m_timers;
    std::unique_ptr<Timer> m_deadline;
    std::unique_ptr<Timer> m_disposeDeadline;
    bool m_initializing = false;
    QString m_program;
    QProcessEnvironment m_environment;
    QPointer<QProcess> m_process;
    WorkerFrameReader m_reader;
    bool m_commandPort = false;
    bool m_disposing = false;
    std::function<void(std::exception_ptr error)> m_onReady;
    qint64 m_nextRequestId = 1;
    QHash<qint64, ReplyHandler> m_pending;
    bool m_partialsClosed = false;
    bool m_activityClosed = false;
};
