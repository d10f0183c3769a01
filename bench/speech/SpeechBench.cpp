/*
 * Times speech decoding at several depths: voice activity and the ring buffer alone, the worker
 * inside this process, the worker in its own process behind its client, and a real recognizer. The
 * input is a computed 440 Hz tone at 16,000 samples a second, mostly in chunks of 3,200 samples,
 * which is 200 ms. A worker must be initialised and its stream started before it is given chunks,
 * so those steps stand ahead of each timed loop.
 */
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/decoder/AudioRingBuffer.h"
#include "speech/decoder/EnergyVoiceActivityDetector.h"
#include "speech/decoder/SherpaDecodeWorker.h"
#include "speech/decoder/SherpaOnnxBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// The application object is made on the first call and shared afterwards. Qt keeps referring to
// argc and argv for as long as it lives, which is why they are static too.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_speech";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

QByteArray tonePcm(int samples)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto v = qint16(std::lround(0.3 * 32767.0 * std::sin(2 * M_PI * 440.0 * i / 16000.0)));
        bytes[2 * i] = char(v & 0xff);
        bytes[2 * i + 1] = char((v >> 8) & 0xff);
    }
    return bytes;
}

// The same tone as tonePcm, but as floats between -0.3 and 0.3, for the code that works behind the
// conversion.
std::vector<float> toneFloats(int samples)
{
    std::vector<float> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[size_t(i)] = float(0.3 * std::sin(2 * M_PI * 440.0 * i / 16000.0));
    return out;
}

// A host that drops whatever the worker sends and never starts its tick timer, so the worker runs
// only when a benchmark hands it a message. Each reading of the wall clock moves it on by 200,000
// µs, the length of one chunk, without real time passing.
struct NullHost : SherpaWorkerHost {
    qint64 now = 1'700'000'000'000'000;
    void sendMessage(const QCborMap &) override {}
    void sendDebugMessage(const QCborValue &) override {}
    qint64 wallClockMicros() override { return now += 200000; }
    qint64 steadyMicros() override { return 0; }
    void startTickTimer(qint64) override {}
    void cancelTickTimer() override {}
};

// Events are processed until the future has finished. WaitForMoreEvents sleeps until something
// arrives, so the future has to be completed through an event on this thread, and app() must have
// been called before.
template<typename T>
void await(const QFuture<T> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

// One 6400-byte chunk through the worker: conversion, buffer append, voice activity.
static void BM_WorkerChunkIngest(benchmark::State &state)
{
    NullHost host;
    SherpaDecodeWorker worker(host, nullptr);
    // With the skip flag and no backend, the worker takes in audio without a model. The chunk
    // below is built once, so making the tone is not timed.
    worker.handleMessage(
        {{"type", "init"}, {"payload", QVariantMap{{"skipRecognizerInitializationForTesting", true}}}});
    worker.handleMessage({{"type", "start"}, {"payload", QVariantMap{}}});
    const QVariantMap chunk{{"type", "chunk"}, {"payload", QVariantMap{{"data", tonePcm(3200)}}}};
    for (auto _ : state)
        worker.handleMessage(chunk);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkerChunkIngest);

static void BM_VoiceActivityPerChunk(benchmark::State &state)
{
    EnergyVoiceActivityDetector vad;
    vad.configure(RealtimeDecodeProfile::normal, 900000);
    const std::vector<float> chunk = toneFloats(3200);
    qint64 now = 1'700'000'000'000'000;
    // Time advances by exactly the length of the audio passed in, as it would with a live
    // microphone.
    for (auto _ : state)
        benchmark::DoNotOptimize(vad.updateVoiceActivity(chunk.data(), qint64(chunk.size()), now += 200000));
}
BENCHMARK(BM_VoiceActivityPerChunk);

// Reading the newest window out of a full, wrapped 8 s buffer.
static void BM_RingBufferReadLatest(benchmark::State &state)
{
    AudioRingBuffer buffer(128000);
    const std::vector<float> chunk = toneFloats(3200);
    // Fifty chunks are 160,000 samples for a capacity of 128,000, so the oldest 32,000 have been
    // overwritten when reading starts.
    for (int i = 0; i < 50; ++i)
        buffer.append(chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize(buffer.readLatest(state.range(0)));
}
// At 16,000 samples a second these windows are 0.75, 1.5 and 4 seconds long.
BENCHMARK(BM_RingBufferReadLatest)->Arg(12000)->Arg(24000)->Arg(64000);

// A 6400-byte chunk and a request to the worker process, up to the request's reply.
static void BM_ClientWorkerRoundTrip(benchmark::State &state)
{
    app();
    SherpaDecodeWorkerClient client;
    client.setWorkerProgram(QStringLiteral(DECODE_WORKER_PROGRAM));
    SherpaWorkerInitConfig config;
    config.skipRecognizerInitializationForTesting = true;
    await(client.spawnDecodeWorker(config));
    await(client.startWorkerStream(1));
    const QByteArray chunk = tonePcm(3200);
    for (auto _ : state) {
        client.sendAudioChunk(chunk);
        // Sending a chunk returns nothing to wait for, so a request follows it and its reply ends
        // the pass. Asking for "not suspended" leaves the stream running for the next one.
        await(client.setWorkerSuspended(false));
    }
    // The worker process is shut down and waited for before the client goes out of scope.
    await(client.disposeDecodeWorker(true));
}
BENCHMARK(BM_ClientWorkerRoundTrip)->Unit(benchmark::kMicrosecond);

// A 4 s window through the real library with the tiny test model.
static void BM_DecodeTinyModel4s(benchmark::State &state)
{
    app();
    SherpaOnnxBackend backend;
    // The library is bound before a recognizer is created from it. Creating it once, outside the
    // loop, keeps loading the model out of the time.
    backend.bind();
    OfflineRecognizerSettings settings;
    settings.modelFilePath = QStringLiteral(SPEECH_TEST_DATA_DIR "/good/model.int8.onnx");
    settings.tokensFilePath = QStringLiteral(SPEECH_TEST_DATA_DIR "/good/tokens.txt");
    settings.language = QStringLiteral("en");
    auto recognizer = backend.create(settings);
    // 64,000 samples at 16,000 a second are the 4 seconds, and the rate passed to decode must
    // match the one the tone was made for.
    const std::vector<float> window = toneFloats(64000);
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizer->decode(window, 16000));
}
BENCHMARK(BM_DecodeTinyModel4s)->Unit(benchmark::kMillisecond);
