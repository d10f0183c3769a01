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
// It composes the parts, each with one job, on top of where the session stands
// (PromptingSessionState):
//   PromptingSessionPreparation  the follow session and the script, after the first frame
//   PrompterMicrophoneAccess     the microphone permission and the sound settings
//   PrompterListeningStart       play and pause, the start sequence and its failure
//   PrompterListeningStop        the Stop control and the bounded stop of recognition
//   BoundedSpeechStop            the recogniser's stop within its limit, else its reset
//   PromptingSessionExit         the exit's background release and the disposal's
//   PrompterBackgroundPolicy     the app going behind and coming back
//   PrompterSpeechReactions      recognised text, listening and the alignment's health
//   PrompterSettingsReactions    settings changes
//   PrompterOutputLink           the prompter output
//   PrompterOnScreenClaim        which session is the one on screen
//   PrompterVideoStopScreen      what the recording's stop flow uses of the session
//   RecognizerWarmUp             the recogniser's warm-up
#include "core/Clock.h"
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "recording/RecordingClock.h"
#include "speech/SpeechObservation.h"
#include "teleprompter/session/KeepAwakeHandle.h"
#include "teleprompter/session/PrompterStartCoordinator.h"
#include "teleprompter/session/PromptingSessionServices.h"
#include "teleprompter/session/TeleprompterSessionHost.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class BinaryMessenger;
class BoundedSpeechStop;
class PrompterBackgroundPolicy;
class PrompterListeningStart;
class PrompterListeningStop;
class PrompterMicrophoneAccess;
class PrompterOnScreenClaim;
class PrompterOutputLink;
class PrompterSettingsReactions;
class PrompterSpeechReactions;
class PrompterVideoStopScreen;
class PromptingSessionExit;
class PromptingSessionPreparation;
class PromptingSessionState;
class RecognizerWarmUp;
class VoiceFollowController;

// Time and the platform's keep-awake switch; tests pass fakes.
struct TeleprompterSessionEnvironment {
    const Clock *clock = nullptr;     // appClock() when null
    TimerScheduler *timers = nullptr; // a QtTimerScheduler of the session when null
    KeepAwakeApply keepAwake;         // the screen saver service when empty
};

class TeleprompterSession : public std::enable_shared_from_this<TeleprompterSession>
{
public:
    static std::shared_ptr<TeleprompterSession> create(ProviderContainer &container, TeleprompterSessionHost &host,
                                                       TeleprompterSessionEnvironment environment = {});
    ~TeleprompterSession();
    TeleprompterSession(const TeleprompterSession &) = delete;
    TeleprompterSession &operator=(const TeleprompterSession &) = delete;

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
    QFuture<void> setKeepScreenAwake(bool enabled) { return m_keepAwake->setKeepScreenAwake(enabled); }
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
    bool isPrepared() const;
    bool keyHintRaised() const;
    const std::optional<SpeechObservation> &latestObservation() const;
    std::function<void()> onLatestObservationChanged;
    qint64 sessionEpochCopy() const;
    const PromptingSessionCounters &counters() const;
    bool hasSessionAnalytics() const;
    const void *onScreenOwnerToken() const;
    KeepAwakeHandle &keepAwake() { return *m_keepAwake; }
    std::optional<QFuture<void>> pendingExitFuture() const;
    bool isDisposed() const;
    bool isScreenMounted() const;
    bool isScreenExiting() const;
    // Null once the output is detached (exit, disposal).
    const std::shared_ptr<PrompterOutputCoordinator> &outputCoordinator() const;
    // The start time and shown duration of the recording, for the camera control bar.
    RecordingClock &recordingClock() { return *m_recordingClock; }
    // Where the session stands; session analytics works on it.
    PromptingSessionState &state() { return *m_state; }

private:
    TeleprompterSession(ProviderContainer &container, TeleprompterSessionHost &host,
                        TeleprompterSessionEnvironment environment);
    void build(ProviderContainer &container, TeleprompterSessionHost &host);

    // A pending exit or release keeps the parts (and resumes) after the container may have gone.
    ProviderContainerHandle m_container;
    TeleprompterSessionHost &m_host;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerScheduler> m_timers;
    std::shared_ptr<KeepAwakeHandle> m_keepAwake;
    std::shared_ptr<PrompterStartCoordinator> m_startCoordinator;
    std::shared_ptr<RecordingClock> m_recordingClock = std::make_shared<RecordingClock>();

    std::shared_ptr<VoiceFollowController> m_follow;
    BinaryMessenger *m_messenger = nullptr;
    std::shared_ptr<PromptingSessionState> m_state;
    std::shared_ptr<RecognizerWarmUp> m_warmUp;
    std::shared_ptr<BoundedSpeechStop> m_speechStop;
    std::shared_ptr<PrompterMicrophoneAccess> m_microphone;
    std::shared_ptr<PrompterOutputLink> m_output;
    std::shared_ptr<PrompterOnScreenClaim> m_onScreen;
    std::shared_ptr<PromptingSessionPreparation> m_preparation;
    std::shared_ptr<PrompterListeningStart> m_listeningStart;
    std::shared_ptr<PrompterListeningStop> m_listeningStop;
    std::shared_ptr<PromptingSessionExit> m_exit;
    std::shared_ptr<PrompterBackgroundPolicy> m_background;
    std::unique_ptr<PrompterSpeechReactions> m_speechReactions;
    std::unique_ptr<PrompterSettingsReactions> m_settingsReactions;
    std::shared_ptr<PrompterVideoStopScreen> m_videoStopScreen;
    std::shared_ptr<PrompterVideoRecording> m_video;
    std::unique_ptr<QObject> m_lifetime = std::make_unique<QObject>(); // gone with the disposal
};
