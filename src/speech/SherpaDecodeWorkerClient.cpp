/*
 * Runs the speech decoder as a child process and exchanges framed messages with it over standard
 * input and output. spawnDecodeWorker() starts the process, waits for "ready", sends "init" and
 * finishes its future once that is answered. Requests carry a number by which the reply finds its
 * handler in m_pending; audio chunks go out without one, and partials, voice activity and debug
 * messages come back as signals. One deadline watches what the worker owes. An unexpected exit,
 * broken framing or a missed deadline ends in handleWorkerLost(), which fails the waiting callers
 * and releases the process.
 */
#include "speech/SherpaDecodeWorkerClient.h"

#include "core/AppLibraryLocation.h"
#include "core/Log.h"
#include "speech/decoder/SpeechLogTag.h"

namespace {

std::exception_ptr workerLost(const QString &message)
{
    return std::make_exception_ptr(SherpaWorkerLostError(message));
}

// An invalid requestId leaves the key out, which is how an audio chunk is sent: no handler waits
// for an answer to it.
QVariantMap request(const QString &type, const QVariant &requestId, const QVariantMap &payload)
{
    QVariantMap message{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
    if (requestId.isValid())
        message.insert(QStringLiteral("requestId"), requestId);
    return message;
}

} // namespace

SherpaDecodeWorkerClient::SherpaDecodeWorkerClient(std::shared_ptr<TimerScheduler> timers, QObject *parent)
    : QObject(parent), m_timers(std::move(timers)), m_program(defaultWorkerProgram()),
      m_environment(QProcessEnvironment::systemEnvironment())
{
}

SherpaDecodeWorkerClient::~SherpaDecodeWorkerClient()
{
    // The port is closed before the handlers run, so a handler that calls workerRequest() gets a
    // failed future instead of writing to a process about to be killed.
    m_deadline.reset();
    m_disposing = true;
    m_commandPort = false;
    failPending(QString::fromLatin1(workerDisposedError));
    if (m_onReady)
        std::exchange(m_onReady, nullptr)(workerLost(QString::fromLatin1(workerDisposedError)));
    releaseProcess();
}

QString SherpaDecodeWorkerClient::defaultWorkerProgram()
{
    return appHelperProgram(QStringLiteral("oratelle-decode-worker"), "ORATELLE_DECODE_WORKER");
}

qint64 SherpaDecodeWorkerClient::workerProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

QFuture<void> SherpaDecodeWorkerClient::spawnDecodeWorker(const SherpaWorkerInitConfig &config)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // A running worker is disposed first, with the streams left open so that listeners carry on
    // with the new one. The launch waits for the dispose reply or its timeout.
    if (m_process) {
        disposeDecodeWorker(false).then(this, [this, config, promise] { launch(config, promise); });
    } else {
        launch(config, promise);
    }
    return future;
}

void SherpaDecodeWorkerClient::launch(const SherpaWorkerInitConfig &config,
                                      const std::shared_ptr<QPromise<void>> &promise)
{
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };
    // A preceding dispose left m_disposing set, and with it the new worker's "ready" would be
    // ignored. The fresh reader drops any half frame of the former process.
    m_disposing = false;
    m_initializing = false;
    m_reader = WorkerFrameReader();
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    m_process->setProcessEnvironment(m_environment);
    // The library's own diagnostics go to stderr; keep them visible.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The slots compare this pointer with m_process, so a signal from a process already replaced
    // or released does nothing. The second check in the finished slot is needed because reading
    // the last messages can itself release the process.
    QProcess *process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, &SherpaDecodeWorkerClient::readWorkerOutput);
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        readWorkerOutput(); // messages sent just before the end still count
        if (process != m_process)
            return;
        handleWorkerLost(status == QProcess::CrashExit
                             ? QStringLiteral("sherpa decode worker crashed")
                             : QStringLiteral("sherpa decode worker exited with code %1").arg(exitCode));
    });
    // Only a failed start is handled here, because QProcess emits no finished() for it. A crash
    // also brings finished() and is dealt with there.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process || error != QProcess::FailedToStart)
            return;
        handleWorkerLost(QStringLiteral("sherpa decode worker could not be started: ") + process->errorString());
    });

    const QVariantMap payload = config.toPayload();
    // Called once, with null when "ready" arrives or with an error if the worker is lost or
    // disposed before that. Success only leads on to "init"; the promise finishes with the reply
    // to it.
    m_onReady = [this, payload, fail, promise](std::exception_ptr error) {
        if (error) {
            fail(error);
            return;
        }
        // watchWorker() chooses the longer phase's limit by this flag, so it stays set until
        // "init" is answered or failed.
        m_initializing = true;
        sendRequest(QStringLiteral("init"), payload,
                    [this, fail, promise](const QVariant &, std::exception_ptr initError) {
                        m_initializing = false;
                        if (initError) {
                            fail(initError);
                            return;
                        }
                        promise->finish();
                    });
    };
    // m_onReady is in place before the start, since a failed start may be reported from within
    // start(). In that case watchWorker() finds no process and sets no deadline.
    process->start(QIODevice::ReadWrite);
    watchWorker(true);
}

