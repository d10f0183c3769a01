#include "teleprompter/session/TeleprompterSession.h"

#include "alignment/actor/AlignmentActorClient.h"
#include "core/AsyncSupport.h"
#include "core/DesktopWindowCommands.h"
#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/Log.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/permission/MicrophonePermission.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/ScriptLoadErrors.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/PrompterOnScreenOwner.h"
#include "teleprompter/session/PromptingSessionLog.h"
#include "teleprompter/session/RecordingPrompterVideo.h"
#include "teleprompter/session/ScreenSaverKeepAwake.h"
#include "teleprompter/session/TeleprompterSessionVideoStop.h"

#include <QCoreApplication>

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
    if (m_warmUp)
        m_warmUp->cancel();
}

// ---- set-up -------------------------------------------------------------------------------

void TeleprompterSession::setUp()
{
    m_subscriptions.push_back(m_container->listen(
        alignmentActorHealthProvider, [this](const AlignmentActorHealth &, const AlignmentActorHealth &next) {
            onAlignmentHealthChanged(int(next));
        }));
    m_speech = m_container->read(speechProvider);
    m_follow = m_container->read(voiceFollowControllerProvider);
    m_video = m_container->read(prompterVideoRecordingProvider);
    if (const auto recording = std::dynamic_pointer_cast<RecordingPrompterVideo>(m_video)) {
        m_videoStopScreen = std::make_shared<VideoStopAdapter>(weak_from_this());
        recording->attachScreen(m_videoStopScreen);
    }
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    m_warmUp = RecognizerWarmUp::create(m_speech, m_container->read(engineMessengerProvider),
                                        {[weak] {
                                             const auto session = weak.lock();
                                             return session && session->mounted();
                                         },
                                         [weak] {
                                             const auto session = weak.lock();
                                             return !session || session->m_exitStarted;
                                         }});
    m_analyticsService = m_container->read(prompterSessionAnalyticsProvider);
    m_speech->addObservationListener(this, [this](const SpeechObservation &o) { onRecognitionObservation(o); });
    m_speech->addSpeechActivityListener(this, [this](bool active) {
        if (m_follow)
            m_follow->onSpeechActivity(active);
    });
    m_permission = std::make_unique<MicrophonePermission>(m_container->read(engineMessengerProvider));
    m_ownerToken = std::make_shared<int>(0);
    installScreenProviderListeners();

    m_output = m_container->read(prompterOutputCoordinatorFactoryProvider)(*m_container, weak_from_this(), m_host);
    m_output->sendPrompterOutputLocale(settings().language);
    m_outputSubscriptions.push_back(m_container->listen(
        prompterDisplayStateProvider,
        [this](const PrompterDisplayState &, const PrompterDisplayState &next) {
            if (m_output)
                m_output->pushPrompterStateToOutput(next);
        },
        true));
    m_outputSubscriptions.push_back(m_container->listen(
        selectedScriptProvider, [this](const std::optional<OraScript> &previous, const std::optional<OraScript> &next) {
            const bool same =
                previous.has_value() == next.has_value() &&
                (!next || (previous->id == next->id && previous->uuid == next->uuid && previous->title == next->title));
            if (!same && m_output)
                m_output->pushPrompterStateToOutput(m_container->read(prompterDisplayStateProvider));
        }));
}

void TeleprompterSession::onFirstFrame()
{
    publishOnScreenOwner();
    prepareFollowSession();
}

void TeleprompterSession::addPostFrame(std::function<void()> callback)
{
    auto frames = m_container->read(frameSchedulerProvider);
    std::weak_ptr<TeleprompterSession> weak = weak_from_this();
    frames->addPostFrameCallback([weak, callback = std::move(callback)](qint64) {
        if (weak.lock())
            callback();
    });
    frames->scheduleFrame();
}

const AppSettings TeleprompterSession::settings() const
{
    return m_container->read(settingsProvider);
}

SpeechRecognitionState TeleprompterSession::recognitionState() const
{
    return m_container->read(speechRecognitionStateProvider);
}

bool TeleprompterSession::sessionCurrent() const
{
    return m_sessionEpochCopy != 0 && m_follow && m_sessionEpochCopy == m_follow->sessionEpoch();
}

void TeleprompterSession::showSnackMessage(const QString &text)
{
    m_host.showSnack(PrompterSnack{text, QString(), {}});
}

void TeleprompterSession::publishOnScreenOwner()
{
    try {
        publishPrompterOnScreenOwner(*m_container, m_ownerToken.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   sessionSettingsTag);
    }
}

void TeleprompterSession::withdrawOnScreenOwner()
{
    ProviderContainer *container = m_container.get();
    if (!m_ownerToken || !container)
        return;
    try {
        withdrawPrompterOnScreenOwner(*container, m_ownerToken.get());
    } catch (...) {
        logWarning(QStringLiteral("Publish prompter session on-screen owner failed: ") +
                       errorText(std::current_exception()),
                   sessionSettingsTag);
    }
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
    toggleTopStripPreset(*m_container, m_container->read(engineMessengerProvider),
                         m_disposed ? QPointer<QObject>() : QPointer<QObject>(m_lifetime.get()),
                         [done]() mutable { done.complete(); });
    return done.future();
}

// ---- preparation and start ----------------------------------------------------------------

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
    const std::optional<OraScript> script = m_container->read(selectedScriptProvider);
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
        addPostFrame([this] { m_warmUp->scheduleAfterPrepare(m_timers); });
}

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
        *prepareFuture = session->m_warmUp->warmUpThenStartListening();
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
             sessionSpeechTag);
    if (mounted())
        m_speech->setSpeechErrorState(error);
}
