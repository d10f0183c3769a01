/*
 * Runs the recognizer through start, stop, failure, recovery and disposal against fakes for the
 * clock, timers, microphone and worker, so that nothing depends on real time or devices. A test
 * scripts the next step to fail or hang, enqueues an operation, waits for its future, and then
 * checks the lifecycle and what the fakes recorded. Partials sent by the fake worker pass through
 * the recognizer, which filters them by stream and trims them, into the list of observations. The
 * last test calls the builder of those observations directly.
 */
#include "support/FutureWaiting.h"
#include "support/TestWait.h"
#include "support/speech/SessionFakes.h"

#include "speech/session/PartialObservation.h"

#include <gtest/gtest.h>

namespace {
class RecognizerTest : public ::testing::Test
{
protected:
    FakeSpeechPlatform platform;
    QList<SpeechObservation> observations;
    QStringList errors;

    // Each test gets its recognizer here so that its signals land in observations and errors. The
    // test must hold the returned pointer for as long as it wants them delivered.
    std::shared_ptr<SherpaOnnxRecognizer> make()
    {
        auto recognizer = platform.recognizer();
        // Connected without a context object, so the lambda runs directly when the signal is
        // emitted. That is why the tests can check the lists right after sendPartial without
        // waiting.
        QObject::connect(recognizer.get(), &SpeechRecognizer::observation,
                         [this](const SpeechObservation &o) { observations.append(o); });
        QObject::connect(recognizer.get(), &SpeechRecognizer::observationError,
                         [this](const QString &e) { errors.append(e); });
        return recognizer;
    }

    // An empty string means success. It also suits futures without a value, which have nothing
    // else to compare.
    template<class T>
    QString outcome(QFuture<T> future)
    {
        EXPECT_TRUE(waitUntilFinished(future));
        return futureError(future);
    }
};

TEST_F(RecognizerTest, StartsOnceForwardsAudioAndAdaptsPartialsOfTheCurrentStream)
{
    auto recognizer = make();
    // Moves the clock on, so that times counted from the start of the stream cannot be mistaken
    // for times on the clock itself.
    platform.clock->advanceMicros(5'000'000);
    // The clock moves only when a test advances it, so this is exactly the time at which the
    // stream starts below.
    const qint64 streamStart = platform.clock->monotonicMicros();
    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString());
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::listening);
    EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::listening);
    // A start while listening succeeds and does nothing: the list of started streams checked below
    // still holds just 1.
    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString()); // already listening
    FakeWorkerClient &worker = platform.worker();
    EXPECT_EQ(worker.startedStreams, QList<qint64>{1});
    ASSERT_TRUE(worker.config);
    EXPECT_EQ(worker.config->modelFilePath, QStringLiteral("/models/model.int8.onnx"));
    EXPECT_EQ(worker.config->language, QStringLiteral("en"));
    EXPECT_EQ(worker.config->maxBufferSeconds, 8);
    EXPECT_EQ(worker.config->tuningConfig, decodeTuningForVariant(DecodeProfileTuningVariant::balanced));
    ASSERT_TRUE(platform.recorder().lastConfig);
    EXPECT_EQ(*platform.recorder().lastConfig, buildRecordConfig(true, true, false));
    EXPECT_EQ(platform.recorder().lastConfig->streamBufferSize, 6400);

    platform.recorder().sendChunk(QByteArray(6400, '\1'));
    EXPECT_EQ(worker.chunks.size(), 1);

    platform.clock->advanceMs(30);
    // The text is padded to show the trimming. The window ends at sample 32000, which at 16000 Hz
    // is 2 s after the start of the stream.
    worker.sendPartial(QStringLiteral("  hello world \n"), 1, 32000);
    worker.sendPartial(QStringLiteral(" \t "), 1);  // blank: no observation
    worker.sendPartial(QStringLiteral("stale"), 0); // an older stream
    ASSERT_EQ(observations.size(), 1);
    // Refers into the list, so it must not be used once further observations are appended near the
    // end of this test.
    const SpeechObservation &o = observations[0];
    EXPECT_EQ(o.text, QStringLiteral("hello world"));
    EXPECT_FALSE(o.isFinal);
    EXPECT_EQ(o.source, SpeechResultSource::sherpa);
    EXPECT_EQ(o.sampleRateHz, 16000);
    EXPECT_TRUE(o.hasSpeechActivitySignal);
    EXPECT_EQ(o.streamId, 1);
    EXPECT_EQ(o.decodeContextSamples, 24000);
    // Emission time is the clock's reading when the partial arrives, 30 ms after the start; it is
    // independent of the audio position.
    EXPECT_EQ(o.emittedAtMonotonicMicros, streamStart + 30'000);
    EXPECT_EQ(o.audioWindowEndMonotonicMicros, streamStart + 2'000'000);
    EXPECT_EQ(o.decodeKind, QStringLiteral("quick"));

    ASSERT_EQ(outcome(recognizer->enqueueStop()), QString());
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::idle);
    EXPECT_FALSE(platform.recorder().isRecording());
    EXPECT_EQ(worker.stops, 1);
    // The id still matches the last stream, so matching ids are not enough: after a stop its
    // partials are dropped too.
    worker.sendPartial(QStringLiteral("late"), 1);
    EXPECT_EQ(observations.size(), 1);

    // The next stream gets a new id; partials of the old one are dropped.
    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString());
    EXPECT_EQ(worker.startedStreams, (QList<qint64>{1, 2}));
    worker.sendPartial(QStringLiteral("old"), 1);
    // A window end of -1 means the position is unknown, so the observation carries no end time.
    worker.sendPartial(QStringLiteral("new"), 2, -1);
    ASSERT_EQ(observations.size(), 2);
    EXPECT_EQ(observations[1].text, QStringLiteral("new"));
    EXPECT_FALSE(observations[1].audioWindowEndMonotonicMicros.has_value());
    // Stopping ends the stream but keeps the worker, so the second start needs no new one.
    EXPECT_EQ(platform.workers.size(), 1);
}

