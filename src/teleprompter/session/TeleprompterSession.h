#pragma once
// One prompting session, headless: the state of the teleprompter screen, its set-up, start,
// stop, exit, disposal and reactions. The screen owns it, tells it when it is mounted, when its
// first frame has been drawn and when it goes away, and draws what it holds; what the session
// shows goes through TeleprompterSessionHost.
//
//   auto session = TeleprompterSession::create(container, host);
//   session->setUp();                 // when the screen starts
//   session->toggleVoiceFollow();     // play/pause, Space, Retry
//   session->exitPrompterSession();   // Esc, Exit, close, back
//   session->dispose();               // when the screen goes away
//
// TeleprompterSession.cpp holds the set-up, the preparation and the start; the other parts are
// in TeleprompterSession<Part>.cpp: Reactions, Microphone, SpeechStop, Exit, Background. The
// recogniser's warm-up is a RecognizerWarmUp of its own.
#include "core/Clock.h"
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "recording/RecordingClock.h"
#include "speech/SpeechObservation.h"
#include "speech/decoder/SpeechEnums.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterSessionAnalyticsScreen.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionServices.h"
#include "teleprompter/session/RecognizerWarmUp.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class MicrophonePermission;
class SpeechProvider;
class VoiceFollowController;

struct PrompterSnack {
    QString text;
    QString actionLabel; // empty: no action, gone after durationMs
    std::function<void()> action;
    static constexpr int durationMs = 4000;
    static constexpr int sideMargin = 12;
    // Clear of the control bars while they show.
    static int bottomMargin(int bottomSafeInset, bool controlsVisible)
    {
        return bottomSafeInset + (controlsVisible ? 104 : 20);
    }
};

class TeleprompterSessionHost
{
public:
    virtual ~TeleprompterSessionHost() = default;
    virtual bool isMounted() const = 0;
    // Hides the current snack bar first.
    virtual void showSnack(const PrompterSnack &snack) = 0;
    virtual void hideSnack() = 0;
    // "Continue" gives true; "Not now" or any other dismissal false.
    virtual QFuture<bool> showMicrophoneExplanationDialog(const QString &purpose) = 0;
    virtual QFuture<bool> confirmStopRecording() = 0;
    virtual void closeRoute() = 0;
    // The follow session is prepared: show the prompter in place of the loading indicator.
    virtual void sessionPrepared() {}
};

// Time and the platform's keep-awake switch; tests pass fakes.
struct TeleprompterSessionEnvironment {
    const Clock *clock = nullptr;     // appClock() when null
    TimerScheduler *timers = nullptr; // a QtTimerScheduler of the session when null
    KeepAwakeApply keepAwake;         // the screen saver service when empty
};

