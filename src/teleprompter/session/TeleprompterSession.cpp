#include "teleprompter/session/TeleprompterSession.h"

#include "alignment/actor/AlignmentActorClient.h"
#include "core/AsyncSupport.h"
#include "core/DesktopWindowCommands.h"
#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "library/ScriptProviders.h"
#include "recording/VideoRecordingNotifier.h"
#include "settings/SettingsStore.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/SpeechProvider.h"
#include "speech/session/SpeechRecognizer.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/ScriptLoadErrors.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"
#include "teleprompter/session/RecordingPrompterVideo.h"
#include "teleprompter/session/ScreenSaverKeepAwake.h"
#include "teleprompter/session/SessionScriptKey.h"

#include <QCoreApplication>
#include <cmath>

namespace {

const QString speechTag = QStringLiteral("Speech");
const QString settingsTag = QStringLiteral("Settings");

bool numberDiffers(double a, double b)
{
    return !(a == b); // NaN counts as different
}

bool isRecordingActive(VideoRecordingPhase phase)
{
    return phase == VideoRecordingPhase::recording || phase == VideoRecordingPhase::paused;
}

} // namespace

// What the exit moves out of the session so its end is reported once.
struct TeleprompterSession::ExitRecord {
    std::shared_ptr<PrompterVideoRecording> video;
    std::shared_ptr<SpeechProvider> speech;
    std::shared_ptr<VoiceFollowController> follow;
    std::shared_ptr<PrompterSessionAnalyticsService> analyticsService;
    VideoRecordingPhase recordingState = VideoRecordingPhase::idle;
    std::optional<PrompterSessionAnalytics> analytics;
    PromptingSessionCounters counters;
    qint64 sessionEpoch = 0;
};

QFuture<void> TeleprompterSession::readyFuture()
{
    return ::readyFuture();
}

std::shared_ptr<TeleprompterSession> TeleprompterSession::create(ProviderContainer &container,
                                                                 TeleprompterSessionHost &host,
                                                                 TeleprompterSessionEnvironment environment)
{
    return std::shared_ptr<TeleprompterSession>(new TeleprompterSession(container, host, std::move(environment)));
}

TeleprompterSession::TeleprompterSession(ProviderContainer &container, TeleprompterSessionHost &host,
                                         TeleprompterSessionEnvironment environment)
    : m_container(container), m_host(host), m_clock(environment.clock ? *environment.clock : appClock()),
      m_ownTimers(environment.timers ? nullptr : std::make_unique<QtTimerScheduler>()),
      m_timers(environment.timers ? *environment.timers : *m_ownTimers),
      m_keepAwake(environment.keepAwake ? environment.keepAwake : KeepAwakeApply([](bool enabled) {
                      return screenSaverKeepAwake().setEnabled(enabled);
                  }),
                  m_timers),
      m_startCoordinator(PrompterStartCoordinator::create(m_clock, m_timers))
{
}

TeleprompterSession::~TeleprompterSession()
{
    m_prewarmTimer.reset();
}

// What the video stop flow uses of the session; it outlives neither the session nor its exit.
class TeleprompterSession::VideoStopAdapter final : public VideoStopScreen
{
public:
    explicit VideoStopAdapter(std::weak_ptr<TeleprompterSession> session) : m_session(std::move(session)) {}

    bool isMounted() const override
    {
        const auto session = m_session.lock();
        return session && session->mounted();
    }
    bool isStartPhaseIdle() const override
    {
        const auto session = m_session.lock();
        return session && session->m_startCoordinator->phase() == PrompterStartPhase::idle;
    }
    void showSnackMessage(const QString &message) override
    {
        if (const auto session = m_session.lock())
            session->showSnackMessage(message);
    }
    // The session's own stop limit is the flow's.
    QFuture<std::optional<QString>> stopRecognitionWithTimeout(int) override
    {
        const auto session = m_session.lock();
        if (!session || !session->m_speech)
            return ::readyFuture(std::optional<QString>());
        return session->stopRecognitionWithTimeout(session->m_speech);
    }
    void stopListeningKeepHighlight() override
    {
        if (const auto session = m_session.lock(); session && session->m_follow)
            session->m_follow->stopListeningKeepHighlight();
    }
    QFuture<void> setKeepScreenAwake(bool awake) override
    {
        const auto session = m_session.lock();
        return session ? session->setKeepScreenAwake(awake) : ::readyFuture();
    }
    // This desktop shows no overlay window.
    QFuture<void> closePrompterOverlay() override { return ::readyFuture(); }
    qint64 currentSessionEpoch() const override
    {
        const auto session = m_session.lock();
        return session && session->m_follow ? session->m_follow->sessionEpoch() : -1;
    }
    RecordingClock &recordingClock() override
    {
        const auto session = m_session.lock();
        return session ? session->m_recordingClock : m_detachedClock;
    }

private:
    std::weak_ptr<TeleprompterSession> m_session;
    RecordingClock m_detachedClock;
};

