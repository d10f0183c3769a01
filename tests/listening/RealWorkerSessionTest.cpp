// One listening session end to end: a WAV played as the microphone, the decode worker
// process with the tiny test model, and the speech session's providers.
#include "ListeningTestSupport.h"

#include "core/SharedPreferencesProvider.h"
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QString dataDir = QStringLiteral(SPEECH_TEST_DATA_DIR);

// Replaces only the edges of the session (model location, storage, microphone and worker program)
// and leaves the providers between them as they are. The container is declared last, so it is
// destroyed before the timers and the directory its objects use.
class RealWorkerSessionTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QtTimerScheduler wavTimers;
    // Gains one entry for each client created, so its size tells whether a worker was reused. The
    // shared ownership lets a test look at a client after the session has dropped it.
    QList<std::shared_ptr<ProcessRecognizerWorkerClient>> workers;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which is why TearDown
        // checks container for null.
        if (!QFileInfo::exists(dataDir + QStringLiteral("/good/model.int8.onnx")) ||
            !QFileInfo(QStringLiteral(DECODE_WORKER_PROGRAM)).isExecutable())
            FAIL() << "decode worker or test model not built (build the decode-worker and test-model targets)";
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        const QString support = dir.filePath(QStringLiteral("support"));
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(store),
            recognizerEnvironmentProvider.overrideWithValue([this, support] {
                // Starts from the system environment, so whatever is not replaced below keeps its
                // normal behaviour.
                SherpaRecognizerEnvironment env = SherpaRecognizerEnvironment::system();
                // The test model lies as plain files: it is used where it lies.
                env.modelDescriptor.resolveAppAssetsDir = [](const QString &) {
                    return std::optional<QString>(dataDir + QStringLiteral("/good"));
                };
                env.modelDescriptor.applicationSupportDirectory = [support] { return support; };
                // Captures this for wavTimers, so the fixture must outlive each recorder made
                // here.
                env.createRecorder = [this] {
                    return std::make_shared<WavFileAudioRecorder>(dataDir + QStringLiteral("/hello-world-16k.wav"),
                                                                  wavTimers, 40, 20);
                };
                env.createWorkerClient = [this] {
                    auto worker = std::make_shared<ProcessRecognizerWorkerClient>();
                    // The program has to be set before the session starts the client, so it is
                    // done before the client is handed out.
                    worker->client().setWorkerProgram(QStringLiteral(DECODE_WORKER_PROGRAM));
                    workers.append(worker);
                    return worker;
                };
                return env;
            }),
        });
    }
    void TearDown() override
    {
        if (container) {
            // Dispose the recogniser (and its worker process) before the container goes.
            auto build = container->read(recognizerProvider);
            // The build may be unfinished or may have failed, and result() can be read only when a
            // result exists.
            if (build.isFinished() && build.resultCount() > 0)
                waitUntilFinished(build.result()->dispose());
            container.reset();
            // Runs what the disposal left queued while workers and wavTimers still exist.
            drainEvents();
        }
    }
    // Reads the provider anew on each call, so it can be polled inside waitUntil.
    SpeechRecognitionState state() { return container->read(speechRecognitionStateProvider); }
};

TEST_F(RealWorkerSessionTest, ListensPublishesAnObservationAndStops)
{
    auto speech = container->read(speechProvider);
    QList<SpeechObservation> observations;
    // Added before the start so that the first observation cannot be missed.
    speech->addObservationListener(this, [&](const SpeechObservation &o) { observations.append(o); });

    const QFuture<void> started = speech->startListening();
    // A start has to bring up a real process and load the model, so it gets 30 s where a stop gets
    // 10 s.
    ASSERT_TRUE(waitUntilFinished(started, 30000));
    ASSERT_EQ(futureError(started), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);

    ASSERT_TRUE(waitUntil([&] { return !observations.isEmpty(); }, 30000));
    // Refers into the list, which may move its elements when another observation arrives. It is
    // not used after the stop below lets events run again.
    const SpeechObservation &o = observations.first();
    EXPECT_EQ(o.text, QStringLiteral("hello world"));
    EXPECT_FALSE(o.isFinal);
    EXPECT_EQ(o.source, SpeechResultSource::sherpa);
    EXPECT_EQ(o.sampleRateHz, 16000);
    // The first stream of a new recogniser has id 1.
    EXPECT_EQ(o.streamId, 1);
    EXPECT_TRUE(o.hasSpeechActivitySignal);
    EXPECT_GT(o.audioWindowEndSample, o.audioWindowStartSample);
    // Only the presence of the two times is checked, since their values depend on the real clock.
    ASSERT_TRUE(o.emittedAtMonotonicMicros && o.audioWindowEndMonotonicMicros);
    EXPECT_EQ(o.decodeProfile, QStringLiteral("normal"));
    EXPECT_TRUE(o.decodeKind.has_value());
    EXPECT_EQ(container->read(partialTextProvider), QStringLiteral("hello world"));

    const QFuture<void> stopped = speech->stopRecognition();
    ASSERT_TRUE(waitUntilFinished(stopped, 10000));
    EXPECT_EQ(state(), SpeechRecognitionState::idle);
}

TEST_F(RealWorkerSessionTest, AWorkerThatDiesEndsTheSessionAndTheNextStartBuildsANewOne)
{
    auto speech = container->read(speechProvider);
    ASSERT_TRUE(waitUntilFinished(speech->startListening(), 30000));
    ASSERT_EQ(state(), SpeechRecognitionState::listening);
    ASSERT_EQ(workers.size(), 1);
    // Read while the worker is alive; it is the target of the kill and is compared with the new
    // worker's id at the end.
    const qint64 pid = workers[0]->client().workerProcessId();
    // Must stop the test before the kill: a process id of 0 or below would make kill signal a
    // whole group of processes. SIGKILL cannot be caught, so the worker has no chance to report
    // its end and the client has to notice it.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    // The loss arrives through the event loop, so the state is polled and not read at once.
    ASSERT_TRUE(waitUntil([&] { return state() == SpeechRecognitionState::error; }, 10000));
    // A missing message is treated like an empty one, so either fails the test.
    EXPECT_FALSE(container->read(speechErrorMessageProvider).value_or(QString()).isEmpty());

    // The failed session is stopped first; the restart is queued only once that has finished.
    ASSERT_TRUE(waitUntilFinished(speech->stopRecognition(), 10000));
    const QFuture<void> restarted = speech->startListening();
    ASSERT_TRUE(waitUntilFinished(restarted, 30000));
    EXPECT_EQ(futureError(restarted), QString());
    EXPECT_EQ(state(), SpeechRecognitionState::listening);
    // A second entry shows that the dead client was replaced and not started again.
    ASSERT_EQ(workers.size(), 2);
    EXPECT_NE(workers[1]->client().workerProcessId(), pid);
}
} // namespace
