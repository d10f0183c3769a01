/*
 * Runs a whole prompting session without a real microphone, speech model, camera or screen.
 * SessionHarness overrides the providers with its own members, and open() creates a session for
 * the test's host and takes it through set-up and the first frame. After that the test drives it:
 * settle() and settleUntil() pump frames and events while fake time stands still, and advanceMs()
 * and advanceUntil() move the time. What the session does can then be read from the host,
 * analytics, video and keep-awake fakes. At the end sessions go before the container, and queued
 * events run before the members they use are destroyed.
 */
#pragma once
// A prompting session on fakes: the speech platform and alignment workers are scripted, time is
// a fake clock with fake timers, frames are pumped by hand and the host records what it shows.
#include "support/speech/SessionFakes.h"
#include "support/teleprompter/FollowTestSupport.h"

#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/MethodChannel.h"
#include "core/SharedPreferencesProvider.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/RecognizerProviders.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"
#include "teleprompter/session/PrompterSessionAnalyticsScreen.h"
#include "teleprompter/session/TeleprompterSession.h"

namespace sessiontest {

struct FakeHost : TeleprompterSessionHost {
    // Set to false to play a screen that has gone away while the session is still working.
    bool mountedFlag = true;
    QList<PrompterSnack> snacks;
    int hides = 0;
    int closes = 0;
    int shown = 0; // showPrompter() calls
    QStringList dialogs;
    // Dialogs are answered in already finished futures, so this and confirmAnswer must be set
    // before the step that asks.
    bool dialogAnswer = true;
    bool confirmAnswer = true;

    bool isMounted() const override { return mountedFlag; }
    void showSnack(const PrompterSnack &snack) override { snacks.append(snack); }
    void hideSnack() override { ++hides; }
    QFuture<bool> showMicrophoneExplanationDialog(const QString &purpose) override
    {
        dialogs << purpose;
        return readyFuture(dialogAnswer);
    }
    QFuture<bool> confirmStopRecording() override { return readyFuture(confirmAnswer); }
    void closeRoute() override { ++closes; }
    void showPrompter() override { ++shown; }
    // Includes messages that were hidden since, because hideSnack() only counts.
    QStringList snackTexts() const
    {
        QStringList texts;
        for (const auto &s : snacks)
            texts << s.text;
        return texts;
    }
};

struct FakeAnalytics : PrompterSessionAnalyticsService {
    QStringList ends; // "dispose" or "exit" with the counters
    // When set, the exit report returns this future and the test has to complete it. The line in
    // ends is written before that, and trackSessionEnd() is not affected.
    std::optional<Completer<void>> hangExit;
    void startSessionAnalytics(PrompterSessionAnalyticsScreen &screen, const OraScript &script) override
    {
        // A second start keeps the running analytics, including the title of the first script.
        if (!screen.sessionAnalytics())
            screen.sessionAnalytics() = PrompterSessionAnalytics{script.title};
    }
    QFuture<void> trackSessionEnd(PrompterSessionAnalyticsScreen &screen, const QString &reason) override
    {
        if (!screen.sessionAnalytics())
            return readyFuture();
        const PromptingSessionCounters &c = screen.sessionCounters();
        ends << QStringLiteral("%1 pauses=%2 resumes=%3").arg(reason).arg(c.pauseCount).arg(c.resumeCount);
        // Clearing the analytics makes a repeated end a no-op, so one started session gives one
        // line here, such as "dispose pauses=1 resumes=0".
        screen.sessionAnalytics().reset();
        return readyFuture();
    }
    QFuture<void> trackSessionEndOnExit(const PrompterSessionAnalytics &, const PromptingSessionCounters &c) override
    {
        // Has no screen whose analytics it could clear, so each call adds a line, even a repeated
        // one.
        ends << QStringLiteral("exit pauses=%1 resumes=%2").arg(c.pauseCount).arg(c.resumeCount);
        if (hangExit)
            return hangExit->future();
        return readyFuture();
    }
};

struct FakeVideo : PrompterVideoRecording {
    // Set by the test; disposing of the video session leaves it unchanged.
    VideoRecordingPhase phase = VideoRecordingPhase::idle;
    int disposals = 0;
    std::optional<Completer<void>> hangDispose;
    VideoRecordingPhase recordingState() const override { return phase; }
    QFuture<void> disposeVideoSession() override
    {
        // Counted before a possible hang, so a test can see that disposal has begun while its
        // future is still pending.
        ++disposals;
        return hangDispose ? hangDispose->future() : readyFuture();
    }
};

// The keep-awake switch: records each apply and finishes it at once.
struct FakeKeepAwake {
    QList<bool> applies;
    bool holding = false;
    KeepAwakeApply apply()
    {
        // The returned function writes to this object through its address, so the object must stay
        // in place for as long as a session may call it. Repeated values are recorded too.
        return [this](bool enabled) {
            applies << enabled;
            holding = enabled;
            return readyFuture();
        };
    }
};

// Answers the microphone channel with a fixed status and request result.
struct FakeMicrophoneHost {
    // Declared before the two messengers, which are built on it. The handler sits on the host
    // side, and the app is given the engine side.
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    BinaryMessenger engine{QStringLiteral("main"), hub};
    QString status = QStringLiteral("authorized");
    QString statusAfterRequest = QStringLiteral("denied");
    bool grant = false;
    int requests = 0;
    int settingsOpened = 0;
    bool hasSettings = true; // the desktop has sound settings to open