// ---- set-up -------------------------------------------------------------------------------

void TeleprompterSession::setUp()
{
    m_subscriptions.push_back(m_container.listen(
        alignmentActorHealthProvider, [this](const AlignmentActorHealth &, const AlignmentActorHealth &next) {
            onAlignmentHealthChanged(int(next));
        }));
    m_speech = m_container.read(speechProvider);
    m_follow = m_container.read(voiceFollowControllerProvider);
    m_video = m_container.read(prompterVideoRecordingProvider);
    if (const auto recording = std::dynamic_pointer_cast<RecordingPrompterVideo>(m_video)) {
        m_videoStopScreen = std::make_shared<VideoStopAdapter>(weak_from_this());
        recording->attachScreen(m_videoStopScreen);
    }
    m_analyticsService = m_container.read(prompterSessionAnalyticsProvider);
    m_speech->addObservationListener(this, [this](const SpeechObservation &o) { onRecognitionObservation(o); });
    m_speech->addSpeechActivityListener(this, [this](bool active) {
        if (m_follow)
            m_follow->onSpeechActivity(active);
    });
    m_permission = std::make_unique<MicrophonePermission>(m_container.read(engineMessengerProvider));
    m_ownerToken = std::make_shared<int>(0);
    installScreenProviderListeners();

    m_output = m_container.read(prompterOutputCoordinatorFactoryProvider)(m_container, weak_from_this(), m_host);
    m_output->sendPrompterOutputLocale(settings().language);
    m_outputSubscriptions.push_back(m_container.listen(
        prompterDisplayStateProvider,
        [this](const PrompterDisplayState &, const PrompterDisplayState &next) {
            if (m_output)
                m_output->pushPrompterStateToOutput(next);
        },
        true));
    m_outputSubscriptions.push_back(m_container.listen(
        selectedScriptProvider, [this](const std::optional<OraScript> &previous, const std::optional<OraScript> &next) {
            const bool same =
                previous.has_value() == next.has_value() &&
                (!next || (previous->id == next->id && previous->uuid == next->uuid && previous->title == next->title));
            if (!same && m_output)
                m_output->pushPrompterStateToOutput(m_container.read(prompterDisplayStateProvider));
        }));
}

void TeleprompterSession::onFirstFrame()
{
    publishOnScreenOwner();
    prepareFollowSession();
}

void TeleprompterSession::addPostFrame(std::function<void()> callback)
{
    auto frames = m_container.read(frameSchedulerProvider);
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    frames->addPostFrameCallback([weak, callback = std::move(callback)](qint64) {
        if (weak.lock())
            callback();
    });
    frames->scheduleFrame();
}

const AppSettings TeleprompterSession::settings() const
{
    return m_container.read(settingsProvider);
}

SpeechRecognitionState TeleprompterSession::recognitionState() const
{
    return m_container.read(speechRecognitionStateProvider);
}

bool TeleprompterSession::sessionCurrent() const
{
    return m_sessionEpochCopy != 0 && m_follow && m_sessionEpochCopy == m_follow->sessionEpoch();
}

void TeleprompterSession::showSnackMessage(const QString &text)
{
    m_host.showSnack(PrompterSnack{text, QString(), {}});
}

void TeleprompterSession::onAlignmentHealthChanged(int health)
{
    if (AlignmentActorHealth(health) == AlignmentActorHealth::failed && mounted())
        showSnackMessage(QCoreApplication::translate("TeleprompterSession",
                                                     "Voice following stopped. Reopen the prompter to try again."));
}

void TeleprompterSession::onRecognitionObservation(const SpeechObservation &observation)
{
    if (!mounted())
        return;
    if (settings().debugMode && m_container.read(prompterControlsVisibleProvider)) {
        m_latestObservation = observation;
        if (onLatestObservationChanged)
            onLatestObservationChanged();
    }
    if (recognitionState() == SpeechRecognitionState::listening && !observation.isFinal && m_follow)
        m_follow->handleRecognizedText(observation);
}

void TeleprompterSession::publishOnScreenOwner()
{
    try {
        publishPrompterOnScreenOwner(m_container, m_ownerToken.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   settingsTag);
    }
}

void TeleprompterSession::withdrawOnScreenOwner()
{
    if (!m_ownerToken)
        return;
    try {
        withdrawPrompterOnScreenOwner(m_container, m_ownerToken.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   settingsTag);
    }
}

