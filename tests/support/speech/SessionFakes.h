/*
 * Lets a test decide whether opening the microphone and starting the decode worker succeed, fail
 * or stall, and record what was asked of them. A ScriptedStep holds the outcome; the fake recorder
 * and worker run one for their start-up calls and emit signals when the test feeds them audio,
 * partial results or a failure. FakeSpeechPlatform copies its scripts into each fake at the moment
 * a recogniser asks for one, so they must be set before that. Its environment's lambdas hold the
 * platform's address, so it has to stay in place and outlive the recognisers that use it.
 */
#pragma once
// Scripted stand-ins for the microphone and the decode worker, and an environment that wires
// them (with a fake clock and fake timers) into recognisers.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Timers.h"
#include "speech/audio/AudioRecorder.h"
#include "speech/session/RecognizerWorkerClient.h"
#include "speech/session/SherpaOnnxRecognizer.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <QList>
#include <memory>
#include <optional>

// How a scripted asynchronous step ends: at once, with an error, or not until released.
struct ScriptedStep {
    // Thrown as a SpeechError, and looked at only when neither hang nor failure is set.
    std::optional<QString> error;
    // A failure of a particular kind, in place of a plain error text.
    std::exception_ptr failure;
    // Wins over both kinds of failure: with hang and error set, run() returns a pending future.
    bool hang = false;
    // Belongs to the latest run() that hung. A second hanging run() replaces it, and release()
    // then reaches only the newer future.
    std::optional<Completer<void>> held;

    QFuture<void> run()
    {
        if (hang) {
            held = Completer<void>();
            return held->future();
        }
        if (failure)
            return failedFuture(failure);
        if (error)
            return failedFuture(std::make_exception_ptr(SpeechError(*error)));
        return readyFuture();
    }
    void release()
    {
        // Without an earlier hanging run() there is nothing to complete. The hang flag stays set,
        // so the next run() hangs again.
        if (held)
            held->complete();
    }
};

class FakeRecorder final : public AudioRecorder
{
public:
    bool permission = true;
    ScriptedStep start;
    ScriptedStep stopStep;
    bool recording = false;
    int starts = 0;
    int stops = 0;
    int disposals = 0;
    std::optional<RecordConfig> lastConfig;

    QFuture<bool> hasPermission() override { return readyFuture(permission); }
    QFuture<void> startStream(const RecordConfig &config) override
    {
        ++starts;
        lastConfig = config;
        QFuture<void> outcome = start.run();
        // The flag turns true only for a start that succeeds at once. Releasing a hanging start
        // later does not touch it, so a test that needs a running recorder after that sets
        // recording itself.
        if (!start.hang && !start.error && !start.failure)
            recording = true;
        return outcome;
    }
    bool isRecording() const override { return recording; }
    QFuture<void> stop() override
    {
        ++stops;
        // Cleared whatever stopStep says, so isRecording() is false even while the stop hangs or
        // after it fails.
        recording = false;
        return stopStep.run();
    }
    QFuture<void> cancel() override
    {
        recording = false;
        // Shares the hang of stopStep but not its failures: a scripted stop error still lets
        // cancel() succeed. A cancel is not counted in stops.
        return stopStep.hang ? stopStep.run() : readyFuture();
    }
    QFuture<void> dispose() override
    {
        ++disposals;
        recording = false;
        return readyFuture();
    }
    void sendChunk(const QByteArray &pcm) { emit chunkReady(pcm); }
    void loseDevice()
    {
        // Cleared before the signal, so a directly connected slot that asks isRecording() already
        // sees false.
        recording = false;
        emit streamFailed(QStringLiteral("Audio input device \"Mic\" was disconnected"));
    }
};

class FakeWorkerClient final : public RecognizerWorkerClient
{
public:
    ScriptedStep spawn;
    ScriptedStep startStep;
    std::optional<SherpaWorkerInitConfig> config;
    QList<qint64> startedStreams;
    int stops = 0;
    int disposals = 0;
    // Holds the argument of the last disposal. It is also false before the first one, so check
    // disposals to tell the two apart.
    bool closedStreams = false;
    QList<QByteArray> chunks;
    QList<bool> suspensions;
    QList<RealtimeDecodeProfile> profiles;

