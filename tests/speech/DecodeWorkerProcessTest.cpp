// The decode worker as the app runs it: a child process driven by the client, with the
// real speech library and the tiny generated models.
#include "FakeDecodeWorkerHost.h"
#include "speech/SherpaDecodeWorkerClient.h"

#include "support/TestWait.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString dataDir = QStringLiteral(SPEECH_TEST_DATA_DIR);
// The bad-model cases below all give this same text, so the case name printed with a failure is
// what tells them apart.
const QString invalidConfigError = QStringLiteral("Failed to create offline recognizer. Please check your config");

// The failure text of a finished future, or empty when it succeeded.
template<typename T>
QString failureOf(QFuture<T> future)
{
    // A time-out comes back as a text of its own, so a stuck request shows up as an ordinary
    // mismatch in the caller's comparison and can't pass for success.
    if (!waitUntilFinished(future))
        return QStringLiteral("<still pending>");
    try {
        // Waiting on a finished future rethrows the exception stored in it, which is how a failed
        // QFuture<void> is noticed.
        future.waitForFinished();
        // QFuture<void> has no result to read, so this call is compiled for the other types alone.
        if constexpr (!std::is_void_v<T>)
            future.result();
    } catch (const SherpaWorkerError &error) {
        // Other exception types are not caught here and fail the calling test directly.
        return error.message();
    }
    return QString();
}

// Expects the folder to hold both files under these fixed names; nothing is checked here, so a
// missing file surfaces as an init failure in the worker.
SherpaWorkerInitConfig modelConfig(const QString &folder, const QString &language = QStringLiteral("en"))
{
    SherpaWorkerInitConfig config;
    config.modelFilePath = QDir(folder).filePath(QStringLiteral("model.int8.onnx"));
    config.tokensFilePath = QDir(folder).filePath(QStringLiteral("tokens.txt"));
    config.language = language;
    return config;
}

// Lets tests of the process and its messages run without a model: the worker starts, answers
// requests and detects speech, but has no recogniser to decode with.
SherpaWorkerInitConfig skipConfig()
{
    SherpaWorkerInitConfig config;
    config.skipRecognizerInitializationForTesting = true;
    return config;
}

// Returns a client that has not spawned yet. The extra variables are laid over the system
// environment, so a variable of the same name is replaced and the rest are inherited by the child
// process.
std::unique_ptr<SherpaDecodeWorkerClient> newClient(const QProcessEnvironment &extra = {})
{
    auto client = std::make_unique<SherpaDecodeWorkerClient>();
    client->setWorkerProgram(QStringLiteral(DECODE_WORKER_PROGRAM));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    client->setWorkerEnvironment(env);
    return client;
}