// ---- reactions ----------------------------------------------------------------------------

void TeleprompterSession::installScreenProviderListeners()
{
    m_subscriptions.push_back(m_container.listen(prompterBusyFlagProvider, [this](const bool &, const bool &) {
        if (m_analyticsService)
            m_analyticsService->updateSessionForegroundState(*this, std::nullopt);
    }));
    m_subscriptions.push_back(m_container.listen(
        videoRecordingProvider, [this](const VideoRecordingState &previous, const VideoRecordingState &next) {
            if (previous.status != next.status && m_analyticsService)
                m_analyticsService->updateSessionForegroundState(*this, std::nullopt);
        }));
    m_subscriptions.push_back(
        m_container.listen(speechRecognitionStateProvider,
                           [this](const SpeechRecognitionState &previous, const SpeechRecognitionState &next) {
                               onSpeechStateChanged(previous, next);
                           }));
    m_subscriptions.push_back(
        m_container.listen(settingsProvider, [this](const AppSettings &previous, const AppSettings &next) {
            onScreenSettingsChanged(previous, next);
        }));
}

void TeleprompterSession::onSpeechStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next)
{
    auto chrome = m_container.read(prompterChromeControllerProvider);
    if (next == SpeechRecognitionState::listening) {
        m_counters.usedVoiceFollow = true;
        chrome->hideChromeForListening();
        const auto script = m_container.read(selectedScriptProvider);
        if (mounted() && script) {
            const QString key = sessionScriptKey(*script);
            if (!m_listenedScriptKeys.contains(key)) {
                m_listenedScriptKeys.insert(key);
                m_keyHint = true;
            }
        }
        if (settings().keepScreenOnWhileListening)
            setKeepScreenAwake(true);
    } else if (previous == SpeechRecognitionState::listening) {
        chrome->showPrompterChrome();
        setKeepScreenAwake(false);
    }
}

void TeleprompterSession::onScreenSettingsChanged(const AppSettings &previous, const AppSettings &next)
{
    if (previous.language != next.language && m_output)
        m_output->sendPrompterOutputLocale(next.language);
    if (numberDiffers(previous.fontSize, next.fontSize) || numberDiffers(previous.lineHeight, next.lineHeight) ||
        previous.prompterReadingBand != next.prompterReadingBand ||
        previous.prompterMaxLineWidthPercent != next.prompterMaxLineWidthPercent ||
        numberDiffers(previous.prompterHorizontalMargin, next.prompterHorizontalMargin) ||
        numberDiffers(previous.prompterLetterSpacing, next.prompterLetterSpacing)) {
        if (m_follow)
            m_follow->applyStyleChangeToFollow();
    }
    if ((previous.alwaysShowChrome != next.alwaysShowChrome ||
         previous.floatingPrompterBackgroundOpacityPercent != next.floatingPrompterBackgroundOpacityPercent ||
         previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough) &&
        m_output)
        m_output->pushPrompterStateToOutput(m_container.read(prompterDisplayStateProvider));
    // While listening keep-awake follows the setting.
    if (recognitionState() == SpeechRecognitionState::listening)
        setKeepScreenAwake(next.keepScreenOnWhileListening);
}

void TeleprompterSession::onAppLifecycleChanged(AppLifecycleState state)
{
    m_lifecycle = state;
    if (m_analyticsService)
        m_analyticsService->updateSessionForegroundState(*this, state);
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
        handleAppBackground();
        break;
    case AppLifecycleState::resumed:
        handleAppResumed();
        break;
    case AppLifecycleState::inactive:
        break;
    }
}

void TeleprompterSession::handleAppResumed()
{
    if (recognitionState() == SpeechRecognitionState::listening) {
        setKeepScreenAwake(settings().keepScreenOnWhileListening);
        return;
    }
    setKeepScreenAwake(false);
    m_container.read(prompterChromeControllerProvider)->showPrompterChrome();
}

void TeleprompterSession::rewindPrompter()
{
    ++m_counters.rewindCount;
    if (m_follow)
        m_follow->rewindBySpeechRate();
}

QFuture<void> TeleprompterSession::toggleTopStripFromPrompter()
{
    Completer<void> done;
    toggleTopStripPreset(m_container, m_container.read(engineMessengerProvider),
                         m_disposed ? QPointer<QObject>() : QPointer<QObject>(m_lifetime.get()),
                         [done]() mutable { done.complete(); });
    return done.future();
}

// ---- preparation, microphone and prewarm ----------------------------------------------------

