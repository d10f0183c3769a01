/*
 * Wires the parts of the voice follow together and ties their lifetime to one provider. The
 * provider has the factory build a controller, forwards changes of the listening state to it and
 * disposes it at the end. The factory builds the parts in order of dependency, as later ones take
 * earlier ones, and attaches the recogniser feed once the controller holds them all. From then on
 * the code here deals just with teardown and with the start and end of listening.
 */
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/Log.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/DictionaryLoads.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowLogText.h"

const Provider<std::shared_ptr<VoiceFollowController>> voiceFollowControllerProvider(
    [](ProviderRef &ref) {
        std::shared_ptr<VoiceFollowController> controller = VoiceFollowController::create(ref.container());
        // The listener holds a weak pointer, so it does not keep the controller alive, and a
        // change that comes after its destruction is ignored.
        const std::weak_ptr<VoiceFollowController> weak = controller;
        ref.listen(speechRecognitionStateProvider,
                   [weak](const SpeechRecognitionState &previous, const SpeechRecognitionState &next) {
                       if (const auto c = weak.lock())
                           c->onListeningStateChanged(previous, next);
                   });
        // This capture does share ownership, so the controller still exists when the provider is
        // disposed.
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    },
    "voiceFollowControllerProvider");

std::shared_ptr<VoiceFollowController> VoiceFollowController::create(ProviderContainer &container)
{
    const std::shared_ptr<SpeechProvider> speech = container.read(speechProvider);
    const std::shared_ptr<Clock> clock = container.read(speechClockProvider);
    const std::shared_ptr<TimerScheduler> timers = container.read(speechTimerSchedulerProvider);
    // The parts that take a FollowClock share this one; it wraps the same clock that the trace
    // recorder gets.
    const auto followClock = std::make_shared<const FollowClock>(clock);

    Parts parts;
    parts.session = std::make_shared<FollowSession>();
    parts.focus = std::make_shared<FocusPublisher>(container, parts.session);
    parts.trace = std::make_shared<FollowTraceRecorder>(clock);
    parts.speechRate =
        std::make_shared<SpeechRateSampler>(container, container.read(speechRateProvider), followClock, parts.focus);
    // The viewport re-tunes the decode profile, which reads the viewport: it reaches the
    // steering through a slot filled once both exist.
    auto steeringSlot = std::make_shared<std::weak_ptr<DecodeProfileSteering>>();
    // Until the slot is filled the callback does nothing. The slot is weak because the steering is
    // given the viewport: a strong pointer back could close an ownership cycle.
    parts.viewport = std::make_shared<FollowViewport>(container, speech, timers, followClock, parts.session,
                                                      parts.focus, [steeringSlot] {
                                                          if (const auto steering = steeringSlot->lock())
                                                              steering->retuneDecodeProfile();
                                                      });
    parts.steering = std::make_shared<DecodeProfileSteering>(speech, timers, followClock, parts.session, parts.viewport,
                                                             parts.focus);
    *steeringSlot = parts.steering;
    parts.replies = std::make_shared<FollowReplyApplier>(followClock, parts.session, parts.focus, parts.viewport,
                                                         parts.steering, parts.speechRate, parts.trace);
    parts.feed = std::make_shared<RecognizerFeed>(speech, followClock, parts.session, parts.viewport, parts.steering,
                                                  parts.speechRate, parts.trace, parts.replies);
    parts.runtime = std::make_shared<FollowRuntimeReset>(parts.session, parts.viewport, parts.steering,
                                                         parts.speechRate, parts.trace);
    parts.manualMoves =
        std::make_shared<FollowManualMoves>(container, parts.session, parts.focus, parts.viewport, parts.steering,
                                            parts.speechRate, parts.trace, parts.replies, parts.runtime);
    parts.loader = std::make_shared<FollowScriptLoader>(
        container, container.read(alignmentActorEnvironmentProvider), container.read(cmuDictionaryProvider),
        container.read(japaneseDictionaryProvider), container.read(scriptLanguagePackProvider), parts.session,
        parts.focus, parts.viewport, parts.runtime);

    // The constructor is private, so std::make_shared cannot call it.
    std::shared_ptr<VoiceFollowController> controller(new VoiceFollowController(std::move(parts)));
    // Attached after construction, so that results meet a complete set of parts.
    controller->m_feed->attach();
    // Both loads run once per process; the load path waits for them.
    startDictionaryLoads(container);
    return controller;
}

VoiceFollowController::VoiceFollowController(Parts parts)
    : m_session(std::move(parts.session)), m_focus(std::move(parts.focus)), m_trace(std::move(parts.trace)),
      m_speechRate(std::move(parts.speechRate)), m_viewport(std::move(parts.viewport)),
      m_steering(std::move(parts.steering)), m_replies(std::move(parts.replies)), m_feed(std::move(parts.feed)),
      m_runtime(std::move(parts.runtime)), m_manualMoves(std::move(parts.manualMoves)),
      m_loader(std::move(parts.loader))
{
    logDebug(QStringLiteral("[构建指纹] ") + QString::fromLatin1(buildFingerprint), teleprompterLogTag);
}

VoiceFollowController::~VoiceFollowController()
{
    dispose();
}

void VoiceFollowController::dispose()
{
    // Both the provider's dispose hook and the destructor come here; the session's flag turns the
    // second call into a no-op.
    if (m_session->isDisposed())
        return;
    // The session goes first, so isDisposed() is already true while the others shut down. The feed
    // follows, ahead of the steering and the viewport that it was given.
    m_session->dispose();
    m_feed->dispose();
    m_steering->dispose();
    m_viewport->dispose();
}

void VoiceFollowController::onListeningStateChanged(SpeechRecognitionState previous, SpeechRecognitionState next)
{
    if (previous == next || m_session->isDisposed())
        return;
    const bool wasListening = previous == SpeechRecognitionState::listening;
    const bool isListening = next == SpeechRecognitionState::listening;
    // The anchor pairs a time with a text position, so a pause would count as speaking time: 5
    // words in 2 s after a 10 s pause would give 5 / 12 = 0.42 words per second, not 2.5.
    if (wasListening != isListening)
        m_speechRate->forgetAnchor();
    // Entering the listening state turns the highlights on; leaving it does not turn them off
    // here.
    if (isListening && !wasListening)
        m_focus->setHighlightsActivated(true);
}