    QFuture<void> spawnDecodeWorker(const SherpaWorkerInitConfig &c) override
    {
        // Stored before the outcome is known, so a test can inspect the configuration of a spawn
        // that failed or hangs.
        config = c;
        return spawn.run();
    }
    void sendAudioChunk(const QByteArray &pcm) override { chunks.append(pcm); }
    QFuture<void> startWorkerStream(qint64 streamId) override
    {
        // Stream ids are noted even when startStep fails, so the list shows attempts rather than
        // running streams.
        startedStreams.append(streamId);
        return startStep.run();
    }
    QFuture<void> stopWorkerStream() override
    {
        ++stops;
        return readyFuture();
    }
    QFuture<void> setWorkerDecodeProfile(RealtimeDecodeProfile profile) override
    {
        profiles.append(profile);
        return readyFuture();
    }
    QFuture<void> setWorkerSuspended(bool suspended) override
    {
        suspensions.append(suspended);
        return readyFuture();
    }
    QFuture<void> disposeDecodeWorker(bool closeStreams) override
    {
        ++disposals;
        closedStreams = closeStreams;
        return readyFuture();
    }

    void sendPartial(const QString &text, qint64 streamId, qint64 endSample = 16000, bool evidenceOnly = false)
    {
        SherpaPartialMessage partial;
        partial.text = text;
        partial.emittedAt = QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0, 250));
        partial.speechActive = true;
        partial.contextSamples = 24000;
        partial.observationOrigin = SpeechObservationOrigin::active;
        // The window reaches 24000 samples back but not below zero: endSample 16000 gives 0 to
        // 16000, and 40000 gives 16000 to 40000.
        partial.audioWindowStartSample = std::max<qint64>(0, endSample - 24000);
        partial.audioWindowEndSample = endSample;
        partial.decodeDurationMicros = 1234;
        // Fixed, like emittedAt above, so successive partials differ only in the arguments passed
        // here. A test that needs rising sequence numbers has to build its own message.
        partial.observationSequence = 1;
        partial.decodeProfile = QStringLiteral("normal");
        partial.decodeKind = QStringLiteral("quick");
        partial.evidenceOnly = evidenceOnly;
        partial.streamId = streamId;
        emit partialReceived(partial);
    }
    void die(const QString &error) { emit workerFailed(error); }
};

// Builds recognisers on fakes and keeps every fake it made, newest last.
struct FakeSpeechPlatform {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Takes the raw clock pointer in its initialiser, so clock has to be declared first.
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    QList<std::shared_ptr<FakeRecorder>> recorders;
    QList<std::shared_ptr<FakeWorkerClient>> workers;
    std::optional<QString> modelError;
    // The model files are missing; the failure names this folder.
    std::optional<QString> missingModelFolder;
    // A copy goes to each new worker, so a hanging spawn is released through worker().spawn;
    // releasing this one does nothing, as it is never run.
    ScriptedStep nextSpawn;
    ScriptedStep nextRecorderStart;
    bool permission = true;
    int modelPreparations = 0;

    // Needs a recorder to have been created already, since last() must not be called on an empty
    // list. The same holds for worker().
    FakeRecorder &recorder() { return *recorders.last(); }
    FakeWorkerClient &worker() { return *workers.last(); }

    SherpaRecognizerEnvironment environment()
    {
        SherpaRecognizerEnvironment env;
        env.modelDescriptor.modelId = QString::fromLatin1(sherpaModelId);
        env.prepareModel = [this](const SherpaModelDescriptor &d) {
            // Counted before the outcome is chosen, so failed preparations are included. If both
            // failures are set, modelError wins.
            ++modelPreparations;
            if (modelError)
                return failedFuture<PreparedSherpaModel>(std::make_exception_ptr(SpeechError(*modelError)));
            if (missingModelFolder)
                return failedFuture<PreparedSherpaModel>(std::make_exception_ptr(SpeechModelMissingError(
                    QStringLiteral("No Sherpa model assets found under assets/models"), *missingModelFolder)));
            return readyFuture(PreparedSherpaModel{d.modelId, QStringLiteral("/models/model.int8.onnx"),
                                                   QStringLiteral("/models/tokens.txt")});
        };
        env.createRecorder = [this] {
            auto recorder = std::make_shared<FakeRecorder>();
            recorder->permission = permission;
            recorder->start = nextRecorderStart;
            recorders.append(recorder);
            return recorder;
        };
        env.createWorkerClient = [this] {
            auto worker = std::make_shared<FakeWorkerClient>();
            worker->spawn = nextSpawn;
            workers.append(worker);
            return worker;
        };
        env.isLowEndDevice = [] { return readyFuture(false); };
        env.timers = timers;
        env.clock = clock;
        return env;
    }

    // Each call makes a new environment over this same platform, so fakes of several recognisers
    // end up in the same lists and recorder() and worker() mean the newest of them.
    std::shared_ptr<SherpaOnnxRecognizer> recognizer(const QString &language = QStringLiteral("en-US"))
    {
        return SherpaOnnxRecognizer::create(language, true, false, true, environment());
    }
};
