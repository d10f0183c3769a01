/*
 * Passes the recogniser's requests to the decode worker process and its signals back, and swaps
 * the worker's technical failures for text the user can act on. Requests go through inUserWords,
 * which waits for the result and translates only the loss of the worker. Failures outside a
 * request arrive through workerFailed with the same wording, so both paths tell the user the same
 * thing.
 */
#include "speech/session/RecognizerWorkerClient.h"

#include "core/AsyncSupport.h"
#include "speech/SherpaDecodeWorkerClient.h"

#include <QCoreApplication>

namespace {
// What the user reads when the worker itself failed; the worker's own reason is in the log.
QString workerLostText(bool starting)
{
    return starting
               ? QCoreApplication::translate("SpeechRecognition",
                                             "Speech recognition could not be started. Press Retry to try again.")
               : QCoreApplication::translate("SpeechRecognition",
                                             "Speech recognition stopped unexpectedly. Press Retry to start it again.");
}

// Any value the work yields is dropped, as callers need only its end or its failure. Errors other
// than a lost worker pass through unchanged.
template<class T>
QFuture<void> inUserWords(QFuture<T> work, bool starting)
{
    try {
        co_await work;
    } catch (const SherpaWorkerLostError &) {
        throw SpeechError(workerLostText(starting));
    }
}
} // namespace

ProcessRecognizerWorkerClient::ProcessRecognizerWorkerClient(std::shared_ptr<TimerScheduler> timers, QObject *parent)
    : RecognizerWorkerClient(parent), m_client(std::make_unique<SherpaDecodeWorkerClient>(std::move(timers)))
{
    connect(m_client.get(), &SherpaDecodeWorkerClient::partialReceived, this, &RecognizerWorkerClient::partialReceived);
    connect(m_client.get(), &SherpaDecodeWorkerClient::speechActivity, this, &RecognizerWorkerClient::speechActivity);
    // The worker's own reason is left out here; the signal carries the text for a worker that had
    // been running.
    connect(m_client.get(), &SherpaDecodeWorkerClient::workerFailed, this,
            [this] { emit workerFailed(workerLostText(false)); });
}

// Defined here because the header only declares SherpaDecodeWorkerClient, and unique_ptr needs the
// complete type to delete it.
ProcessRecognizerWorkerClient::~ProcessRecognizerWorkerClient() = default;

QFuture<void> ProcessRecognizerWorkerClient::spawnDecodeWorker(const SherpaWorkerInitConfig &config)
{
    // Only this request uses the "could not be started" text; the later ones pass false, since by
    // then the worker has been running.
    return inUserWords(m_client->spawnDecodeWorker(config), true);
}

void ProcessRecognizerWorkerClient::sendAudioChunk(const QByteArray &pcm)
{
    m_client->sendAudioChunk(pcm);
}

QFuture<void> ProcessRecognizerWorkerClient::startWorkerStream(qint64 streamId)
{
    return inUserWords(m_client->startWorkerStream(streamId), false);
}

QFuture<void> ProcessRecognizerWorkerClient::stopWorkerStream()
{
    return inUserWords(m_client->stopWorkerStream(), false);
}

QFuture<void> ProcessRecognizerWorkerClient::setWorkerDecodeProfile(RealtimeDecodeProfile profile)
{
    return inUserWords(m_client->setWorkerDecodeProfile(profile), false);
}

QFuture<void> ProcessRecognizerWorkerClient::setWorkerSuspended(bool suspended)
{
    return inUserWords(m_client->setWorkerSuspended(suspended), false);
}

QFuture<void> ProcessRecognizerWorkerClient::disposeDecodeWorker(bool closeStreams)
{
    // Not translated: a failure reaches the caller just as the client reports it.
    return m_client->disposeDecodeWorker(closeStreams);
}
