// The voice-follow controller's work per observation, beside the actor's 50 ms decision
// budget: applying a reply (stale checks, classification, merge, publication into the
// providers), one latency-trace record with full maps and ring, and forwarding an
// observation (shadow-ledger ingest and the request leaving the client) to a worker
// that swallows it.
#include "alignment/actor/ActorProtocol.h"
#include "alignment/actor/ActorWorker.h"
#include "core/Log.h"
#include "core/SharedPreferencesProvider.h"
#include "speech/session/RecognizerProviders.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "teleprompter/follow/VoiceFollowController.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The static pointer makes the application once, however many rigs are built, and it is left alive
// until the program ends. The log sink is replaced first, so debug lines cost no output during the
// timed loops.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_teleprompter";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        debugLogSink = [](const QString &) {};
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

// Answers the session requests at once and swallows everything else.
class SwallowingWorker final : public ActorWorkerHandle
{
public:
    explicit SwallowingWorker(ActorWorkerEvents events) : m_events(std::move(events)) {}
    // Answers from inside the call, before post() returns, and just for the two session messages.
    // An observation request gets no reply, so it stays pending in the client;
    // FollowObservationForward has to allow for that.
    void post(const QVariantMap &message) override
    {
        const QString type = message.value(ActorMessage::type).toString();
        if (type != ActorMessage::beginSession && type != ActorMessage::epoch)
            return;
        // The ids are echoed from the request so that the reply belongs to the session, script
        // revision and epoch that asked for it.
        AlignmentActorReply reply;
        reply.requestId = message.value(ActorMessage::requestId).toLongLong();
        reply.sessionId = message.value(QStringLiteral("sessionId")).toString();
        reply.scriptRevision = message.value(QStringLiteral("scriptRevision")).toLongLong();
        reply.alignmentEpoch = message.value(QStringLiteral("alignmentEpoch")).toLongLong();
        reply.commitReason = QStringLiteral("session_started");
        reply.publishEligibility = AlignmentPublishEligibility::publishable;
        m_events.onMessage(encodeActorReply(reply));
    }
    // There is no thread or process behind this worker, so nothing has to be stopped.
    void terminate() override {}

private:
    ActorWorkerEvents m_events;
};

// Whole sentences are added until 5000 is reached: 71 repeats of 71 characters make 5041.
QString benchScript()
{
    QString text;
    while (text.size() < 5000)
        text += QStringLiteral("today we talk about how a prompter follows the voice of every speaker. ");
    return text;
}

