// A prompting session end to end: espeak-ng's "hello world" played as the microphone into the
// decode worker process with the tiny test model, the real follow controller and alignment
// actor; the countdown runs on a fake clock, speech in real time.
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerWorkerClient.h"
#include "teleprompter/follow/FollowProviders.h"

#include <QFileInfo>

using namespace sessiontest;

namespace {
const QString speechDataDir = QStringLiteral(SPEECH_TEST_DATA_DIR);

TEST(PromptingSessionEndToEnd, StartListenStopAndExitGiveEverythingBack)
{
    // Both the model file and an executable worker program are needed, so a build without either
    // skips the test instead of failing it.
    if (!QFileInfo::exists(speechDataDir + QStringLiteral("/good/model.int8.onnx")) ||
        !QFileInfo(QStringLiteral(DECODE_WORKER_PROGRAM)).isExecutable())
        GTEST_SKIP() << "decode worker or test model not built";
    // The keep-awake owner outlives a single test, so it is cleared here and again at the end to
    // keep one test's hold out of the next.
    KeepAwakeSerializer::clearOwner();
    QTemporaryDir dir;
    // These are real Qt timers, so the recording plays in real time while the countdown and the
    // stop guard follow the fake clock below.
    QtTimerScheduler wavTimers;
    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    // The container gets this stack object through a shared_ptr with an empty deleter, so the
    // container has to be destroyed first. It is declared later and reset explicitly at the end,
    // which keeps that order.
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    FakeMicrophoneHost microphone;
    FakeKeepAwake keepAwake;
    auto analytics = std::make_shared<FakeAnalytics>();
    // Stays null until the session asks for a recorder. The factory below then fills it in by
    // reference, so the test can look at the very recorder the session used.
    std::shared_ptr<WavFileAudioRecorder> recorder;
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    const QString support = dir.filePath(QStringLiteral("support"));
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(store),
        effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
        recognizerEnvironmentProvider.overrideWithValue([&wavTimers, &recorder, support] {
            // Starts from the system environment and replaces four hooks: the model directory, the
            // support directory, the recorder and the worker client. Everything else stays as the
            // application has it.
            SherpaRecognizerEnvironment env = SherpaRecognizerEnvironment::system();
            // The requested asset name is ignored, so whatever model is asked for resolves to the
            // same test directory.
            env.modelDescriptor.resolveAppAssetsDir = [](const QString &) {
                return std::optional<QString>(speechDataDir + QStringLiteral("/good"));
            };
            env.modelDescriptor.applicationSupportDirectory = [support] { return support; };
            env.createRecorder = [&wavTimers, &recorder] {
                recorder = std::make_shared<WavFileAudioRecorder>(
                    speechDataDir + QStringLiteral("/hello-world-16k.wav"), wavTimers, 40, 20);
                return recorder;
            };
            // Decoding runs in a separate process, so this client is pointed at the worker program
            // that the build names.
            env.createWorkerClient = [] {
                auto worker = std::make_shared<ProcessRecognizerWorkerClient>();
                worker->client().setWorkerProgram(QStringLiteral(DECODE_WORKER_PROGRAM));
                return worker;
            };
            return env;
        }),
        engineMessengerProvider.overrideWithValue(&microphone.engine),
        frameSchedulerProvider.overrideWithValue(std::shared_ptr<FrameScheduler>(&frames, [](FrameScheduler *) {})),
        selectedScriptProvider.overrideWithValue(std::optional<OraScript>(
            scriptNamed(QStringLiteral("Talk"),
                        QStringLiteral("Hello world. This is a short test of the prompter following a voice.")))),
        prompterSessionAnalyticsProvider.overrideWithValue(analytics),
    });
    {
        AppSettings settings = container->read(settingsProvider);
        settings.debugMode = true;
        container->notifier(settingsProvider)->updateSettings(settings);
    }

    FakeHost host;
    auto session = TeleprompterSession::create(*container, host, {&clock, &timers, keepAwake.apply()});
    session->setUp();
    session->onFirstFrame();
    // Preparation and exit are waited for with frames being driven as well as events, because
    // waitUntil is given no other source of frames here.
    auto pumpFrames = [&] {
        driver.pumpUntilSettled();
        drainEvents();
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            pumpFrames();
            return session->isPrepared();
        },
        30000));

    using Seen = std::pair<PrompterStartPhase, int>;
    std::vector<Seen> seen;
    // Repeated notices with the same phase and second are dropped, so the list holds only the
    // transitions and can be compared exactly.
    session->startCoordinator()->addListener([&](const PrompterStartStateRef &state) {
        const Seen s{state->phase, state->remainingSeconds};
        if (seen.empty() || seen.back() != s)
            seen.push_back(s);
    });
    // The future stays open through preparing, countdown and starting, so the countdown has to be
    // driven before it can be waited for.
    QFuture<void> started = session->toggleVoiceFollow();
    ASSERT_TRUE(
        waitUntil([&] { return session->startCoordinator()->phase() == PrompterStartPhase::countdown; }, 30000));
    // 62 steps of 50 ms make 3100 ms, just past the three-second countdown. Events are processed
    // between steps so that each second's change is handled before the next tick, where one big
    // jump could merge them.
    for (int t = 0; t < 3100; t += 50) {
        timers.advanceMs(50);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 30000));
    EXPECT_EQ(futureError(started), QString());
    EXPECT_EQ(seen, (std::vector<Seen>{{PrompterStartPhase::preparing, 0},
                                       {PrompterStartPhase::countdown, 3},
                                       {PrompterStartPhase::countdown, 2},
                                       {PrompterStartPhase::countdown, 1},
                                       {PrompterStartPhase::starting, 0},
                                       {PrompterStartPhase::idle, 0}}));
    EXPECT_EQ(container->read(speechRecognitionStateProvider), SpeechRecognitionState::listening);

    container->read(prompterChromeControllerProvider)->revealPrompterControls();
    ASSERT_TRUE(waitUntil(
        [&] {
            // The alignment answers after the observation: wait for both.
            return session->latestObservation() &&
                   session->latestObservation()->text.toLower().contains(QStringLiteral("hello world")) &&
                   container->read(visualFocusProvider).partialEndIndex > 0;
        },
        30000));

    // Kept for two checks: Stop must leave the follow position exactly here, and exit must put it
    // back to zero.
    const VisualFocusState focusBeforeStop = container->read(visualFocusProvider);
    // A stop soon after speech starts is ignored, and the real seconds spent listening did not
    // move the fake clock. Without this step the stop would have no effect and the state would
    // remain listening.
    clock.advanceMs(1200);
    QFuture<void> stopped = session->handlePrimaryStop();
    ASSERT_TRUE(waitUntil([&] { return stopped.isFinished(); }, 30000));
    EXPECT_EQ(container->read(speechRecognitionStateProvider), SpeechRecognitionState::idle);
    EXPECT_EQ(container->read(visualFocusProvider), focusBeforeStop);

    // Exit runs on after the call returns, so the test polls until no exit future is pending and
    // keeps frames moving meanwhile.
    session->exitPrompterSession();
    ASSERT_TRUE(waitUntil(
        [&] {
            pumpFrames();
            return !session->pendingExitFuture();
        },
        30000));
    EXPECT_EQ(container->read(speechRecognitionStateProvider), SpeechRecognitionState::idle);
    // Dereferencing comes next, so a session that never created a recorder must end the test here.
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->isRecording());
    const VisualFocusState afterExit = container->read(visualFocusProvider); // the follow position is reset
    EXPECT_EQ(afterExit.lockedCharIndex, 0);
    EXPECT_EQ(afterExit.partialEndIndex, 0);
    // Shows that the position had moved before the stop. Otherwise the zeros after exit would
    // prove nothing.
    EXPECT_GT(focusBeforeStop.partialEndIndex, 0);
    EXPECT_FALSE(keepAwake.holding);
    EXPECT_EQ(container->read(prompterOnScreenOwnerProvider), nullptr);
    // The one successful start counts as a resume, while the primary stop does not count as a
    // pause.
    EXPECT_EQ(analytics->ends, QStringList{QStringLiteral("exit pauses=0 resumes=1")});
    EXPECT_EQ(host.closes, 1);
    // The session goes before the container it was created on, and events are drained after each
    // so that deferred work runs while the fakes on the stack still exist.
    session->dispose();
    session.reset();
    drainEvents();
    container.reset();
    drainEvents();
    KeepAwakeSerializer::clearOwner();
}

} // namespace
