/*
 * Builds the parts of one prompting session, wires them together and passes the screen's calls on
 * to them. create() makes the whole graph, setUp() connects it to the providers and the output,
 * onFirstFrame() publishes the on-screen claim and prepares the follow session, and dispose()
 * takes the connections down again. The parts share one PromptingSessionState, through which they
 * learn that the session is leaving or gone. Little is decided here: starting, stopping, exit and
 * background handling each belong to a part, and their futures are returned as they come.
 */
#include "teleprompter/session/TeleprompterSession.h"

#include "core/AsyncSupport.h"
#include "core/DesktopWindowCommands.h"
#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/PendingDisposals.h"
#include "core/UrlLauncher.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/BoundedSpeechStop.h"
#include "teleprompter/session/PrompterBackgroundPolicy.h"
#include "teleprompter/session/PrompterListeningStart.h"
#include "teleprompter/session/PrompterListeningStop.h"
#include "teleprompter/session/PrompterMicrophoneAccess.h"
#include "teleprompter/session/PrompterOnScreenClaim.h"
#include "teleprompter/session/PrompterOutputLink.h"
#include "teleprompter/session/PrompterSettingsReactions.h"
#include "teleprompter/session/PrompterSpeechReactions.h"
#include "teleprompter/session/PrompterVideoStopScreen.h"
#include "teleprompter/session/PromptingSessionExit.h"
#include "teleprompter/session/PromptingSessionPreparation.h"
#include "teleprompter/session/PromptingSessionState.h"
#include "teleprompter/session/RecognizerWarmUp.h"
#include "teleprompter/session/RecordingPrompterVideo.h"
#include "teleprompter/session/ScreenSaverKeepAwake.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// What the environment lends, held as its parts hold everything else; the lender outlives them.
template<class T>
std::shared_ptr<T> lent(T &object)
{
    // The empty deleter makes this a shared pointer that never frees its object. Copies do not
    // prolong the object's life, so the lender has to outlast every part that keeps one.
    return std::shared_ptr<T>(&object, [](T *) {});
}

} // namespace

std::shared_ptr<TeleprompterSession> TeleprompterSession::create(ProviderContainer &container,
                                                                 TeleprompterSessionHost &host,
                                                                 TeleprompterSessionEnvironment environment)
{
    std::shared_ptr<TeleprompterSession> session(new TeleprompterSession(container, host, std::move(environment)));
    // Separate from the constructor because build() calls weak_from_this(), which yields an empty
    // pointer until a shared_ptr owns the object.
    session->build(container, host);
    return session;
}

// m_clock and m_timers are dereferenced by the initialisers after them. Members are initialised in
// the order the class declares them, so these two must stay declared ahead of m_keepAwake and
// m_startCoordinator. A lent clock, scheduler or keep-awake function replaces the default; without
// a lent scheduler the session makes a QtTimerScheduler of its own.
TeleprompterSession::TeleprompterSession(ProviderContainer &container, TeleprompterSessionHost &host,
                                         TeleprompterSessionEnvironment environment)
    : m_container(container), m_host(host), m_clock(environment.clock ? lent(*environment.clock) : lent(appClock())),
      m_timers(environment.timers ? lent(*environment.timers) : std::make_shared<QtTimerScheduler>()),
      m_keepAwake(std::make_shared<KeepAwakeHandle>(
          environment.keepAwake ? environment.keepAwake : KeepAwakeApply([](bool enabled) {
              // The default hold goes to the process-wide service, so its cookie lives outside the
              // session and is not given back merely because the session is destroyed.
              return screenSaverKeepAwake().setEnabled(enabled);
          }),
          *m_timers)),
      m_startCoordinator(PrompterStartCoordinator::create(*m_clock, *m_timers))
{
}