// The PCM samples of a 16-bit WAV file's data chunk.
// A 16-bit mono PCM WAV file holding these samples.
QByteArray wavBytes(const QByteArray &samples, quint32 rate)
{
    QByteArray out;
    auto u32 = [&out](quint32 v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&out](quint16 v) { out.append(reinterpret_cast<const char *>(&v), 2); };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + quint32(samples.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second for one channel of two-byte samples, so a rate of 16000 gives 32000.
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(quint32(samples.size()));
    return out + samples;
}

// Walks the chunks of the file until it finds the data chunk. A file that can't be opened or has
// no such chunk gives an empty array, so callers must check the size.
QByteArray wavData(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The first 12 bytes are the RIFF tag, the file size and the WAVE tag; chunks begin after
    // them.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data")
            return bytes.mid(at + 8, size);
        // Chunks are padded to an even length, and the pad byte is not part of the stored size: a
        // chunk of 5 bytes moves the position on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

// Follows one client through its whole life: unspawned, running, disposed with its streams left
// open, spawned again and closed. Process ids are checked before a signal is sent, because kill
// with 0 would signal the test's own process group.
TEST(DecodeWorkerProcess, RequestsNeedAWorkerAndDisposeFailsWhatIsPending)
{
    auto client = newClient();
    EXPECT_EQ(failureOf(client->workerRequest("start")), "sherpa decode worker is not initialized");
    client->sendAudioChunk(pcmTone(3200)); // dropped without an error

    // Attached before the spawn, so the reply to init is recorded too.
    QSignalSpy messages(client.get(), &SherpaDecodeWorkerClient::workerMessage);
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(skipConfig())), "");
    EXPECT_TRUE(client->isInitialized());
    const auto first = client->startWorkerStream(1);
    // Sent without waiting for the start request. Replies come back in order, so once this one has
    // finished the first must have finished as well.
    const auto second = client->setWorkerSuspended(true);
    EXPECT_EQ(failureOf(second), "");
    EXPECT_TRUE(first.isFinished());
    QList<qint64> ids;
    for (const auto &args : messages)
        if (args[0].value<QCborValue>().toMap().value(QStringLiteral("type")).toString() == "result")
            ids << args[0].value<QCborValue>().toMap().value(QStringLiteral("requestId")).toInteger();
    ASSERT_EQ(ids.size(), 3); // init, start, setSuspended
    // The request refused before the spawn left no message behind, and ids go up by one with each
    // request sent.
    EXPECT_EQ(ids[2], ids[1] + 1);

    // An unknown request is refused at once rather than left to its time-out.
    EXPECT_EQ(failureOf(client->workerRequest("noSuchRequest")), "Unknown request type: noSuchRequest");

    // A stopped worker answers nothing: dispose gives up waiting and fails what is pending.
    ASSERT_GT(client->workerProcessId(), 0);
    ::kill(pid_t(client->workerProcessId()), SIGSTOP);
    // Sent after the process was stopped, so no reply can slip in before the dispose.
    const auto pending = client->workerRequest("start");
    QSignalSpy closed(client.get(), &SherpaDecodeWorkerClient::streamsClosed);
    // With false the worker goes but the client's streams stay open, which is what allows the
    // second spawn below to deliver results again.
    ASSERT_TRUE(waitUntilFinished(client->disposeDecodeWorker(false)));
    EXPECT_EQ(failureOf(pending), "sherpa decode worker disposed");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(client->arePartialsClosed());
    EXPECT_EQ(failureOf(client->stopWorkerStream()), "sherpa decode worker is not initialized");

    // The same client spawns again; closing the streams is final.
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(skipConfig())), "");
    ASSERT_TRUE(waitUntilFinished(client->disposeDecodeWorker(true)));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(client->arePartialsClosed() && client->isSpeechActivityClosed());
}

// A worker that dies by itself leaves the client as a dispose would, with pending requests failed
// and a new spawn possible, but it also emits workerFailed with the reason.
TEST(DecodeWorkerProcess, AWorkerThatDiesFailsItsRequestsAndIsReported)
{
    auto client = newClient();
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(skipConfig())), "");
    QSignalSpy failed(client.get(), &SherpaDecodeWorkerClient::workerFailed);
    // Stopped first, so the request is surely never answered.
    ASSERT_GT(client->workerProcessId(), 0);
    ::kill(pid_t(client->workerProcessId()), SIGSTOP);
    const auto pending = client->workerRequest("start");
    ::kill(pid_t(client->workerProcessId()), SIGKILL);
    // No event loop has run since the kill, so the signal is still to come and a plain wait can't
    // miss it.
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(failed[0][0].toString(), "sherpa decode worker crashed");
    // The pending request gets the general dispose text; the crash itself is told through
    // workerFailed alone.
    EXPECT_EQ(failureOf(pending), "sherpa decode worker disposed");
    EXPECT_FALSE(client->isInitialized());
    EXPECT_EQ(failureOf(client->startWorkerStream(1)), "sherpa decode worker is not initialized");
    // Recovery: a new worker on the same client.
    EXPECT_EQ(failureOf(client->spawnDecodeWorker(skipConfig())), "");
    EXPECT_EQ(failureOf(client->startWorkerStream(1)), "");
}