// A voice-follow controller in its own provider container, with fake time and the swallowing
// worker in place of the real one. The constructor leaves a script loaded and a session begun, so
// a benchmark can start at once.
struct FollowRig {
    FollowRig()
    {
        ensureApplication();
        AlignmentActorClientEnvironment environment;
        environment.timers = timers.get();
        environment.clock = clock.get();
        // The startup port is announced from within the factory, before the worker object exists.
        // The worker then keeps its own copy of the events, since the reference is good just for
        // this call.
        environment.workerFactory = [](const QVariantList &, const ActorWorkerEvents &events) {
            events.onMessage({{ActorNotice::startupPort, actorStartupPortHandle}});
            return std::make_unique<SwallowingWorker>(events);
        };
        // The preferences file lies in the temporary folder, so the rig neither reads nor changes
        // settings stored elsewhere.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
            speechClockProvider.overrideWithValue(clock),
            speechTimerSchedulerProvider.overrideWithValue(timers),
            effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
            alignmentActorEnvironmentProvider.overrideWithValue(environment),
        });
        controller = container->read(voiceFollowControllerProvider);
        reload();
    }
    // The container goes first, while the clock and timers that its environment points to by raw
    // pointer are still alive. Events left in the queue are then handled before the other members
    // go.
    ~FollowRig()
    {
        container.reset();
        QCoreApplication::processEvents();
    }
    // Drops the current session and loads the script again, returning when the load is done. The
    // events run here because the load finishes through the event loop; the last call handles what
    // was queued as it finished. Callers in a timed loop must pause the timing around it.
    void reload()
    {
        controller->resetAlignmentSession();
        const QFuture<void> loaded = controller->loadScriptForAlignment(benchScript());
        while (!loaded.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    // Declared before the timers, which are built from this clock; members are initialised in
    // declaration order.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<VoiceFollowController> controller;
};

// Hands replies straight to the reply handler, without a worker or an encoded message, so the time
// is that of applying them. The session, revision and epoch are the controller's own, which keeps
// the replies current.
void FollowReplyApplication(benchmark::State &state)
{
    FollowRig rig;
    VoiceFollowController &controller = *rig.controller;
    AlignmentActorReply reply;
    reply.sessionId = controller.sessionId();
    reply.scriptRevision = controller.scriptRevision();
    reply.alignmentEpoch = controller.alignmentEpoch();
    reply.commitAccepted = true;
    reply.commitReason = QStringLiteral("tracking_accept");
    reply.publishEligibility = AlignmentPublishEligibility::publishable;
    reply.observationId = 1;
    const qint64 total = rig.container->read(preparedScriptProvider)->rawText.size();
    qint64 step = 0;
    for (auto _ : state) {
        // The reading point moves forward through the text, then starts over after a reset.
        const qint64 at = step % (total - 60);
        // True on the first pass too, since step starts at 0. The reset is kept out of the
        // measured time.
        if (at == 0) {
            state.PauseTiming();
            controller.resetFollowPosition();
            state.ResumeTiming();
        }
        ++step;
        rig.clock->advanceMs(120); // replies come about as often as partials
        // step was raised above, so revisions start at 1 and go on rising when the reading point
        // starts over.
        reply.ledgerRevision = step;
        // With at = 100 the focus is 100, 105, 150. The largest at is total - 61, so the far end
        // stays within the text at total - 11.
        reply.focus = VisualFocusState{at, at + 5, at + 50, total};
        // Read again on each pass, because a reset may have moved the controller to another epoch.
        reply.alignmentEpoch = controller.alignmentEpoch();
        const TraceKey key{controller.sessionEpoch(), step, controller.alignmentEpoch(), step * 1600};
        controller.replies().handleObservationReply(controller.actorClient().get(), reply, key);
    }
    benchmark::DoNotOptimize(rig.container->read(visualFocusProvider));
}
BENCHMARK(FollowReplyApplication);

void FollowTraceRecord(benchmark::State &state)
{
    FollowLatencyTrace trace;
    // Full maps and rings: 64 keys of sessions, generations and sequences.
    qint64 seq = 0;
    // 600 keys with a request and a response each, 1200 events in all, recorded before the timing
    // starts.
    for (; seq < 600; ++seq) {
        trace.recordTraceEvent(
            TraceEvent{TeleprompterTraceStage::matchWorkerRequestSent, TraceKey{1, seq, 2, seq}, seq});
        trace.recordTraceEvent(
            TraceEvent{TeleprompterTraceStage::matchWorkerResponse, TraceKey{1, seq, 2, seq}, seq + 40});
    }
    for (auto _ : state) {
        // Sequence numbers go on from 600, so each timed record brings a new key. The low bit
        // switches the first key field between 1 and 2, the next bit the stage: 600 and 601 are
        // requests, 602 and 603 responses.
        const TraceKey key{1 + (seq & 1), seq, 2, seq};
        trace.recordTraceEvent(TraceEvent{(seq & 2) ? TeleprompterTraceStage::matchWorkerResponse
                                                    : TeleprompterTraceStage::matchWorkerRequestSent,
                                          key, seq * 10});
        ++seq;
    }
    benchmark::DoNotOptimize(trace.totalEvents());
}
BENCHMARK(FollowTraceRecord);

// The observation object is reused with the same text; the sequence number and audio window move
// on, so each call is a new observation and not a repeat.
void FollowObservationForward(benchmark::State &state)
{
    FollowRig rig;
    SpeechObservation observation;
    observation.text = QStringLiteral("today we talk about");
    observation.source = SpeechResultSource::sherpa;
    observation.observationOrigin = SpeechObservationOrigin::active;
    observation.sampleRateHz = 16000;
    observation.speechActive = true;
    observation.hasSpeechActivitySignal = true;
    observation.streamId = 1;
    qint64 sequence = 0;
    for (auto _ : state) {
        // Checked before each observation, so the count is cut back by a reload once it reaches
        // 200. The sequence is not reset with it.
        if (rig.controller->actorClient()->pendingRequestCount() >= 200) {
            state.PauseTiming(); // the swallowing worker never answers: start over below the queue limit
            rig.reload();
            state.ResumeTiming();
        }
        ++sequence;
        observation.observationSequence = sequence;
        // The window is 24000 samples, 1.5 s at 16 kHz, and moves by 0.1 s. Sequence 10 ends at
        // 16000 and is clamped to start at 0; sequence 20 covers 8000 to 32000.
        observation.audioWindowStartSample = std::max<qint64>(0, sequence * 1600 - 24000);
        observation.audioWindowEndSample = sequence * 1600;
        rig.controller->ingestObservationForAlignment(observation);
    }
    benchmark::DoNotOptimize(rig.controller->pendingActorRequestCount());
}
BENCHMARK(FollowObservationForward);

} // namespace
