// Voice follow end to end: espeak-ng's "hello world" played as the microphone into the
// decode worker process with the tiny test model; its observations go through the real
// alignment actor and the visual focus moves.
#include "RecordedSpeech.h"
#include "support/teleprompter/FollowTestSupport.h"

#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerWorkerClient.h"

#include <QFileInfo>

using namespace followtest;

namespace {
const QString dataDir = QStringLiteral(SPEECH_TEST_DATA_DIR);

TEST(FollowEndToEndTest, SpeechMovesTheVisualFocusForwardOnly)
{
    // Both the model and the worker program come from the build, so a tree without them skips the
    // test and does not fail it.
    if (!QFileInfo::exists(dataDir + QStringLiteral("/good/model.int8.onnx")) ||
        !QFileInfo(QStringLiteral(DECODE_WORKER_PROGRAM)).isExecutable())
        GTEST_SKIP() << "decode worker or test model not built";
    QTemporaryDir dir;
    // Real timers are used here because the decoder is a separate process running in real time.
    // That is also why the waits below allow up to 30 seconds.
    QtTimerScheduler wavTimers;
    // Preferences and recognizer support files live in the temporary directory, which keeps the
    // test away from the user's own settings.
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    const QString support = dir.filePath(QStringLiteral("support"));
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(store),
        effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
        recordedspeech::recognizerOverride(wavTimers, support),
    });

    auto controller = container->read(voiceFollowControllerProvider);
    auto speech = container->read(speechProvider);
    // The test wires recognition to the controller itself: recognized text feeds the alignment and
    // speech activity feeds the decode steering. This has to happen before listening starts, or
    // early results would be lost.
    speech->addPartialListener(this, [controller](const SpeechObservation &o) { controller->handleRecognizedText(o); });
    speech->addSpeechActivityListener(this, [controller](bool active) { controller->onSpeechActivity(active); });
    controller->resetAlignmentSession();
    const QFuture<void> loaded = controller->loadScriptForAlignment(
        QStringLiteral("Hello world. This is a short test of the prompter following a voice."));
    // The script must be loaded before audio arrives, since observations need an installed actor
    // to go to.
    ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
    ASSERT_EQ(futureError(loaded), QString());

    qint64 highest = 0;
    bool neverBack = true;
    std::optional<VisualFocusUpdateSource> sourceAtEleven;
    // Each update is compared with the highest partial end so far, so one step back anywhere in
    // the run is remembered. The source is caught at the first update that reaches 11, the length
    // of "Hello world", because a later update could replace it.
    auto watch = container->listen(visualFocusProvider, [&](const VisualFocusState &, const VisualFocusState &next) {
        neverBack = neverBack && next.partialEndIndex >= highest;
        highest = std::max(highest, next.partialEndIndex);
        if (highest >= 11 && !sourceAtEleven)
            sourceAtEleven = container->read(visualFocusSourceProvider);
    });
    bool responsive = false;
    const QFuture<void> started = speech->startListening();
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 30000));
    ASSERT_EQ(futureError(started), QString());
    EXPECT_TRUE(container->read(highlightsActivatedProvider));
    EXPECT_TRUE(waitUntil(
        [&] {
            // Sampled on each pass of the wait, since the profile may have fallen back to normal
            // by the time the focus arrives.
            responsive = responsive || speech->requestedDecodeProfile() == RealtimeDecodeProfile::responsive;
            return highest >= 11;
        },
        30000));
    EXPECT_TRUE(neverBack);
    EXPECT_EQ(sourceAtEleven, VisualFocusUpdateSource::speechAdvance);
    EXPECT_TRUE(responsive);
    // A duration exists just for a request and a response with the same trace key, so one entry
    // proves a full round trip to the actor.
    const StageDurationRing *roundTrips = controller->trace().stageDurations(
        TeleprompterTraceStage::matchWorkerRequestSent, TeleprompterTraceStage::matchWorkerResponse);
    ASSERT_NE(roundTrips, nullptr);
    EXPECT_GE(roundTrips->count(), 1);
    EXPECT_GE(controller->trace().stageCount(TeleprompterTraceStage::partialPublished), 1);

    // Shutdown goes from the source outwards: stop recognition, close the listener that writes to
    // locals, dispose the recognizer, then drop the container. The temporary directory and the
    // timers outlive all of it.
    const QFuture<void> stopped = speech->stopRecognition();
    ASSERT_TRUE(waitUntil([&] { return stopped.isFinished(); }, 10000));
    watch.close();
    auto build = container->read(recognizerProvider);
    // A build that failed is finished but holds no result, and asking such a future for one is not
    // allowed.
    if (build.isFinished() && build.resultCount() > 0) {
        const QFuture<void> disposed = build.result()->dispose();
        waitUntil([&] { return disposed.isFinished(); }, 10000);
    }
    container.reset();
    drainEvents();
}

} // namespace