TEST(DecodeWorkerProcess, RealLibraryDecodesSpokenAudioFedInChunks)
{
    const QByteArray pcm = wavData(dataDir + "/hello-world-16k.wav");
    // More than 16000 bytes is more than 8000 samples, half a second at 16 kHz. This also catches
    // an unreadable file, which comes back empty.
    ASSERT_GT(pcm.size(), 16000);
    auto client = newClient();
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(modelConfig(dataDir + "/good"))), "");
    QSignalSpy partials(client.get(), &SherpaDecodeWorkerClient::partialReceived);
    ASSERT_EQ(failureOf(client->startWorkerStream(3)), "");
    // 6400 bytes are 3200 samples, or 0.2 s of audio per chunk.
    for (qsizetype at = 0; at < pcm.size(); at += 6400)
        client->sendAudioChunk(pcm.mid(at, 6400));
    ASSERT_TRUE(partials.wait(30000));
    const auto partial = partials[0][0].value<SherpaPartialMessage>();
    EXPECT_EQ(partial.text, "hello world");
    EXPECT_EQ(partial.streamId, 3);
    EXPECT_EQ(partial.observationSequence, 1);
    EXPECT_EQ(partial.decodeKind, "quick");
    EXPECT_EQ(partial.decodeProfile, "normal");
    EXPECT_EQ(partial.observationOrigin, SpeechObservationOrigin::active);
    EXPECT_GT(partial.audioWindowEndSample, 0);
    EXPECT_LE(partial.audioWindowEndSample, pcm.size() / 2);
    // A quick decode looks back over at most 24000 samples, 1.5 s. Early in the stream there is
    // less: a window ending at sample 6400 starts at 0 and is 6400 long.
    EXPECT_EQ(partial.audioWindowEndSample - partial.audioWindowStartSample,
              std::min<qint64>(24000, partial.audioWindowEndSample));

    // Silence decodes to nothing: a fresh stream of zeros yields no partial by its
    // forced quick decode.
    ASSERT_EQ(failureOf(client->startWorkerStream(4)), "");
    QSignalSpy vad(client.get(), &SherpaDecodeWorkerClient::speechActivity);
    client->sendAudioChunk(pcmSilence(8000));
    ASSERT_EQ(failureOf(client->setWorkerSuspended(false)), ""); // resume: a forced quick decode
    // The signal may already have arrived while the request above was awaited. QSignalSpy::wait
    // answers to new emissions alone, so the count is looked at first.
    ASSERT_TRUE(vad.count() > 0 || vad.wait(30000));
    EXPECT_EQ(vad[0][0].toBool(), false);
    // Late partials of stream 3 may still have come in, so the stream id is compared rather than
    // the number of partials.
    for (const auto &args : partials)
        EXPECT_NE(args[0].value<SherpaPartialMessage>().streamId, 4);
    EXPECT_TRUE(waitUntilFinished(client->disposeDecodeWorker(true)));
}

TEST(DecodeWorkerProcess, MissingLibraryAndBadModelsFailInitButTheWorkerGoesOn)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString good = dataDir + "/good";
    QFile::copy(good + "/tokens.txt", scratch.filePath("tokens.txt"));
    QFile model(good + "/model.int8.onnx");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray modelBytes = model.readAll();
    // Returns the full path so that it can be used inside the table of cases. The file is flushed
    // and closed when f goes out of scope, before a worker opens it.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(scratch.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return scratch.filePath(name);
    };
    // The noise comes from a formula, not a random source, so it is the same in each run: the
    // first bytes are 13, 151 and 38.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);

    {
        auto client = newClient(QProcessEnvironment());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORATELLE_SHERPA_ONNX_DIR", scratch.filePath("no-library-here"));
        client->setWorkerEnvironment(env);
        EXPECT_EQ(failureOf(client->spawnDecodeWorker(modelConfig(good))), "Please initialize sherpa-onnx first");
        // A failed init leaves the process alive without a recogniser, and it still answers
        // requests.
        EXPECT_EQ(failureOf(client->startWorkerStream(1)), "");
    }

    // Each row spoils one of the two files and keeps the other good, so the failure can be put
    // down to that file.
    struct Case {
        const char *name;
        QString model;
        QString tokens;
    } cases[] = {
        {"missing model", scratch.filePath("absent.onnx"), good + "/tokens.txt"},
        {"missing tokens", good + "/model.int8.onnx", scratch.filePath("absent.txt")},
        {"truncated model", write("truncated.onnx", modelBytes.left(modelBytes.size() / 2)), good + "/tokens.txt"},
        {"garbage model", write("garbage.onnx", noise), good + "/tokens.txt"},
        {"empty model", write("empty.onnx", {}), good + "/tokens.txt"},
        {"garbage tokens", good + "/model.int8.onnx", write("garbage.txt", noise)},
        {"short tokens", good + "/model.int8.onnx", write("short.txt", "<unk> 0\n<s> 1\n")},
        {"missing metadata key", dataDir + "/missing-metadata/model.int8.onnx", good + "/tokens.txt"},
    };
    // One client goes through all the cases, so a case that upset it would show in the ones after
    // it.
    auto client = newClient();
    QSignalSpy failed(client.get(), &SherpaDecodeWorkerClient::workerFailed);
    for (const Case &c : cases) {
        SherpaWorkerInitConfig config = modelConfig(good);
        config.modelFilePath = c.model;
        config.tokensFilePath = c.tokens;
        EXPECT_EQ(failureOf(client->spawnDecodeWorker(config)), invalidConfigError) << c.name;
        EXPECT_EQ(failureOf(client->startWorkerStream(1)), "") << c.name;
    }
    // A refused model is an answered request, not a dead worker, so workerFailed must not have
    // been emitted.
    EXPECT_EQ(failed.count(), 0);
    // And a good model on the same client afterwards.
    EXPECT_EQ(failureOf(client->spawnDecodeWorker(modelConfig(good))), "");
}

