// The listening path's own cost, and the model copy's speed.
//  - BM_ChunkToObservationListener: a 6400-byte chunk leaves the recorder, reaches the worker
//    client, which answers at once with a partial (no model decode); the recogniser adapts
//    it and the speech session hands the observation to a listener. Target: under 2 ms.
//  - BM_ModelPreparationCopy: streaming a 64 MiB model out of the asset bundle into the
//    application-data folder (the real model is about 230 MB).
#include "core/Clock.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "speech/audio/AudioRecorder.h"
#include "speech/model/SherpaModelPreparation.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SherpaOnnxRecognizer.h"
#include "speech/session/SpeechProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Made on the first call and kept until the program ends. It does not look for an existing
// application, so it must be the only one in the process.
QCoreApplication &app()
{
    // Static because QCoreApplication refers to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "bench_listening";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A recorder without a microphone: every request is answered with a finished future, and audio
// comes only from the benchmark's calls to deliver.
class InstantRecorder final : public AudioRecorder
{
public:
    // Set by startStream and cleared by stop; cancel and dispose go through stop, so they clear it
    // too.
    bool recording = false;
    QFuture<bool> hasPermission() override { return readyFuture(true); }
    QFuture<void> startStream(const RecordConfig &) override
    {
        recording = true;
        return readyFuture();
    }
    bool isRecording() const override { return recording; }
    QFuture<void> stop() override
    {
        recording = false;
        return readyFuture();
    }
    QFuture<void> cancel() override { return stop(); }
    QFuture<void> dispose() override { return stop(); }
    // Emits on the caller's thread, so directly connected slots have run by the time this returns.
    void deliver(const QByteArray &pcm) { emit chunkReady(pcm); }
};

// Answers every chunk with a partial at once, as a worker with a free decoder would.
class EchoWorker final : public RecognizerWorkerClient
{
public:
    // Replaced by the id given to startWorkerStream and stamped on each partial, so an answer
    // names the stream that was started last.
    qint64 streamId = 1;
    // Running total since the worker was made. Starting another stream resets neither this nor the
    // sequence.
    qint64 samples = 0;
    int sequence = 0;
    QFuture<void> spawnDecodeWorker(const SherpaWorkerInitConfig &) override { return readyFuture(); }
    void sendAudioChunk(const QByteArray &pcm) override
    {
        // Two bytes make one sample, so a 6400-byte chunk adds 3200.
        samples += pcm.size() / 2;
        SherpaPartialMessage partial;
        // The rising number makes each text different from the one before; the same number is sent
        // as the observation sequence below.
        partial.text = QStringLiteral("hello world %1").arg(++sequence);
        partial.emittedAt = QDateTime::currentDateTime();
        partial.speechActive = true;
        partial.contextSamples = 24000;
        partial.observationOrigin = SpeechObservationOrigin::active;
        // The window covers at most the last 24,000 samples and is clamped at the start of the
        // audio. After one chunk it is 0 to 3200; after eight it is 1600 to 25,600.
        partial.audioWindowStartSample = std::max<qint64>(0, samples - 24000);
        partial.audioWindowEndSample = samples;
        partial.observationSequence = sequence;
        partial.decodeProfile = QStringLiteral("normal");
        partial.decodeKind = QStringLiteral("quick");
        partial.streamId = streamId;
        emit partialReceived(partial);
    }
    QFuture<void> startWorkerStream(qint64 id) override
    {
        streamId = id;
        return readyFuture();
    }
    QFuture<void> stopWorkerStream() override { return readyFuture(); }
    QFuture<void> setWorkerDecodeProfile(RealtimeDecodeProfile) override { return readyFuture(); }
    QFuture<void> setWorkerSuspended(bool) override { return readyFuture(); }
    QFuture<void> disposeDecodeWorker(bool) override { return readyFuture(); }
};

// Polls without sleeping: processEvents returns at once when nothing is pending, so a future
// finished by another thread is noticed too. A future that never finishes would keep it here for
// good.
void waitFor(const QFuture<void> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents();
}

void BM_ChunkToObservationListener(benchmark::State &state)
{
    app();
    QTemporaryDir dir;
    // Held here as well as handed out by createRecorder below, so the benchmark feeds the very
    // recorder that the recogniser listens to.
    auto recorder = std::make_shared<InstantRecorder>();
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    ProviderContainer container({
        sharedPreferencesProvider.overrideWithValue(store),
        recognizerEnvironmentProvider.overrideWithValue([recorder] {
            SherpaRecognizerEnvironment env;
            // Answers with fixed names at once, so preparing the model reads and copies no files
            // in this benchmark.
            env.prepareModel = [](const SherpaModelDescriptor &) {
                return readyFuture(
                    PreparedSherpaModel{QStringLiteral("m"), QStringLiteral("/m"), QStringLiteral("/t")});
            };
            env.createRecorder = [recorder] { return recorder; };
            env.createWorkerClient = [] { return std::make_shared<EchoWorker>(); };
            env.isLowEndDevice = [] { return readyFuture(false); };
            env.timers = std::make_shared<QtTimerScheduler>();
            env.clock = std::make_shared<SystemClock>();
            return env;
        }),
    });
    auto speech = container.read(speechProvider);
    // Listening must have started before the first chunk is delivered; the start-up stays outside
    // the timed loop.
    waitFor(speech->startListening());
    qint64 received = 0;
    speech->addObservationListener(&received, [&](const SpeechObservation &) { ++received; });
    // 3200 samples of constant value. The content does not matter, as the worker looks only at the
    // size.
    const QByteArray chunk(6400, '\x10');
    for (auto _ : state)
        recorder->deliver(chunk);
    // The loop processes no events, so the counts match only if every observation reaches the
    // listener before deliver returns. One that was queued for later would count as lost here.
    if (received != state.iterations())
        state.SkipWithError("an observation was lost");
    // The session is stopped before the recogniser under it is disposed, and both are waited for
    // while the container still exists.
    waitFor(speech->stopRecognition());
    waitFor(container.read(recognizerProvider).result()->dispose());
}
BENCHMARK(BM_ChunkToObservationListener);

// Builds a small asset bundle on disk once, then times the preparation into a new, empty support
// folder on each run.
void BM_ModelPreparationCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    const QString base = QString::fromLatin1(sherpaAssetBasePath);
    // 64 shifted left by 20 bits is 67,108,864 bytes.
    const qint64 modelBytes = 64LL << 20;
    // QFile creates files but not their folders, so the path has to exist before the files are
    // opened.
    QDir().mkpath(bundle + QLatin1Char('/') + base);
    {
        // The enclosing block matters: the files are closed at its end, which flushes their
        // buffered data before the first run reads them.
        QFile model(bundle + QLatin1Char('/') + base + QStringLiteral("/model.int8.onnx"));
        model.open(QIODevice::WriteOnly);
        // Written 64 times, so the whole model never has to be held in memory.
        const QByteArray block(1 << 20, '\x5a');
        for (qint64 written = 0; written < modelBytes; written += block.size())
            model.write(block);
        QFile tokens(bundle + QLatin1Char('/') + base + QStringLiteral("/tokens.txt"));
        tokens.open(QIODevice::WriteOnly);
        tokens.write("<blk> 0\n");
        // The manifest's keys are the two asset paths, spelled exactly as the files were written
        // under the bundle folder; the arrays stay empty.
        QJsonObject manifest{{base + QStringLiteral("/model.int8.onnx"), QJsonArray()},
                             {base + QStringLiteral("/tokens.txt"), QJsonArray()}};
        QFile manifestFile(bundle + QStringLiteral("/AssetManifest.json"));
        manifestFile.open(QIODevice::WriteOnly);
        manifestFile.write(QJsonDocument(manifest).toJson());
    }
    int run = 0;
    for (auto _ : state) {
        // A new folder name for each run, so a run cannot find a model left by the one before it.
        const QString support = dir.filePath(QStringLiteral("support-%1").arg(++run));
        SherpaModelDescriptor descriptor;
        descriptor.modelId = QString::fromLatin1(sherpaModelId);
        descriptor.assetBasePath = base;
        // Captures the path by value, so the descriptor does not depend on the local variable.
        descriptor.applicationSupportDirectory = [support] { return support; };
        descriptor.resolveAppAssetsDir = [](const QString &) { return std::optional<QString>(); };
        descriptor.assetBundle = std::make_shared<FileAssetBundle>(bundle);
        benchmark::DoNotOptimize(prepareSherpaModelNow(descriptor));
        // Deleting the copy is kept out of the measured time. Doing it after each run also means
        // that only one copy takes up disk space at once.
        state.PauseTiming();
        QDir(support).removeRecursively();
        state.ResumeTiming();
    }
    // Counts the model alone; the 8 bytes of the tokens file are left out of the rate.
    state.SetBytesProcessed(state.iterations() * modelBytes);
}
// A fixed count, so the library does not pick its own: five runs copy 320 MiB in all.
BENCHMARK(BM_ModelPreparationCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