TEST_F(RecognizerTest, FailedStartsReportClearlyAndReleaseEverything)
{
    // Each setUp breaks one step of the start, and the future must fail with that step's own
    // message unchanged.
    struct Case {
        const char *name;
        std::function<void(FakeSpeechPlatform &)> setUp;
        QString error;
    } cases[] = {
        {"microphone refused", [](FakeSpeechPlatform &p) { p.permission = false; },
         QStringLiteral("Microphone permission not granted")},
        {"model missing",
         [](FakeSpeechPlatform &p) {
             p.modelError = QStringLiteral("No Sherpa model assets found under "
                                           "assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17");
         },
         QStringLiteral("No Sherpa model assets found under "
                        "assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17")},
        {"worker init fails",
         [](FakeSpeechPlatform &p) {
             p.nextSpawn.error = QStringLiteral("Failed to create offline recognizer. Please check your config");
         },
         QStringLiteral("Failed to create offline recognizer. Please check your config")},
        {"no input device",
         [](FakeSpeechPlatform &p) { p.nextRecorderStart.error = QStringLiteral("No audio input device available"); },
         QStringLiteral("No audio input device available")},
    };
    for (const Case &c : cases) {
        FakeSpeechPlatform fresh;
        // Gives each case new fakes. The recognizer of the previous case is already gone, as it
        // lives inside the loop body.
        platform = std::move(fresh);
        c.setUp(platform);
        auto recognizer = make();
        EXPECT_EQ(outcome(recognizer->enqueueStart()), c.error) << c.name;
        EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::error) << c.name;
        EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::error) << c.name;
        EXPECT_FALSE(platform.recorder().isRecording()) << c.name;
        // Passes without a check when the start failed before a worker was created.
        for (const auto &worker : platform.workers) {
            // A worker that never initialised is disposed with its streams; one that did has its stream stopped.
            EXPECT_TRUE((worker->disposals == 1 && worker->closedStreams) || worker->stops == 1) << c.name;
        }

        // Once the cause is gone a later start works, with a new worker if the old one failed.
        platform.permission = true;
        // The platform's setting alone is not enough, because the recorder made for the failed
        // start holds its own permission.
        platform.recorder().permission = true;
        platform.modelError.reset();
        // Applies to workers spawned from now on.
        platform.nextSpawn = ScriptedStep{};
        // The existing recorder is repaired directly, because the recognizer goes on using it
        // after a failed start.
        platform.recorder().start = ScriptedStep{};
        EXPECT_EQ(outcome(recognizer->enqueueStart()), QString()) << c.name;
        EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::listening) << c.name;
        EXPECT_TRUE(platform.recorder().isRecording()) << c.name;
    }
}