class TeleprompterSession : public std::enable_shared_from_this<TeleprompterSession>,
                            public PrompterSessionAnalyticsScreen
{
public:
    static constexpr int stopLimitMs = 3000;
    static constexpr int videoDisposeLimitMs = 10000;
    static constexpr int sessionEndLimitMs = 5000;
    static constexpr qint64 stopGuardMicros = 1'200'000;

    static std::shared_ptr<TeleprompterSession> create(ProviderContainer &container, TeleprompterSessionHost &host,
                                                       TeleprompterSessionEnvironment environment = {});
    ~TeleprompterSession();

    void setUp();
    // After the screen's first frame: publish the on-screen owner, prepare the follow session.
    void onFirstFrame();
    void dispose();

    QFuture<void> prepareFollowSession();
    QFuture<void> toggleVoiceFollow();
    QFuture<void> cancelStartSequence() { return m_startCoordinator->cancelStartSequence(); }
    QFuture<void> handlePrimaryStop();
    QFuture<std::optional<QString>> requestStopRecognition(QString reason, bool keepHighlight = false);
    QFuture<void> exitPrompterSession();
    QFuture<void> handleAppBackground();
    void onAppLifecycleChanged(AppLifecycleState state);
    void rewindPrompter();
    QFuture<void> setKeepScreenAwake(bool enabled) { return m_keepAwake.setKeepScreenAwake(enabled); }
    // The chrome's dock and restore: the home's top-strip toggle, flipped only while mounted.
    QFuture<void> toggleTopStripFromPrompter();
    // The desktop's sound settings, offered when a start found no input device: whether the host
    // has them (never fails), and opening them (errors ignored).
    QFuture<bool> canOpenSoundSettings() const;
    void openSoundSettings();
    // Shows the speech model's folder in the file manager, made first so there is one to open;
    // a snack bar says so when that does not work.
    void openSpeechModelFolder(const QString &folder);

    // What the screen draws.
    const std::shared_ptr<PrompterStartCoordinator> &startCoordinator() const { return m_startCoordinator; }
    bool isPrepared() const { return m_prepared; }
    bool keyHintRaised() const { return m_keyHint; }
    const std::optional<SpeechObservation> &latestObservation() const { return m_latestObservation; }
    std::function<void()> onLatestObservationChanged;
    qint64 sessionEpochCopy() const { return m_sessionEpochCopy; }
    const PromptingSessionCounters &counters() const { return m_counters; }
    bool hasSessionAnalytics() const { return m_analytics.has_value(); }
    const void *onScreenOwnerToken() const { return m_ownerToken.get(); }
    KeepAwakeHandle &keepAwake() { return m_keepAwake; }
    std::optional<QFuture<void>> pendingExitFuture() const { return m_pendingExit; }
    bool isDisposed() const { return m_disposed; }
    // Null once the output is detached (exit, disposal).
    const std::shared_ptr<PrompterOutputCoordinator> &outputCoordinator() const { return m_output; }
    // The start time and shown duration of the recording, for the camera control bar.
    RecordingClock &recordingClock() { return m_recordingClock; }

    // PrompterSessionAnalyticsScreen
    std::optional<PrompterSessionAnalytics> &sessionAnalytics() override { return m_analytics; }
    PromptingSessionCounters &sessionCounters() override { return m_counters; }
    AppLifecycleState appLifecycleState() const override { return m_lifecycle; }
    bool isScreenMounted() const override { return mounted(); }
    bool isScreenExiting() const override { return m_exitStarted; }
    bool isScreenDisposed() const override { return m_disposed; }

private:
    TeleprompterSession(ProviderContainer &container, TeleprompterSessionHost &host,
                        TeleprompterSessionEnvironment environment);

    struct ExitRecord;
    class VideoStopAdapter;

    // False once the container has gone too: a continuation that resumes after the quit stops there.
    bool mounted() const { return !m_disposed && m_container && m_host.isMounted(); }
    bool sessionCurrent() const;
    SpeechRecognitionState recognitionState() const;
    const AppSettings settings() const;
    void showSnackMessage(const QString &text);
    void addPostFrame(std::function<void()> callback);

    void onAlignmentHealthChanged(int health);
    void onRecognitionObservation(const SpeechObservation &observation);
    void onSpeechStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next);
    void onScreenSettingsChanged(const AppSettings &previous, const AppSettings &next);
    void installScreenProviderListeners();
    void publishOnScreenOwner();
    void withdrawOnScreenOwner();
    void detachPrompterOutput();

    QFuture<bool> ensureMicrophonePermission(QString purpose);
    bool showMicrophoneDeniedSnack(MicrophonePermissionStatus status);
    QFuture<void> armSpeechForSession();
    QFuture<void> cancelPreparedStart(std::optional<QFuture<void>> prepare);
    void reportPrompterStartFailure(std::exception_ptr error, PrompterStartPhase phase);

    QFuture<std::optional<QString>> stopRecognitionWithTimeout(std::shared_ptr<SpeechProvider> speech);
    static QFuture<void> stopSpeechSessionForStop(std::shared_ptr<SpeechProvider> speech);
    QFuture<void> forceResetSpeechSession(std::shared_ptr<SpeechProvider> speech);
    std::shared_ptr<ExitRecord> captureExitResources();
    QFuture<void> runVideoStopForExit(std::shared_ptr<ExitRecord> record);
    QFuture<void> disposeVideoSessionOnce(std::shared_ptr<PrompterVideoRecording> video);
    QFuture<void> releaseSessionResources(std::shared_ptr<ExitRecord> record);
    QFuture<void> releaseOnDispose();
    QFuture<void> releaseKeepAwake();
    QFuture<void> stopListeningInBackground();
    void handleAppResumed();
    void clearPendingExitFuture(int id);

    // A pending exit or release keeps the session (and resumes) after the container may have gone.
    ProviderContainerHandle m_container;
    TeleprompterSessionHost &m_host;
    const Clock &m_clock;
    std::unique_ptr<TimerScheduler> m_ownTimers;
    TimerScheduler &m_timers;
    KeepAwakeHandle m_keepAwake;
    std::shared_ptr<PrompterStartCoordinator> m_startCoordinator;
    std::unique_ptr<MicrophonePermission> m_permission;

    std::shared_ptr<SpeechProvider> m_speech;
    std::shared_ptr<VoiceFollowController> m_follow;
    std::shared_ptr<PrompterVideoRecording> m_video;
    std::shared_ptr<VideoStopAdapter> m_videoStopScreen;
    RecordingClock m_recordingClock;
    std::shared_ptr<PrompterSessionAnalyticsService> m_analyticsService;
    std::shared_ptr<PrompterOutputCoordinator> m_output;
    std::vector<ProviderSubscription> m_subscriptions;
    std::vector<ProviderSubscription> m_outputSubscriptions;
    std::shared_ptr<int> m_ownerToken;
    std::unique_ptr<QObject> m_lifetime = std::make_unique<QObject>(); // gone with the disposal
    AppLifecycleState m_lifecycle = AppLifecycleState::resumed;

    bool m_prepared = false;
    bool m_disposed = false;
    bool m_exitStarted = false;
    bool m_backgroundStopRunning = false;
    bool m_videoDisposeOnce = false;
    bool m_keyHint = false;
    qint64 m_sessionEpochCopy = 0;
    std::optional<PrompterSessionAnalytics> m_analytics;
    PromptingSessionCounters m_counters;
    std::optional<qint64> m_listeningStartedAtMicros;
    QSet<QString> m_listenedScriptKeys;
    std::optional<SpeechObservation> m_latestObservation;
    std::shared_ptr<RecognizerWarmUp> m_warmUp;
    std::optional<QFuture<void>> m_videoStopOnce;
    std::optional<QFuture<void>> m_pendingExit;
    // Kept whole: the error shown again after the stop may carry more than its text.
    std::exception_ptr m_startFailure;
    int m_pendingExitId = 0;
};