void SherpaDecodeWorkerClient::sendRequest(const QString &type, const QVariantMap &payload, ReplyHandler handler)
{
    // Callers must make sure that m_process exists. The handler is registered before the write and
    // is called once, by the reply or by failPending().
    const qint64 id = m_nextRequestId++;
    m_pending.insert(id, std::move(handler));
    m_process->write(encodeWorkerFrame(QVariant(request(type, id, payload))));
    watchWorker(false);
}

QFuture<QVariant> SherpaDecodeWorkerClient::sendWorkerRequest(const QString &type, const QVariantMap &payload)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> future = promise->future();
    sendRequest(type, payload, [promise](const QVariant &result, std::exception_ptr error) {
        if (error)
            promise->setException(error);
        else
            promise->addResult(result);
        promise->finish();
    });
    return future;
}

QFuture<QVariant> SherpaDecodeWorkerClient::workerRequest(const QString &type, const QVariantMap &payload)
{
    // The port opens at "ready", before "init" is answered. Outside that span the caller gets a
    // future that has already failed, not a wait.
    if (!m_commandPort || !m_process) {
        QPromise<QVariant> promise;
        promise.start();
        promise.setException(workerLost(QString::fromLatin1(workerNotInitializedError)));
        promise.finish();
        return promise.future();
    }
    return sendWorkerRequest(type, payload);
}

void SherpaDecodeWorkerClient::sendAudioChunk(const QByteArray &pcm)
{
    // Audio is dropped silently while no worker is ready or once disposal has begun.
    if (!m_commandPort || !m_process)
        return;
    m_process->write(
        encodeWorkerFrame(QVariant(request(QStringLiteral("chunk"), QVariant(), {{QStringLiteral("data"), pcm}}))));
}

QFuture<QVariant> SherpaDecodeWorkerClient::startWorkerStream(qint64 streamId)
{
    return workerRequest(QStringLiteral("start"), {{QStringLiteral("streamId"), streamId}});
}

QFuture<QVariant> SherpaDecodeWorkerClient::stopWorkerStream()
{
    return workerRequest(QStringLiteral("stop"));
}

QFuture<QVariant> SherpaDecodeWorkerClient::setWorkerDecodeProfile(RealtimeDecodeProfile profile)
{
    return workerRequest(QStringLiteral("setDecodeProfile"), {{QStringLiteral("profile"), enumName(profile)}});
}

QFuture<QVariant> SherpaDecodeWorkerClient::setWorkerSuspended(bool suspended)
{
    return workerRequest(QStringLiteral("setSuspended"), {{QStringLiteral("suspended"), suspended}});
}

QFuture<void> SherpaDecodeWorkerClient::disposeDecodeWorker(bool closeStreams)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();

    // Noted before the flag is cleared, because it decides between asking the worker to finish and
    // releasing it at once.
    const bool hadPort = m_commandPort && m_process;
    m_commandPort = false;
    m_disposing = true;
    auto done = std::make_shared<bool>(false);
    QPointer<SherpaDecodeWorkerClient> self(this);
    // Both the reply and the timeout call this, and done lets only the first through. On a
    // timeout, failPending() also calls the handler of the "dispose" request, which comes back
    // here and returns at once.
    auto finish = [self, done, closeStreams, promise] {
        if (*done)
            return;
        *done = true;
        if (self) {
            self->failPending(QString::fromLatin1(workerDisposedError));
            if (self->m_onReady)
                std::exchange(self->m_onReady, nullptr)(workerLost(QString::fromLatin1(workerDisposedError)));
            self->releaseProcess();
            if (closeStreams)
                self->closeStreams();
        }
        promise->finish();
    };
    if (hadPort) {
        sendRequest(QStringLiteral("dispose"), {}, [finish](const QVariant &, std::exception_ptr) { finish(); });
        m_disposeDeadline = m_timers->singleShot(disposeReplyTimeoutMs, finish);
    } else {
        finish();
    }
    return future;
}

void SherpaDecodeWorkerClient::readWorkerOutput()
{
    QProcess *process = m_process;
    if (!process)
        return;
    const QByteArray bytes = process->readAllStandardOutput();
    m_reader.append(bytes);
    // One read can hold several frames or part of one; the reader keeps an incomplete rest for the
    // next read. An unreadable message is skipped without ending the worker.
    while (auto frame = m_reader.next()) {
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(*frame, &error);
        if (error.error != QCborError::NoError || !value.isMap()) {
            logWarning(QStringLiteral("Sherpa decode worker sent an unreadable message"), speechTag);
            continue;
        }
        emit workerMessage(value);
        handleWorkerMessage(value.toVariant().toMap());
        // A handler may have released the process or launched another, which replaces m_reader, so
        // the loop must not go on.
        if (process != m_process)
            return; // disposed from a handler
    }
    if (m_reader.isCorrupt()) {
        handleWorkerLost(QStringLiteral("sherpa decode worker broke its message framing"));
        return;
    }
    watchWorker(!bytes.isEmpty());
}

