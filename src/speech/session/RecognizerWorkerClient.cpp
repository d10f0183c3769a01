#include "speech/session/RecognizerWorkerClient.h"

#include "core/AsyncSupport.h"
#include "speech/SherpaDecodeWorkerClient.h"

namespace {
QFuture<void> discardResult(QFuture<QVariant> reply)
{
    co_await reply;
}
} // namespace

ProcessRecognizerWorkerClient::ProcessRecognizerWorkerClient(QObject *parent)
    : RecognizerWorkerClient(parent), m_client(std::make_unique<SherpaDecodeWorkerClient>())
{
    connect(m_client.get(), &SherpaDecodeWorkerClient::partialReceived, this, &RecognizerWorkerClient::partialReceived);
    connect(m_client.get(), &SherpaDecodeWorkerClient::speechActivity, this, &RecognizerWorkerClient::speechActivity);
    connect(m_client.get(), &SherpaDecodeWorkerClient::workerFailed, this, &RecognizerWorkerClient::workerFailed);
}

ProcessRecognizerWorkerClient::~ProcessRecognizerWorkerClient() = default;

QFuture<void> ProcessRecognizerWorkerClient::spawnDecodeWorker(const SherpaWorkerInitConfig &config)
{
    return m_client->spawnDecodeWorker(config);
}

void ProcessRecognizerWorkerClient::sendAudioChunk(const QByteArray &pcm)
{
    m_client->sendAudioChunk(pcm);
}

QFuture<void> ProcessRecognizerWorkerClient::startWorkerStream(qint64 streamId)
{
    return discardResult(m_client->startWorkerStream(streamId));
}

QFuture<void> ProcessRecognizerWorkerClient::stopWorkerStream()
{
    return discardResult(m_client->stopWorkerStream());
}

QFuture<void> ProcessRecognizerWorkerClient::setWorkerDecodeProfile(RealtimeDecodeProfile profile)
{
    return discardResult(m_client->setWorkerDecodeProfile(profile));
}

QFuture<void> ProcessRecognizerWorkerClient::setWorkerSuspended(bool suspended)
{
    return discardResult(m_client->setWorkerSuspended(suspended));
}

QFuture<void> ProcessRecognizerWorkerClient::disposeDecodeWorker(bool closeStreams)
{
    return m_client->disposeDecodeWorker(closeStreams);
}