QFuture<void> TeleprompterSession::prepareFollowSession()
{
    auto self = shared_from_this();
    {
        const auto pending = m_follow->awaitPendingTeardown();
        co_await pending;
    }
    if (!mounted())
        co_return;
    m_sessionEpochCopy = m_follow->resetAlignmentSession();
    const std::optional<OraScript> script = m_container.read(selectedScriptProvider);
    if (!script) {
        showSnackMessage(QCoreApplication::translate("TeleprompterSession", "No script selected"));
        m_host.closeRoute();
        co_return;
    }
    std::exception_ptr failure;
    bool alive = true;
    try {
        {
            const auto pending = m_follow->loadScriptForAlignment(script->content);
            co_await pending;
        }
        alive = mounted();
        if (alive) {
            m_analyticsService->startSessionAnalytics(*this, *script);
            alive = mounted();
        }
        if (alive) {
            m_prepared = true;
            m_host.sessionPrepared();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && mounted())
        showSnackMessage(scriptLoadFailureText(failure));
    if (!mounted())
        co_return;
    {
        const bool keepOn =
            recognitionState() == SpeechRecognitionState::listening && settings().keepScreenOnWhileListening;
        const auto pending = setKeepScreenAwake(keepOn);
        co_await pending;
    }
    if (!m_disposed)
        addPostFrame([this] { schedulePrewarmAfterPrepare(); });
}

void TeleprompterSession::schedulePrewarmAfterPrepare()
{
    m_prewarmTimer = m_timers.singleShot(prewarmDelayMs, [this] {
        if (mounted())
            prewarmRecognizerFromScreen();
    });
}

QFuture<bool> TeleprompterSession::ensureMicrophonePermission(QString purpose)
{
    auto self = shared_from_this();
    const auto statusPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus status = co_await statusPending;
    if (!mounted())
        co_return false;
    switch (status) {
    case MicrophonePermissionStatus::authorized:
        co_return true;
    case MicrophonePermissionStatus::denied:
    case MicrophonePermissionStatus::restricted:
        co_return showMicrophoneDeniedSnack(status);
    case MicrophonePermissionStatus::notDetermined:
        break;
    }
    const auto agreedPending = m_host.showMicrophoneExplanationDialog(purpose);
    const bool agreed = co_await agreedPending;
    if (!agreed || !mounted())
        co_return false;
    const auto requestPending = m_permission->requestMicrophonePermission();
    if (co_await requestPending)
        co_return true;
    const auto afterPending = m_permission->queryMicrophonePermission();
    const MicrophonePermissionStatus after = co_await afterPending;
    co_return showMicrophoneDeniedSnack(after);
}

bool TeleprompterSession::showMicrophoneDeniedSnack(MicrophonePermissionStatus status)
{
    if (!mounted())
        return false;
    m_host.hideSnack();
    if (status == MicrophonePermissionStatus::restricted) {
        showSnackMessage(QCoreApplication::translate(
            "TeleprompterSession",
            "Microphone access is restricted by the system (for example, parental controls), so it "
            "can't be used."));
        return false;
    }
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    m_host.showSnack(PrompterSnack{
        QCoreApplication::translate("TeleprompterSession", "Microphone access was denied. Allow Oratelle to use the "
                                                           "microphone in the sound settings, then try again."),
        QCoreApplication::translate("TeleprompterSession", "Open Sound Settings"), [weak] {
            if (auto self = weak.lock(); self && self->m_permission)
                ignoringErrors(self->m_permission->openMicrophoneSettings());
        }});
    return false;
}

QFuture<void> TeleprompterSession::prewarmRecognizerOnce()
{
    if (m_prewarmFuture)
        return *m_prewarmFuture;
    QFuture<void> prewarm = prewarmBody();
    if (!futureFailure(prewarm)) // a failure that came at once leaves the next caller to try afresh
        m_prewarmFuture = prewarm;
    return prewarm;
}

QFuture<void> TeleprompterSession::prewarmBody()
{
    auto self = shared_from_this();
    try {
        const auto pending = m_speech->prewarmRecognizer();
        co_await pending;
        m_prewarmDone = true;
    } catch (...) {
        m_prewarmFuture.reset();
        throw;
    }
}

QFuture<void> TeleprompterSession::prewarmRecognizerFromScreen()
{
    auto self = shared_from_this();
    if (m_prewarmDone || !mounted() || m_exitStarted)
        co_return;
    try {
        const MicrophonePermission quietClient(m_container.read(engineMessengerProvider));
        const auto authorizedPending = quietClient.isMicrophoneAuthorizedQuietly();
        const bool authorized = co_await authorizedPending;
        if (!authorized || !mounted() || m_exitStarted)
            co_return;
        {
            const auto pending = prewarmRecognizerOnce();
            co_await pending;
        }
        logDebug(QStringLiteral("Sherpa recognizer prewarmed"), speechTag);
    } catch (...) {
        logWarning(QStringLiteral("Sherpa recognizer prewarm failed: ") + errorText(std::current_exception()),
                   speechTag);
    }
}

QFuture<void> TeleprompterSession::prewarmThenStartListening()
{
    auto self = shared_from_this();
    {
        const auto pending = prewarmRecognizerOnce();
        co_await pending;
    }
    if (mounted()) {
        const auto pending = m_speech->startOnCurrentRecognizer();
        co_await pending;
    }
}

// ---- start ---------------------------------------------------------------------------------

QFuture<void> TeleprompterSession::toggleVoiceFollow()
{
    auto self = shared_from_this();
    if (m_startCoordinator->phase() != PrompterStartPhase::idle)
        co_return;
    if (recognitionState() == SpeechRecognitionState::listening) {
        {
            const auto pending = m_speech->stopRecognitionForBackground();
            co_await pending;
        }
        ++m_counters.pauseCount;
        co_return;
    }
    const auto allowedPending =
        ensureMicrophonePermission(QCoreApplication::translate("TeleprompterSession", "voice-follow prompting"));
    const bool allowed = co_await allowedPending;
    if (!allowed || !mounted())
        co_return;
    auto prepareFuture = std::make_shared<std::optional<QFuture<void>>>();
    std::weak_ptr<TeleprompterSession> weak = self;
    const PrompterStartCoordinator::Action cancel = [weak, prepareFuture]() -> QFuture<void> {
        auto session = weak.lock();
        if (!session)
            return ::readyFuture();
        return session->cancelPreparedStart(*prepareFuture);
    };
    const PrompterStartCoordinator::ErrorReporter onError = [weak](std::exception_ptr error, PrompterStartPhase phase) {
        if (auto session = weak.lock())
            session->reportPrompterStartFailure(error, phase);
    };
    const PrompterStartCoordinator::Action prepare = [weak, prepareFuture]() -> QFuture<void> {
        auto session = weak.lock();
        if (!session)
            return ::readyFuture();
        *prepareFuture = session->prewarmThenStartListening();
        return **prepareFuture;
    };
    const PrompterStartCoordinator::Action arm = [weak]() -> QFuture<void> {
        auto session = weak.lock();
        return session ? session->armSpeechForSession() : ::readyFuture();
    };
    const QFuture<bool> run = m_startCoordinator->runStartSequence(cancel, onError, prepare, arm);
    co_await run;
}

// The start's cancel: lets the prepare step end, then stops recognition.
QFuture<void> TeleprompterSession::cancelPreparedStart(std::optional<QFuture<void>> prepare)
{
    auto self = shared_from_this();
    if (prepare) {
        const auto settled = ignoringErrors(*prepare);
        co_await settled;
    }
    const auto stopped = m_speech->stopRecognition();
    co_await stopped;
    // Stopping resets the speech session; a failed start keeps its error on screen for Retry.
    if (auto failure = std::exchange(m_startFailure, nullptr); failure && mounted())
        m_speech->setSpeechErrorState(failure);
}

QFuture<void> TeleprompterSession::armSpeechForSession()
{
    auto self = shared_from_this();
    if (!mounted())
        co_return;
    {
        const auto pending = m_speech->startListening();
        co_await pending;
    }
    if (recognitionState() != SpeechRecognitionState::listening)
        throw StateError(QStringLiteral("speech_arm_did_not_reach_listening"));
    m_listeningStartedAtMicros = m_clock.monotonicMicros();
    m_counters.usedVoiceFollow = true;
    ++m_counters.resumeCount;
}

void TeleprompterSession::reportPrompterStartFailure(std::exception_ptr error, PrompterStartPhase phase)
{
    const QString text = errorText(error);
    m_startFailure = error;
    logError(QStringLiteral("Prompter start failed during ") + prompterStartPhaseName(phase) + QStringLiteral(": ") +
                 text,
             speechTag);
    if (mounted())
        m_speech->setSpeechErrorState(error);
}

// ---- stop ----------------------------------------------------------------------------------

QFuture<void> TeleprompterSession::handlePrimaryStop()
{
    auto self = shared_from_this();
    if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
        {
            const auto pending = m_startCoordinator->cancelStartSequence();
            co_await pending;
        }
        co_return;
    }
    if (m_listeningStartedAtMicros && m_clock.monotonicMicros() - *m_listeningStartedAtMicros < stopGuardMicros) {
        logWarning(QStringLiteral("Ignored primary stop within guard window after speech start"), speechTag);
        co_return;
    }
    const VideoRecordingPhase recording = m_video->recordingState();
    if (recording == VideoRecordingPhase::saving) {
        if (mounted())
            showSnackMessage(QStringLiteral("正在结束录制并保存，请稍候"));
        co_return;
    }
    if (isRecordingActive(recording)) {
        if (!mounted())
            co_return;
        const auto confirmedPending = m_host.confirmStopRecording();
        const bool confirmed = co_await confirmedPending;
        if (confirmed && mounted()) {
            if (isRecordingActive(m_video->recordingState()))
                m_video->showRecordingUnsupported();
            else
                showSnackMessage(QCoreApplication::translate("TeleprompterSession", "Recording ended"));
        }
        co_return;
    }
    logDebug(QStringLiteral("Primary stop triggered by UI"), speechTag);
    {
        const auto pending = requestStopRecognition(QStringLiteral("primary_stop"), true);
        co_await pending;
    }
}