TEST_F(RecognizerTest, WorkerDeathAndDeviceLossEndTheStreamWithAnError)
{
    auto recognizer = make();
    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString());
    // Handled within the call: the error, the state and the released recorder are checked at once,
    // with no events run between.
    platform.worker().die(QStringLiteral("sherpa decode worker crashed"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("sherpa decode worker crashed")});
    EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::error);
    EXPECT_FALSE(platform.recorder().isRecording());
    // The dead worker is disposed on the failure itself, not only when the next start replaces it.
    EXPECT_EQ(platform.worker().disposals, 1);

    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString());
    EXPECT_EQ(platform.workers.size(), 2); // a new worker process
    EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::listening);

    platform.recorder().loseDevice();
    EXPECT_EQ(recognizer->recognitionState(), SpeechRecognitionState::error);
    // The list still holds the worker's error from before, so only the newest entry is compared.
    EXPECT_EQ(errors.last(), QStringLiteral("Audio input device \"Mic\" was disconnected"));
}

TEST_F(RecognizerTest, DisposeDuringInitialisationEndsQuietlyAndOnce)
{
    // Keeps the worker's initialisation pending until release() is called, which leaves room to
    // dispose in the middle of it.
    platform.nextSpawn.hang = true;
    auto recognizer = make();
    const QFuture<void> start = recognizer->enqueueStart();
    // The start cannot be awaited while it hangs; running the events takes it as far as creating
    // the worker.
    drainEvents();
    ASSERT_EQ(platform.workers.size(), 1);
    const QFuture<void> first = recognizer->dispose();
    // The second call arrives while the first is still pending. Both futures must finish, yet
    // worker and recorder are disposed once each.
    const QFuture<void> second = recognizer->dispose();
    // Initialisation now completes after the disposal was requested. It must not go on to open a
    // stream or start the recorder.
    platform.worker().spawn.release();
    EXPECT_EQ(outcome(first), QString());
    EXPECT_EQ(outcome(second), QString());
    // The interrupted start ends without an error although it did not reach listening.
    EXPECT_EQ(outcome(start), QString());
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::disposed);
    EXPECT_TRUE(recognizer->streamsClosed());
    EXPECT_EQ(platform.worker().disposals, 1);
    EXPECT_TRUE(platform.worker().startedStreams.isEmpty());
    EXPECT_EQ(platform.recorder().starts, 0);
    EXPECT_EQ(platform.recorder().disposals, 1);
    // A start made after disposal is refused with an error, unlike the one that was already under
    // way.
    EXPECT_EQ(outcome(recognizer->enqueueStart()), QStringLiteral("Sherpa recognizer already disposed"));
}

TEST_F(RecognizerTest, RecoveryReplacesAHungRecorderAndUnblocksStarts)
{
    platform.nextRecorderStart.hang = true;
    auto recognizer = make();
    const QFuture<void> hung = recognizer->enqueueStart();
    drainEvents();
    // Taken before the recovery, because recorder() leads to the replacement afterwards.
    FakeRecorder &old = platform.recorder();
    old.stopStep.hang = true; // its stop hangs too

    const QFuture<void> recovery = recognizer->recoverAfterStopTimeout();
    drainEvents();
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::recovering);
    // Called directly and not through the queue: while recovery runs it is refused at once instead
    // of waiting.
    EXPECT_EQ(outcome(recognizer->startStream()),
              QStringLiteral("Sherpa recognizer is recovering from a timed-out stop; startStream is blocked until "
                             "recovery settles"));
    // Stop and cancel each get 500 ms of fake time. Events must run between the two steps so that
    // the timer for cancel exists before the clock moves again; one jump of 1000 ms could pass
    // before it is set.
    platform.timers->advanceMs(500); // stop gives up
    drainEvents();
    platform.timers->advanceMs(500); // cancel gives up
    EXPECT_EQ(outcome(recovery), QString());
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::idle);
    // The stuck recorder is replaced and disposed instead of being waited for.
    EXPECT_EQ(platform.recorders.size(), 2);
    EXPECT_EQ(old.disposals, 1);

    // The chain no longer waits behind the hung start, and the new recorder is used.
    platform.recorder().start = ScriptedStep{};
    ASSERT_EQ(outcome(recognizer->enqueueStart()), QString());
    EXPECT_TRUE(platform.recorder().isRecording());
    // The hung start, released late, does not take the stream over.
    old.start.release();
    drainEvents();
    EXPECT_EQ(recognizer->lifecycle(), SherpaRecognizerLifecycle::listening);
    EXPECT_FALSE(old.isRecording());
    Q_UNUSED(hung);
}