TEST(DecodeWorkerProcess, ModelsThatEndTheWorkerProcessLeaveTheAppRunning)
{
    // Without our metadata check the library ends the process while loading.
    QProcessEnvironment unchecked;
    unchecked.insert("ORATELLE_SHERPA_SKIP_MODEL_CHECK", "1");
    auto client = newClient(unchecked);
    QSignalSpy failed(client.get(), &SherpaDecodeWorkerClient::workerFailed);
    // With the check on, init answers with an error text. Here the process is gone before it can
    // answer, so the request fails as one left pending.
    EXPECT_EQ(failureOf(client->spawnDecodeWorker(modelConfig(dataDir + "/missing-metadata"))),
              "sherpa decode worker disposed");
    // The exit may have been reported while the spawn was awaited, and waiting for a second signal
    // would then time out.
    ASSERT_TRUE(failed.count() == 1 || failed.wait(30000));
    // A process that ends itself is reported with its exit code, whereas one killed by a signal is
    // reported as crashed.
    EXPECT_EQ(failed[0][0].toString(), "sherpa decode worker exited with code 255");
    EXPECT_FALSE(client->isInitialized());
}

TEST(DecodeWorkerProcess, ADecodeThatThrowsSendsNothingAndTheWorkerGoesOn)
{
    // A token id the table lacks passes every check we can make; the library throws
    // from the decode, and the worker logs it and carries on.
    auto client = newClient();
    QSignalSpy failed(client.get(), &SherpaDecodeWorkerClient::workerFailed);
    QSignalSpy messages(client.get(), &SherpaDecodeWorkerClient::workerMessage);
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(modelConfig(dataDir + "/bad-token"))), "");
    ASSERT_EQ(failureOf(client->startWorkerStream(1)), "");
    client->sendAudioChunk(pcmTone(8000)); // a speech onset: decodes at once
    // The worker takes messages in order, so by the time these two replies are in, the chunk and
    // its failed decode have been dealt with.
    ASSERT_EQ(failureOf(client->setWorkerSuspended(true)), "");
    ASSERT_EQ(failureOf(client->stopWorkerStream()), "");
    EXPECT_EQ(failed.count(), 0);
    // A failed decode sends neither a partial nor a voice activity message, so just the greeting
    // and the replies remain.
    for (const auto &args : messages) {
        const QString type = args[0].value<QCborValue>().toMap().value(QStringLiteral("type")).toString();
        EXPECT_TRUE(type == "ready" || type == "result") << type.toStdString();
    }
    EXPECT_TRUE(client->isInitialized());
}