QFuture<std::optional<QString>> TeleprompterSession::requestStopRecognition(const QString &reason, bool keepHighlight)
{
    auto self = shared_from_this();
    logDebug(QStringLiteral("Request stopRecognition, reason=") + reason, speechTag);
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        const auto textPending = stopRecognitionWithTimeout(m_speech);
        text = co_await textPending;
        if (text)
            logWarning(QStringLiteral("Stop recognition timeout/failed: ") + *text, speechTag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (keepHighlight)
        m_follow->stopListeningKeepHighlight();
    else
        m_follow->resetFollowPosition();
    {
        const auto pending = setKeepScreenAwake(false);
        co_await pending;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return text;
}

QFuture<std::optional<QString>> TeleprompterSession::stopRecognitionWithTimeout(std::shared_ptr<SpeechProvider> speech)
{
    auto self = shared_from_this();
    QString failureText;
    try {
        {
            const auto pending = withTimeout(stopSpeechSessionForStop(speech), stopLimitMs, m_timers);
            co_await pending;
        }
        co_return std::nullopt;
    } catch (...) {
        failureText = errorText(std::current_exception());
    }
    {
        const auto pending = forceResetSpeechSession(speech);
        co_await pending;
    }
    co_return failureText;
}

QFuture<void> TeleprompterSession::forceResetSpeechSession(std::shared_ptr<SpeechProvider> speech)
{
    auto self = shared_from_this();
    // The recovery is bounded too: a recogniser that hangs in its stop may hang in its recovery.
    const auto recovered = ignoringErrors(withTimeout(speech->recoverRecognizer(), stopLimitMs, m_timers));
    co_await recovered;
    speech->resetSession();
}

QFuture<void> TeleprompterSession::stopSpeechSessionForStop(std::shared_ptr<SpeechProvider> speech)
{
    // The steps of the provider's stop, but a failure is passed on (the caller recovers) and a
    // newer start is not reset.
    const std::optional<QFuture<void>> running = speech->beginStopGeneration();
    const int generation = speech->generation();
    try {
        const auto settledPending = speech->awaitStartOrRecover(running);
        const bool settled = co_await settledPending;
        if (settled) {
            const auto recognizerPending = speech->acquireRecognizer();
            const std::shared_ptr<SpeechRecognizer> recognizer = co_await recognizerPending;
            {
                const auto pending = recognizer->enqueueStop();
                co_await pending;
            }
        }
    } catch (...) {
        if (speech->generation() == generation)
            speech->resetSession();
        throw;
    }
    if (speech->generation() == generation)
        speech->resetSession();
}

// ---- exit ----------------------------------------------------------------------------------

void TeleprompterSession::detachPrompterOutput()
{
    m_outputSubscriptions.clear();
    auto output = std::exchange(m_output, nullptr);
    if (!output)
        return;
    whenFinished(output->closePrompterOutput(), [](QFuture<void> closed) {
        if (auto failure = futureFailure(closed))
            logWarning(QStringLiteral("Close prompter output failed: ") + errorText(failure), settingsTag);
    });
    output->dispose();
}

std::shared_ptr<TeleprompterSession::ExitRecord> TeleprompterSession::captureExitResources()
{
    auto record = std::make_shared<ExitRecord>();
    record->video = m_video;
    record->speech = m_speech;
    record->follow = m_follow;
    record->analyticsService = m_analyticsService;
    record->recordingState = m_video->recordingState();
    record->analytics = std::exchange(m_analytics, std::nullopt);
    record->counters = std::exchange(m_counters, PromptingSessionCounters{});
    record->sessionEpoch = m_sessionEpochCopy;
    return record;
}

QFuture<void> TeleprompterSession::exitPrompterSession()
{
    auto self = shared_from_this();
    if (m_exitStarted)
        co_return;
    m_exitStarted = true;
    detachPrompterOutput();
    if (!sessionCurrent()) {
        if (m_sessionEpochCopy != 0)
            logWarning(QStringLiteral("Exit skipped: session epoch %1 is stale").arg(m_sessionEpochCopy), settingsTag);
        if (mounted())
            m_host.closeRoute();
        withdrawOnScreenOwner();
        co_return;
    }
    if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
        try {
            {
                const auto pending = withTimeout(m_startCoordinator->cancelStartSequence(), stopLimitMs, m_timers);
                co_await pending;
            }
        } catch (...) {
            logWarning(QStringLiteral("Exit cancel start coordinator failed: ") + errorText(std::current_exception()),
                       settingsTag);
        }
    }
    auto record = captureExitResources();
    QList<QFuture<void>> releases;
    if (record->recordingState == VideoRecordingPhase::recording ||
        record->recordingState == VideoRecordingPhase::paused || record->recordingState == VideoRecordingPhase::saving)
        releases << runVideoStopForExit(record);
    if (mounted())
        m_host.closeRoute();
    withdrawOnScreenOwner();
    releases << releaseSessionResources(record);
    QFuture<void> all = [](QList<QFuture<void>> futures) -> QFuture<void> {
        for (const auto &future : futures) {
            const auto pending = ignoringErrors(future);
            co_await pending;
        }
    }(releases);
    const int id = ++m_pendingExitId;
    m_pendingExit = all;
    whenFinished(all, [weak = weak_from_this(), id](QFuture<void>) {
        if (auto session = weak.lock())
            session->clearPendingExitFuture(id);
    });
    record->follow->chainTeardown(all);
}

void TeleprompterSession::clearPendingExitFuture(int id)
{
    if (m_pendingExitId == id)
        m_pendingExit.reset();
}

QFuture<void> TeleprompterSession::runVideoStopForExit(std::shared_ptr<ExitRecord> record)
{
    if (!m_videoStopOnce) {
        auto self = shared_from_this();
        QFuture<void> stop = record->video->stopVideoForExit();
        m_videoStopOnce = stop;
        whenFinished(stop, [self](QFuture<void>) { self->m_videoStopOnce.reset(); });
    }
    return *m_videoStopOnce;
}

QFuture<void> TeleprompterSession::disposeVideoSessionOnce(std::shared_ptr<PrompterVideoRecording> video)
{
    if (m_videoDisposeOnce)
        return ::readyFuture();
    m_videoDisposeOnce = true;
    return video->disposeVideoSession();
}

QFuture<void> TeleprompterSession::releaseSessionResources(std::shared_ptr<ExitRecord> record)
{
    auto self = shared_from_this();
    auto current = [record] { return record->sessionEpoch == record->follow->sessionEpoch(); };
    const QString staleWarning = QStringLiteral("Exit cleanup skipped: session epoch changed (new session active)");

    if (current()) {
        try {
            {
                const auto pending = withTimeout(disposeVideoSessionOnce(record->video), videoDisposeLimitMs, m_timers);
                co_await pending;
            }
        } catch (const TimeoutError &) {
            logWarning(QStringLiteral("Exit dispose video session timed out, continuing"), settingsTag);
        } catch (...) {
            logWarning(QStringLiteral("Exit dispose video session failed: ") + errorText(std::current_exception()),
                       settingsTag);
        }
    } else {
        logWarning(staleWarning, settingsTag);
    }
    // Overlay and picture-in-picture clean-up: nothing to clean on this platform.
    if (current()) {
        try {
            const auto textPending = stopRecognitionWithTimeout(record->speech);
            const std::optional<QString> text = co_await textPending;
            if (text)
                logWarning(QStringLiteral("Exit stopRecognition failed: ") + *text, speechTag);
            record->follow->resetFollowPosition();
        } catch (...) {
            logWarning(QStringLiteral("Exit speech cleanup failed: ") + errorText(std::current_exception()), speechTag);
        }
    } else {
        logWarning(staleWarning, settingsTag);
    }
    if (current()) {
        try {
            const auto released = releaseKeepAwake();
            co_await released;
        } catch (...) {
            logWarning(QStringLiteral("Exit keep-awake release failed: ") + errorText(std::current_exception()),
                       settingsTag);
        }
    } else {
        logWarning(staleWarning, settingsTag);
    }
    if (record->analytics) {
        try {
            const auto ending = record->analyticsService->trackSessionEndOnExit(*record->analytics, record->counters);
            const auto pending = withTimeout(ending, sessionEndLimitMs, m_timers);
            co_await pending;
        } catch (const TimeoutError &) {
            logWarning(QStringLiteral("Exit end session timed out, continuing"), settingsTag);
        } catch (...) {
            logWarning(QStringLiteral("Exit end session failed: ") + errorText(std::current_exception()), settingsTag);
        }
    }
}

// ---- dispose and background ----------------------------------------------------------------

void TeleprompterSession::dispose()
{
    if (m_disposed)
        return;
    if (m_speech) {
        m_speech->removeObservationListener(this);
        m_speech->removeSpeechActivityListener(this);
    }
    m_subscriptions.clear();
    detachPrompterOutput();
    if (m_ownerToken) {
        auto token = m_ownerToken;
        ProviderContainer *container = &m_container;
        auto frames = m_container.read(frameSchedulerProvider);
        std::weak_ptr<void> alive = m_container.aliveToken();
        frames->addPostFrameCallback([token, container, alive](qint64) {
            if (!alive.expired())
                withdrawPrompterOnScreenOwner(*container, token.get());
        });
        frames->scheduleFrame();
    }
    m_disposed = true;
    m_startCoordinator->dispose();
    if (m_analytics && m_analyticsService)
        whenFinished(m_analyticsService->trackSessionEnd(*this, QStringLiteral("dispose")), [](QFuture<void> ended) {
            if (auto failure = futureFailure(ended))
                logWarning(QStringLiteral("Dispose session analytics failed: ") + errorText(failure), settingsTag);
        });
    if (sessionCurrent()) {
        m_follow->chainTeardown(releaseOnDispose());
    } else {
        logWarning(QStringLiteral("dispose skipped shared resource release: session epoch %1 is stale or unstarted")
                       .arg(m_sessionEpochCopy),
                   settingsTag);
    }
    m_latestObservation.reset();
    onLatestObservationChanged = nullptr;
    m_lifetime.reset();
    m_prewarmTimer.reset();
}

// The keep-awake release, bounded by the handle.
QFuture<void> TeleprompterSession::releaseKeepAwake()
{
    auto self = shared_from_this();
    const auto released = m_keepAwake.releaseKeepAwakeOnce();
    co_await released;
}

QFuture<void> TeleprompterSession::releaseOnDispose()
{
    auto self = shared_from_this();
    try {
        {
            const auto pending = stopRecognitionWithTimeout(m_speech);
            co_await pending;
        }
    } catch (...) {
        logWarning(QStringLiteral("Dispose stop recognition failed: ") + errorText(std::current_exception()),
                   speechTag);
    }
    try {
        {
            const auto pending = disposeVideoSessionOnce(m_video);
            co_await pending;
        }
    } catch (...) {
        logWarning(QStringLiteral("Dispose video session failed: ") + errorText(std::current_exception()), settingsTag);
    }
    try {
        const auto released = releaseKeepAwake();
        co_await released;
    } catch (...) {
        logWarning(QStringLiteral("Dispose wakelock failed: ") + errorText(std::current_exception()), settingsTag);
    }
}

QFuture<void> TeleprompterSession::handleAppBackground()
{
    auto self = shared_from_this();
    if (m_backgroundStopRunning)
        co_return;
    m_backgroundStopRunning = true;
    std::exception_ptr failure;
    try {
        if (m_startCoordinator->phase() != PrompterStartPhase::idle) {
            const auto pending = m_startCoordinator->cancelStartSequence();
            co_await pending;
        }
        if (isRecordingActive(m_video->recordingState())) {
            try {
                {
                    const auto pending = m_video->stopVideoRecording();
                    co_await pending;
                }
            } catch (...) {
                logWarning(QStringLiteral("Background stop video failed: ") + errorText(std::current_exception()),
                           settingsTag);
            }
            m_video->resetRecordingClock();
            try {
                {
                    const auto pending = m_video->disposeVideoSession();
                    co_await pending;
                }
            } catch (...) {
                logWarning(QStringLiteral("Background dispose video session failed: ") +
                               errorText(std::current_exception()),
                           settingsTag);
            }
        }
        {
            const auto pending = stopListeningInBackground();
            co_await pending;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_backgroundStopRunning = false;
    if (failure)
        std::rethrow_exception(failure);
}

QFuture<void> TeleprompterSession::stopListeningInBackground()
{
    auto self = shared_from_this();
    if (recognitionState() != SpeechRecognitionState::listening)
        co_return;
    {
        const auto pending = m_speech->stopRecognitionForBackground();
        co_await pending;
    }
    {
        const auto pending = setKeepScreenAwake(false);
        co_await pending;
    }
}