// The order of construction is the order of need: each part is handed those made before it. The
// state comes first because nearly all of them take it, and the listening start precedes the
// listening stop, which receives it. A part moved above one it uses would be given a null pointer
// without any complaint from the compiler.
void TeleprompterSession::build(ProviderContainer &container, TeleprompterSessionHost &host)
{
    const std::shared_ptr<SpeechProvider> speech = container.read(speechProvider);
    m_follow = container.read(voiceFollowControllerProvider);
    m_video = container.read(prompterVideoRecordingProvider);
    m_messenger = container.read(engineMessengerProvider);
    const std::shared_ptr<PrompterSessionAnalyticsService> analytics = container.read(prompterSessionAnalyticsProvider);
    const std::shared_ptr<PrompterChromeController> chrome = container.read(prompterChromeControllerProvider);
    const std::shared_ptr<FrameScheduler> frames = container.read(frameSchedulerProvider);

    m_state = std::make_shared<PromptingSessionState>(m_container, host, m_follow);
    // The warm-up asks about the session through weak pointers, so its callbacks do not keep the
    // state alive.
    std::weak_ptr<PromptingSessionState> weakState = m_state;
    m_warmUp = RecognizerWarmUp::create(speech, m_messenger,
                                        {[weakState] {
                                             const auto state = weakState.lock();
                                             return state && state->mounted();
                                         },
                                         [weakState] {
                                             const auto state = weakState.lock();
                                             // A state that has gone counts as leaving, just as it
                                             // counts as not mounted above. Both answers make the
                                             // quiet warm-up stop.
                                             return !state || state->isExitStarted();
                                         }});
    m_speechStop = std::make_shared<BoundedSpeechStop>(m_timers);
    m_microphone =
        std::make_shared<PrompterMicrophoneAccess>(m_state, std::make_shared<MicrophonePermission>(m_messenger));
    m_output =
        std::make_shared<PrompterOutputLink>(m_container, container.read(prompterOutputCoordinatorFactoryProvider));
    m_onScreen = std::make_shared<PrompterOnScreenClaim>(m_container, frames);
    m_preparation = std::make_shared<PromptingSessionPreparation>(
        PromptingSessionPreparation::Parts{m_state, m_follow, analytics, m_keepAwake, m_warmUp, frames, m_timers});
    m_listeningStart = std::make_shared<PrompterListeningStart>(m_state, m_preparation, m_startCoordinator, speech,
                                                                m_warmUp, m_microphone, m_clock);
    m_listeningStop = std::make_shared<PrompterListeningStop>(PrompterListeningStop::Parts{
        m_state, m_startCoordinator, m_listeningStart, m_speechStop, m_keepAwake, speech, m_follow, m_video, m_clock});
    m_exit = std::make_shared<PromptingSessionExit>(PromptingSessionExit::Parts{
        m_state, m_startCoordinator, m_output, m_onScreen, m_speechStop, m_timers, m_keepAwake, speech, m_follow,
        m_video, analytics, container.read(pendingDisposalsProvider)});
    m_background = std::make_shared<PrompterBackgroundPolicy>(
        PrompterBackgroundPolicy::Parts{m_state, m_startCoordinator, m_keepAwake, speech, m_video, analytics, chrome});
    // The session owns the speech reactions, so a strong pointer in their callback would form a
    // cycle and the destructor would never run.
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    m_speechReactions = std::make_unique<PrompterSpeechReactions>(
        m_container, PrompterSpeechReactions::Parts{m_state, speech, m_follow, m_keepAwake, chrome, [weak] {
                                                        const auto session = weak.lock();
                                                        // The callback is looked up at each observation, so
                                                        // the screen may set it after create(), and
                                                        // dispose() can silence it by clearing it.
                                                        if (session && session->onLatestObservationChanged)
                                                            session->onLatestObservationChanged();
                                                    }});
    m_settingsReactions = std::make_unique<PrompterSettingsReactions>(
        PrompterSettingsReactions::Parts{m_state, m_follow, m_output, m_keepAwake});
    m_videoStopScreen = std::make_shared<PrompterVideoStopScreen>(PrompterVideoStopScreen::Parts{
        weak, m_state, m_startCoordinator, m_speechStop, speech, m_follow, m_keepAwake, m_recordingClock});
}

TeleprompterSession::~TeleprompterSession()
{
    // Null when a provider read in build() threw before the warm-up was made; the session is
    // already owned by then, so this destructor still runs.
    if (m_warmUp)
        m_warmUp->cancel();
}

void TeleprompterSession::setUp()
{
    ProviderContainer &container = *m_container;
    // Only this implementation needs the stop screen; another recording service from the provider
    // is left as it is. Without the attachment, its stopVideoForExit() would find no screen and
    // return finished without stopping anything.
    if (const auto recording = std::dynamic_pointer_cast<RecordingPrompterVideo>(m_video))
        recording->attachScreen(m_videoStopScreen);
    m_speechReactions->listen();
    m_background->listen(container);
    m_settingsReactions->listen(container);
    // The output gets a weak pointer to the session, and the script language as the settings have
    // it at this moment.
    m_output->attach(weak_from_this(), m_host, m_state->settings().language);
}

void TeleprompterSession::onFirstFrame()
{
    m_onScreen->publish();
    // The future is not awaited here, so the first frame is not held up by the preparation.
    prepareFollowSession();
}

void TeleprompterSession::dispose()
{
    // A second call does nothing; the steps below run once for a session.
    if (m_state->isDisposed())
        return;
    // The listeners go first, so that no provider change reaches a session that is half taken
    // down.
    m_speechReactions->detach();
    m_background->detach();
    m_settingsReactions->detach();
    m_output->detach();
    m_onScreen->withdrawAfterFrame();
    // From here mounted() is false, and continuations that check it stop. It comes before the
    // coordinator's disposal and the final exit step, so both already find the session marked as
    // gone.
    m_state->markDisposed();
    m_startCoordinator->dispose();
    m_exit->endOnDispose();
    onLatestObservationChanged = nullptr;
    // Destroying this object clears the QPointer that toggleTopStripFromPrompter() handed out,
    // which tells a toggle still under way that its session has ended.
    m_lifetime.reset();
    // Drops a quiet warm-up still waiting for its delay; one that has already begun checks the
    // session for itself.
    m_warmUp->cancel();
}