TEST(DecodeFileTool, PrintsEveryWorkerMessageAsJson)
{
    QProcess tool;
    tool.start(QStringLiteral(DECODE_FILE_PROGRAM), {"--model", dataDir + "/good", "--language", "en", "--fast",
                                                     "--linger", "400", dataDir + "/hello-world-22k.wav"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The tool writes one JSON object to a line. The final line break is trimmed first, or the
    // split would give an empty last line that does not parse.
    const QList<QByteArray> lines = tool.readAllStandardOutput().trimmed().split('\n');
    ASSERT_GE(lines.size(), 4);
    QStringList types;
    QStringList texts;
    for (const QByteArray &line : lines) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        types << object.value("type").toString();
        if (object.value("type") == "partial")
            texts << object.value("text").toString();
    }
    EXPECT_EQ(types.first(), "ready");
    EXPECT_TRUE(texts.contains("hello world")) << lines.join('\n').toStdString();
    // Compares the raw bytes, because parsing loses the order of the keys and the space after the
    // colon.
    EXPECT_TRUE(lines.first().startsWith("{\"type\": \"ready\""));

    // Bad inputs are named: a model folder without a model file, audio without samples.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("tokens-only"));
    QFile tokens(dir.filePath(QStringLiteral("tokens-only/tokens.txt")));
    ASSERT_TRUE(tokens.open(QIODevice::WriteOnly));
    tokens.close();
    QFile emptyWav(dir.filePath(QStringLiteral("empty.wav")));
    ASSERT_TRUE(emptyWav.open(QIODevice::WriteOnly));
    emptyWav.write(wavBytes(QByteArray(), 16000)); // a header and no samples
    emptyWav.close();
    // Each refusal ends the tool with exit code 1 and names the cause on the error channel. The
    // messages are matched in part, since the full text may hold paths.
    const struct {
        QStringList arguments;
        const char *message;
    } refusals[] = {
        {{"--model", dataDir + "/nowhere", "--fast", dataDir + "/hello-world-16k.wav"}, "does not exist"},
        {{"--model", dir.filePath("tokens-only"), "--fast", dataDir + "/hello-world-16k.wav"},
         "has no model.int8.onnx"},
        {{"--model", dataDir + "/good", "--fast", emptyWav.fileName()}, "holds no audio samples"},
    };
    for (const auto &refusal : refusals) {
        QProcess refused;
        refused.start(QStringLiteral(DECODE_FILE_PROGRAM), refusal.arguments);
        ASSERT_TRUE(refused.waitForFinished(60000));
        EXPECT_EQ(refused.exitCode(), 1);
        EXPECT_TRUE(refused.readAllStandardError().contains(refusal.message)) << refusal.message;
    }
}

TEST(DecodeWorkerProcess, WorkerEndsWhenItsInputClosesAndRelaysDebugMessages)
{
    QProcess worker;
    // Keeps the worker's log out of the bytes read below: frames arrive on standard output, and
    // the error channel goes straight to the test's own.
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(DECODE_WORKER_PROGRAM));
    ASSERT_TRUE(worker.waitForStarted(30000));
    WorkerFrameReader reader;
    std::optional<QByteArray> ready;
    // One read may hold just part of a frame, so reading goes on until the frame is whole. A
    // time-out or an ended process stops the loop, and the assertion below then fails.
    while (!ready && worker.waitForReadyRead(30000)) {
        reader.append(worker.readAllStandardOutput());
        ready = reader.next();
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(QCborValue::fromCbor(*ready).toMap().value(QStringLiteral("type")).toString(), "ready");
    // Closing the input is the worker's signal to finish, and it must count as a normal end with
    // code 0.
    worker.closeWriteChannel();
    ASSERT_TRUE(worker.waitForFinished(30000));
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);

    // With a debug port asked for, the worker's debug messages come back to the client.
    auto client = newClient();
    SherpaWorkerInitConfig config = skipConfig();
    config.debugLifecyclePort = true;
    QSignalSpy debug(client.get(), &SherpaDecodeWorkerClient::debugMessage);
    ASSERT_EQ(failureOf(client->spawnDecodeWorker(config)), "");
    ASSERT_EQ(failureOf(client->startWorkerStream(1)), "");
    client->sendAudioChunk(pcmTone(8000)); // an onset big enough to try a decode, without a recogniser
    // The dispose is queued behind the chunk, so the debug messages caused by the chunk come first
    // in the list.
    ASSERT_TRUE(waitUntilFinished(client->disposeDecodeWorker(true)));
    QVariantList received;
    for (const auto &args : debug)
        received << args[0];
    // The onset asks for a decode, the attempt returns early for lack of a recogniser, and the
    // dispose is reported last as a bare string rather than a map.
    const QVariantList expected = {QVariantMap{{"kind", "onDemandRequested"}, {"trigger", "burst"}},
                                   QVariantMap{{"kind", "decodeEarlyReturn"}, {"pending", "burst"}},
                                   QString("dispose")};
    EXPECT_EQ(received, expected);
}