TEST_F(RecognizerTest, ProfileAndSuspensionReachTheWorkerOnlyWhenThereIsOne)
{
    auto recognizer = make();
    // Without a worker there is nothing to send to, and the call still succeeds.
    EXPECT_EQ(outcome(recognizer->applyDecodeProfile(RealtimeDecodeProfile::responsive)), QString());
    // Creates the worker without starting a stream, so the settings below are sent while nothing
    // is listening.
    ASSERT_EQ(outcome(recognizer->ensureInitialized()), QString());
    recognizer->applyDecodeProfile(RealtimeDecodeProfile::responsive);
    recognizer->applySuspended(true);
    recognizer->applySuspended(true); // unchanged: nothing sent
    recognizer->applySuspended(false);
    // The profile was applied twice, before and after the worker existed, and reached it once.
    EXPECT_EQ(platform.worker().profiles, QList<RealtimeDecodeProfile>{RealtimeDecodeProfile::responsive});
    // Three calls gave two messages, because repeating the current value sends nothing.
    EXPECT_EQ(platform.worker().suspensions, (QList<bool>{true, false}));
}

TEST(PartialObservationTest, BuildsTheRecordFromAPartial)
{
    SherpaPartialMessage partial;
    partial.text = QStringLiteral(" 你好 ");
    partial.emittedAt = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890));
    partial.usedIdleDecode = true;
    partial.observationOrigin = SpeechObservationOrigin::trailingSpeech;
    partial.audioWindowStartSample = 100;
    partial.audioWindowEndSample = 16100;
    partial.streamId = 4;
    // The end time is the start of the stream plus the length of the audio: 16100 samples at 16000
    // Hz are 1.00625 s, so 1'000'000 becomes 2'006'250 microseconds.
    const auto o = buildPartialObservation(partial, 77, audioWindowEndMonotonic(1'000'000, 16100));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->text, QStringLiteral("你好"));
    // The 890 milliseconds are written with six digits, as microseconds.
    EXPECT_EQ(o->timestamp.toIsoString(), QStringLiteral("2025-03-04T05:06:07.890000"));
    EXPECT_EQ(o->confidence, 0.0);
    // Tells that the 0.0 above means no confidence was given, not a measured value of zero.
    EXPECT_FALSE(o->hasConfidence);
    EXPECT_TRUE(o->usedIdleDecode);
    EXPECT_EQ(o->observationOrigin, SpeechObservationOrigin::trailingSpeech);
    EXPECT_EQ(o->emittedAtMonotonicMicros, 77);
    EXPECT_EQ(o->audioWindowEndMonotonicMicros, 1'000'000 + 1'006'250);
    EXPECT_EQ(o->decodeDurationMicros, 0);
    EXPECT_FALSE(o->observationSequence.has_value());
    EXPECT_FALSE(o->evidenceOnly);
    EXPECT_EQ(o->streamId, 4);
    // Without a stream start or with a negative sample there is no time to compute, and the result
    // is absent rather than zero.
    EXPECT_FALSE(audioWindowEndMonotonic(std::nullopt, 100).has_value());
    EXPECT_FALSE(audioWindowEndMonotonic(5, -1).has_value());
    partial.text = QStringLiteral("\n ");
    // Text that is blank after trimming gives no record at all, which is how the recognizer comes
    // to skip blank partials.
    EXPECT_FALSE(buildPartialObservation(partial, 0, std::nullopt).has_value());
}
} // namespace
