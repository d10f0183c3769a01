#pragma once
// The UI-thread side of the alignment actor. Compiles the script (on the app's compile
// thread when asked to prepare it, else on first use), starts one worker on demand, turns the follow controller's calls into actor requests and
// hands back each answer as an AlignmentActorReply. Every request is watched by a
// time-out; any failure (the worker cannot be created, does not report its port in
// time, leaves a request unanswered, crashes or ends) fails the client once and for
// good: the worker is terminated, every pending request fails with the same
// AlignmentActorUnavailable and onFailure is told once. Everything runs on the thread
// that owns the client; nothing is locked.
//
//   AlignmentActorClient client(content, pack, limits, onFailure);
//   co_await client.prepareScript();              // the compile, off this thread
//   client.ensureActorStarted().onFinished(...);
//   auto reply = client.sendObservation(observation, receivedAt, viewport);
//   reply.onFinished([reply] { try { use(reply.result()); } catch (...) { ... } });
#include "alignment/CommitThresholds.h"
#include "alignment/actor/ActorErrors.h"
#include "alignment/actor/ActorFuture.h"
#include "alignment/actor/ActorProtocol.h"
#include "alignment/actor/ActorWorker.h"
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "language/AlignmentLanguagePack.h"
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

struct AlignmentActorLimits {
    int queueLimit = 256;
    int computeBudgetMicros = 50000;
};

enum class AlignmentActorHealth { idle, ready, recovering, failed };
QString alignmentActorHealthName(AlignmentActorHealth health);

// Microseconds of compute per decision.
inline const Provider<int> alignmentComputeBudgetProvider([](ProviderRef &) { return 50000; },
                                                          "alignmentComputeBudgetProvider");
inline const StateProvider<AlignmentActorHealth>
    alignmentActorHealthProvider([](ProviderRef &) { return AlignmentActorHealth::idle; },
                                 "alignmentActorHealthProvider");

// The worker as the client sees it: post maps to it, terminate it at once.
class ActorWorkerHandle
{
public:
    virtual ~ActorWorkerHandle() = default;
    virtual void post(const QVariantMap &message) = 0;
    virtual void terminate() = 0;
};

// What the worker sends back: every map (replies, the start-up port, the exit notice)
// and the crash notice of an escaped failure. Delivered on the client's thread.
struct ActorWorkerEvents {
    std::function<void(const QVariantMap &message)> onMessage;
    std::function<void(const QString &error)> onCrash;
};

// Creates a worker; throwing or answering null means it could not be created.
using ActorWorkerFactory =
    std::function<std::unique_ptr<ActorWorkerHandle>(const QVariantList &startupList, const ActorWorkerEvents &events)>;
// The app's workers: threads with a mailbox (spawnAlignmentActorWorker).
ActorWorkerFactory threadActorWorkerFactory(ActorWorkerOptions options = {});

// Clocks and time limits, injected by tests.
struct AlignmentActorClientEnvironment {
    TimerScheduler *timers = nullptr; // none: Qt timers on this thread
    const Clock *clock = nullptr;     // none: the system clock
    ActorWorkerFactory workerFactory; // none: threadActorWorkerFactory()
    int startTimeLimitMs = 10000;
    int requestTimeLimitMs = 15000;
};

class AlignmentActorClient
{
public:
    static constexpr int pendingRequestLimit = 256;

    AlignmentActorClient(ScriptContent scriptContent, std::shared_ptr<const AlignmentLanguagePack> languagePack,
                         AlignmentActorLimits limits, std::function<void(const AlignmentActorUnavailable &)> onFailure,
                         AlignmentActorClientEnvironment environment = {});
    ~AlignmentActorClient();
    AlignmentActorClient(const AlignmentActorClient &) = delete;
    AlignmentActorClient &operator=(const AlignmentActorClient &) = delete;

    const ScriptContent &scriptContent() const { return m_scriptContent; }
    const std::shared_ptr<const AlignmentLanguagePack> &languagePack() const { return m_languagePack; }
    // Compiled on first access; throws the compiler's errors.
    const CompiledScript &compiledScript();
    // Compiles the script on the app's one compile thread, so a long script does not hold up
    // this thread; completes on this thread once compiledScript() answers at once, or fails
    // with the compiler's error. Calls during the compile share it; a start asked for meanwhile
    // waits for it. A client closed or destroyed meanwhile drops the result.
    ActorFuture<ActorDone> prepareScript();
    bool isScriptCompiled() const { return m_compiledScript.has_value(); }
    // Takes the compiled script of a client of the same script and pack, if it has one.
    void adoptCompiledScript(const AlignmentActorClient &other)
    {
        if (!m_compiledScript && other.m_compiledScript)
            m_compiledScript = other.m_compiledScript;
    }
    const std::optional<AlignmentActorUnavailable> &failure() const { return m_failure; }
    int pendingRequestCount() const { return int(m_pendingRequests.size()); }
    bool isClosed() const { return m_closed; }