    FakeMicrophoneHost()
    {
        // The handler captures this object's address, so a FakeMicrophoneHost must not be moved or
        // copied once built.
        MethodChannel(QString::fromLatin1(microphonePermissionChannelName), &host)
            .setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
                if (call.method == QStringLiteral("getStatus"))
                    return respond(MethodResult::success(status));
                if (call.method == QStringLiteral("request")) {
                    ++requests;
                    // The result also changes what later getStatus calls report. With the
                    // defaults, the status goes from authorized to denied after a request, which
                    // is answered with false.
                    status = grant ? QStringLiteral("authorized") : statusAfterRequest;
                    return respond(MethodResult::success(grant));
                }
                if (call.method == QStringLiteral("canOpenSettings"))
                    return respond(MethodResult::success(hasSettings));
                // Reached by whatever method name was not matched above, so an unexpected call
                // also raises this count.
                ++settingsOpened;
                respond(MethodResult::success());
            });
    }
};

inline OraScript scriptNamed(const QString &title, const QString &content, qint64 id = 1)
{
    OraScript script;
    script.id = id;
    // Derived from the id, so scripts that should count as different need different ids: 1 gives
    // uuid-1 and 2 gives uuid-2.
    script.uuid = QStringLiteral("uuid-") + QString::number(id);
    script.title = title;
    script.content = content;
    return script;
}

class SessionHarness
{
public:
    // Pass std::nullopt to run with no script selected.
    explicit SessionHarness(std::optional<OraScript> script = scriptNamed(QStringLiteral("Talk"),
                                                                          QStringLiteral("hello world this is a test")),
                            std::vector<ProviderOverride> extra = {})
    {
        // The owner is static state that outlives a harness. It is cleared here and again in the
        // destructor so that one test's owner does not carry over into the next.
        KeepAwakeSerializer::clearOwner();
        auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        AlignmentActorClientEnvironment environment;
        environment.timers = platform.timers.get();
        environment.clock = platform.clock.get();
        environment.workerFactory = workers.factory();
        std::vector<ProviderOverride> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            speechClockProvider.overrideWithValue(platform.clock),
            speechTimerSchedulerProvider.overrideWithValue(platform.timers),
            effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
            alignmentActorEnvironmentProvider.overrideWithValue(environment),
            recognizerFactoryProvider.overrideWithValue([this](const AppSettings &, const QString &language) {
                // Built when the session asks for it, so outcomes scripted on platform after the
                // harness is constructed still count if set before that request.
                return readyFuture(std::static_pointer_cast<SpeechRecognizer>(platform.recognizer(language)));
            }),
            engineMessengerProvider.overrideWithValue(&microphone.engine),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<FrameScheduler>(&frames, [](FrameScheduler *) {})),
            selectedScriptProvider.overrideWithValue(script),
            prompterVideoRecordingProvider.overrideWithValue(video),
            prompterSessionAnalyticsProvider.overrideWithValue(analytics),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(overrides);
    }
    ~SessionHarness()
    {
        // Drops the harness's share only. A test that keeps its own pointer to a session has to
        // let go of it before the harness is destroyed, as the session was created on this
        // container.
        sessions.clear();
        container.reset();
        drainEvents();
        KeepAwakeSerializer::clearOwner();
    }

    std::shared_ptr<TeleprompterSession> open(FakeHost &host)
    {
        auto session = TeleprompterSession::create(*container, host,
                                                   {platform.clock.get(), platform.timers.get(), keepAwake.apply()});
        session->setUp();
        session->onFirstFrame();
        // Keeps the session alive until the harness is destroyed, so declare the host before the
        // harness to have it outlive the session.
        sessions.append(session);
        return session;
    }
    // Runs frames and the event loop until the session is prepared (or has given up).
    void settle()
    {
        // A frame can queue events and an event can ask for another frame, so the two alternate.
        // The fixed count ends the loop even if the session never comes to rest, and nothing
        // reports that case.
        for (int i = 0; i < 20; ++i) {
            driver.pumpUntilSettled();
            drainEvents();
        }
    }
    // Pumps frames and the event loop until condition holds (work on other threads takes real time).
    bool settleUntil(const std::function<bool()> &condition)
    {
        // Fake timers do not fire here, so a condition that depends on a timeout needs
        // advanceUntil(). The result tells whether the condition was met and has to be checked by
        // the caller.
        return waitUntil([&] {
            driver.pumpUntilSettled();
            QCoreApplication::processEvents();
            return condition();
        });
    }
    // Moves fake time in 100 ms steps until condition holds.
    bool advanceUntil(const std::function<bool()> &condition)
    {
        return waitUntil([&] {
            // Time moves before the condition is tested, so even one that already holds costs 100
            // ms of fake time.
            platform.timers->advanceMs(100);
            driver.pumpUntilSettled();
            QCoreApplication::processEvents();
            return condition();
        });
    }
    void advanceMs(int ms)
    {
        // Small steps let work queued by one timer run before later timers are due. The total is
        // rounded up to a multiple of 50: 120 takes three steps and moves 150 ms. Frames are not
        // pumped, and zero only drains events.
        for (int t = 0; t < ms; t += 50) {
            platform.timers->advanceMs(50);
            QCoreApplication::processEvents();
        }
        drainEvents();
    }
    SpeechRecognitionState state() { return container->read(speechRecognitionStateProvider); }
    PrompterStartPhase phaseOf(const std::shared_ptr<TeleprompterSession> &s) { return s->startCoordinator()->phase(); }

    QTemporaryDir dir;
    FakeSpeechPlatform platform;
    followtest::ScriptedActorWorkers workers;
    FakeMicrophoneHost microphone;
    FrameScheduler frames;
    // Bound to frames in its initialiser, so frames has to be declared before it.
    ManualFrameDriver driver{frames};
    std::shared_ptr<FakeVideo> video = std::make_shared<FakeVideo>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    FakeKeepAwake keepAwake;
    std::unique_ptr<ProviderContainer> container;
    QList<std::shared_ptr<TeleprompterSession>> sessions;
};

} // namespace sessiontest