void SherpaDecodeWorkerClient::handleWorkerMessage(const QVariantMap &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("ready")) {
        if (m_disposing)
            return;
        // The port opens first because the callback sends "init". Emptying m_onReady before the
        // call keeps it from running twice and tells watchWorker() that the start phase is over.
        m_commandPort = true;
        if (m_onReady)
            std::exchange(m_onReady, nullptr)(nullptr);
        return;
    }
    if (type == QLatin1String("partial")) {
        if (m_partialsClosed)
            return;
        try {
            if (const auto partial = SherpaPartialMessage::fromMap(message))
                emit partialReceived(*partial);
        } catch (const std::exception &error) {
            logWarning(QStringLiteral("Sherpa partial dropped: ") + QString::fromUtf8(error.what()), speechTag);
        }
        return;
    }
    if (type == QLatin1String("vad")) {
        if (!m_activityClosed)
            emit speechActivity(message.value(QStringLiteral("speechActive")).toBool());
        return;
    }
    if (type == QLatin1String("debug")) {
        emit debugMessage(message.value(QStringLiteral("message")));
        return;
    }
    const QVariant rawId = message.value(QStringLiteral("requestId"));
    if (rawId.isNull() || !rawId.isValid())
        return;
    const auto it = m_pending.find(rawId.toLongLong());
    if (it == m_pending.end())
        return;
    // The handler is moved out and its entry erased before the call, because it may add requests
    // or clear m_pending, which would invalidate the iterator.
    ReplyHandler handler = std::move(it.value());
    m_pending.erase(it);
    // An "error" reply fails just this request with SherpaWorkerError and the worker keeps
    // running; a lost or disposed worker gives SherpaWorkerLostError.
    if (type == QLatin1String("error")) {
        handler(QVariant(),
                std::make_exception_ptr(SherpaWorkerError(message.value(QStringLiteral("message")).toString())));
    } else {
        handler(message.value(QStringLiteral("result")), nullptr);
    }
}

void SherpaDecodeWorkerClient::handleWorkerLost(const QString &reason)
{
    // Read first, since the callbacks below can change the flag. A loss during disposal isn't
    // announced. Otherwise workerFailed comes last, when m_process is already null, so a listener
    // can spawn a new worker directly.
    const bool expected = m_disposing;
    m_commandPort = false;
    if (m_onReady)
        std::exchange(m_onReady, nullptr)(workerLost(reason));
    failPending(QString::fromLatin1(workerDisposedError));
    releaseProcess();
    if (expected)
        return;
    logError(reason, speechTag);
    emit workerFailed(reason);
}

void SherpaDecodeWorkerClient::failPending(const QString &error)
{
    // Handlers may send new requests; fail only the ones pending now.
    const auto pending = std::exchange(m_pending, {});
    for (const ReplyHandler &handler : pending)
        handler(QVariant(), workerLost(error));
}

void SherpaDecodeWorkerClient::watchWorker(bool progress)
{
    // The order of the cases matters: "init" is itself in m_pending and would get the ordinary
    // reply limit if that case came first. A half-received frame counts as owed too. If request A
    // goes out and B follows 2 s later, the deadline still counts from A; output from the worker
    // starts it afresh.
    int limitMs = 0;
    QString stuck;
    if (!m_process) {
        // nothing to wait for
    } else if (m_onReady) {
        limitMs = readyTimeoutMs;
        stuck = QStringLiteral("sherpa decode worker did not start within %1 s");
    } else if (m_initializing) {
        limitMs = initTimeoutMs;
        stuck = QStringLiteral("sherpa decode worker did not load the speech model within %1 s");
    } else if (!m_pending.isEmpty() || m_reader.pendingBytes() > 0) {
        limitMs = replyTimeoutMs;
        stuck = QStringLiteral("sherpa decode worker stopped answering for %1 s");
    }
    if (limitMs == 0) {
        m_deadline.reset();
        return;
    }
    // A request sent while another is owed does not move the deadline; only the worker does.
    if (!progress && m_deadline && m_deadline->isActive())
        return;
    stuck = stuck.arg(limitMs / 1000);
    m_deadline = m_timers->singleShot(limitMs, [this, stuck] { handleWorkerLost(stuck); });
}

void SherpaDecodeWorkerClient::releaseProcess()
{
    m_deadline.reset();
    QProcess *process = m_process;
    // Clearing the member and disconnecting first keeps the kill from being taken for a lost
    // worker. A second call finds null and returns. deleteLater() is used because this can run
    // inside one of the process's own signals.
    m_process = nullptr;
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    process->closeWriteChannel();
    process->kill();
    // A killed process is reaped at once; waiting here keeps no zombie and no
    // QProcess outliving its process.
    process->waitForFinished(1000);
    process->deleteLater();
}

void SherpaDecodeWorkerClient::closeStreams()
{
    // A repeated call emits nothing. launch() doesn't reopen the streams, so partials and voice
    // activity stay off for a worker spawned afterwards.
    if (m_partialsClosed && m_activityClosed)
        return;
    m_partialsClosed = true;
    m_activityClosed = true;
    emit streamsClosed();
}