    ActorFuture<ActorDone> ensureActorStarted();
    ActorFuture<AlignmentActorReply> beginActorSession(const QString &sessionId, qint64 scriptRevision,
                                                       qint64 alignmentEpoch);
    // Only reset and manual-anchor events cross; any other fails at once and uses no request id.
    ActorFuture<AlignmentActorReply> sendEpochControl(const QString &sessionId, qint64 scriptRevision,
                                                      qint64 alignmentEpoch, qint64 charIndex,
                                                      const AlignmentControlEvent &event);
    ActorFuture<AlignmentActorReply> sendViewport(const AlignmentViewport &viewport);
    ActorFuture<AlignmentActorReply> sendObservation(const SpeechObservation &observation, qint64 receivedAt,
                                                     const std::optional<AlignmentViewport> &viewport = std::nullopt);
    void closeActor();

    const DecisionPolicy decisionPolicy{CommitThresholds{0.2, 0.05, 0.6, 0.15}};
    const TrackingAdvanceCap trackingAdvanceCap{24};
    const int predictLookaheadUnits = 3;
    const int backWindowUnits = 32;
    const int forwardWindowUnits = 128;
    const int reanchorWindowUnits = 256;

private:
    ActorPromise<ActorDone> startActor();
    void launchWorker(ActorPromise<ActorDone> start);
    ActorFuture<AlignmentActorReply> sendActorRequest(QVariantMap request);
    void issueRequest(QVariantMap request, ActorPromise<AlignmentActorReply> promise);
    void onWorkerMessage(const QVariantMap &message);
    void onWorkerCrash();
    void handleActorMessage(const QVariantMap &message);
    void failActor(AlignmentActorFailureReason reason);
    void teardownActor(std::exception_ptr failure);
    void terminateWorker();

    ScriptContent m_scriptContent;
    std::optional<CompiledScript> m_compiledScript;
    std::optional<ActorPromise<ActorDone>> m_compileInFlight;
    std::shared_ptr<const AlignmentLanguagePack> m_languagePack;
    AlignmentActorLimits m_limits;
    std::function<void(const AlignmentActorUnavailable &)> m_onFailure;

    std::unique_ptr<QtTimerScheduler> m_ownTimers;
    TimerScheduler *m_timers;
    SystemClock m_systemClock;
    const Clock *m_clock;
    ActorWorkerFactory m_workerFactory;
    int m_startTimeLimitMs;
    int m_requestTimeLimitMs;

    // The three ports of the worker, as open/closed flags: messages on a closed port are dropped.
    bool m_exitPortOpen = false;
    bool m_startupPortOpen = false;
    bool m_replyPortOpen = false;
    std::optional<ActorPromise<ActorDone>> m_pendingStart;
    std::unique_ptr<Timer> m_startTimer;
    QHash<qint64, std::shared_ptr<Timer>> m_requestTimers;
    std::optional<AlignmentActorUnavailable> m_failure;
    std::unique_ptr<ActorWorkerHandle> m_workerHandle;
    std::vector<std::unique_ptr<ActorWorkerHandle>> m_retiredWorkers;
    bool m_actorPort = false;
    std::optional<ActorPromise<ActorDone>> m_startInFlight;
    QHash<qint64, ActorPromise<AlignmentActorReply>> m_pendingRequests;
    QHash<qint64, qint64> m_requestStopwatches;
    qint64 m_nextRequestId = 0;
    bool m_closed = false;
    // Guards continuations that may outlive the client.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Builds a client with the app's compute budget (read from the container).
std::unique_ptr<AlignmentActorClient>
createAlignmentActorClient(ProviderContainer &container, const ScriptContent &scriptContent,
                           std::shared_ptr<const AlignmentLanguagePack> languagePack,
                           std::function<void(const AlignmentActorUnavailable &)> onFailure,
                           AlignmentActorClientEnvironment environment = {});

// The follow controller's shadow-ledger helpers.
class ObservationLedger;
struct ShadowLedgerIdentity {
    ObservationLedger *ledger = nullptr;
    qint64 sessionCounter = 0;
    qint64 scriptRevision = 0;
    qint64 alignmentEpoch = 0;
};
void beginShadowLedgerSession(const ShadowLedgerIdentity &controller,
                              const std::optional<AlignmentControlEvent> &event = std::nullopt);
void disposeObservationLedger(ObservationLedger &ledger);