QFuture<void> TeleprompterSession::prepareFollowSession()
{
    return m_preparation->prepareFollowSession();
}

QFuture<void> TeleprompterSession::toggleVoiceFollow()
{
    return m_listeningStart->toggleVoiceFollow();
}

QFuture<void> TeleprompterSession::handlePrimaryStop()
{
    return m_listeningStop->handlePrimaryStop();
}

QFuture<std::optional<QString>> TeleprompterSession::requestStopRecognition(QString reason, bool keepHighlight)
{
    return m_listeningStop->requestStopRecognition(std::move(reason), keepHighlight);
}

QFuture<void> TeleprompterSession::exitPrompterSession()
{
    return m_exit->exitPrompterSession();
}

QFuture<void> TeleprompterSession::handleAppBackground()
{
    return m_background->handleAppBackground();
}

void TeleprompterSession::onAppLifecycleChanged(AppLifecycleState state)
{
    m_background->onAppLifecycleChanged(state);
}

void TeleprompterSession::rewindPrompter()
{
    // Counted even when there is no follow controller to rewind.
    ++m_state->sessionCounters().rewindCount;
    if (m_follow)
        m_follow->rewindBySpeechRate();
}

QFuture<void> TeleprompterSession::toggleTopStripFromPrompter()
{
    Completer<void> done;
    // The lifetime object serves as the guard for the toggle: the pointer is null from the start
    // when the session is already disposed, and turns null if disposal comes later. The returned
    // future completes when the callback is run.
    toggleTopStripPreset(*m_container, m_messenger,
                         m_state->isDisposed() ? QPointer<QObject>() : QPointer<QObject>(m_lifetime.get()),
                         [done]() mutable { done.complete(); });
    return done.future();
}

QFuture<bool> TeleprompterSession::canOpenSoundSettings() const
{
    return m_microphone->canOpenSoundSettings();
}

void TeleprompterSession::openSoundSettings()
{
    m_microphone->openSoundSettings();
}

void TeleprompterSession::openSpeechModelFolder(const QString &folder)
{
    // Must come before the container is read: mounted() is also false when the container has gone,
    // and the read below would then throw.
    if (!m_state->mounted())
        return;
    // mkpath() creates missing parents too and returns true for a folder that already exists, so
    // opening it a second time works the same way.
    const bool made = QDir().mkpath(folder);
    // Read here: only a program with a desktop installs a launcher, and only this action needs it.
    const std::shared_ptr<UrlLauncher> launcher = m_container->read(urlLauncherProvider);
    // The launcher is tried only when the folder is there; failing to make it and failing to open
    // it give the user the same message.
    if (!made || !launcher->openFolder(folder))
        m_state->showSnackMessage(
            QCoreApplication::translate("TeleprompterSession", "The folder could not be opened."));
}

bool TeleprompterSession::isPrepared() const
{
    return m_state->isPrepared();
}

bool TeleprompterSession::keyHintRaised() const
{
    return m_speechReactions->keyHintRaised();
}

const std::optional<SpeechObservation> &TeleprompterSession::latestObservation() const
{
    // A reference into the reactions, not a snapshot: copy the value if it has to outlast the next
    // observation or the session.
    return m_speechReactions->latestObservation();
}

qint64 TeleprompterSession::sessionEpochCopy() const
{
    return m_state->sessionEpochCopy();
}

const PromptingSessionCounters &TeleprompterSession::counters() const
{
    // Refers to the live counters, so a caller that keeps the reference sees later rewinds counted
    // as well.
    return m_state->sessionCounters();
}

bool TeleprompterSession::hasSessionAnalytics() const
{
    return m_state->sessionAnalytics().has_value();
}

const void *TeleprompterSession::onScreenOwnerToken() const
{
    return m_onScreen->token();
}

std::optional<QFuture<void>> TeleprompterSession::pendingExitFuture() const
{
    return m_exit->pendingExitFuture();
}

bool TeleprompterSession::isDisposed() const
{
    return m_state->isDisposed();
}

bool TeleprompterSession::isScreenMounted() const
{
    // Not simply the opposite of isDisposed(): it is also false when the container has gone or the
    // host is off screen, while the session itself has not been disposed.
    return m_state->mounted();
}

bool TeleprompterSession::isScreenExiting() const
{
    return m_state->isExitStarted();
}

const std::shared_ptr<PrompterOutputCoordinator> &TeleprompterSession::outputCoordinator() const
{
    return m_output->coordinator();
}
