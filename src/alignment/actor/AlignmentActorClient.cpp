/*
 * Runs one alignment worker for its owner and turns the worker's messages into futures. A request
 * starts the worker on demand through ensureActorStarted, startActor and launchWorker, which need
 * the compiled script first. Once the start-up notice has arrived, issueRequest numbers the
 * request and posts it, and handleActorMessage uses that number to settle the right promise. The
 * first failure is final: failActor records it, and both it and closeActor end what is still
 * waiting through teardownActor. Callbacks that may outlive the client hold a weak reference to
 * m_alive and check it before touching members.
 */
#include "alignment/actor/AlignmentActorClient.h"

#include "alignment/ObservationLedger.h"
#include "core/BackgroundTask.h"
#include "core/FreedMemoryRelease.h"
#include "language/ScriptCompiler.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/ScriptWire.h"
#include "language/wire/WireValues.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// Adapts the core worker thread to the handle interface, so the client can be driven by another
// factory without knowing about threads.
class ThreadActorWorkerHandle final : public ActorWorkerHandle
{
public:
    explicit ThreadActorWorkerHandle(std::unique_ptr<Worker> worker) : m_worker(std::move(worker)) {}
    void post(const QVariantMap &message) override { m_worker->post(message); }
    // Raises the cancellation flag (a running decision ends at its next checkpoint), drops
    // the queue and the undelivered replies.
    void terminate() override { m_worker->shutdown(); }

private:
    // Sole owner of the thread object. It goes with this handle, which is why the client keeps
    // retired handles instead of dropping them at once.
    std::unique_ptr<Worker> m_worker;
};

// Packs the error as an exception pointer because it is handed to a promise and reaches the caller
// through the future, not by a throw.
std::exception_ptr stateFailure(const QString &message)
{
    return std::make_exception_ptr(AlignmentActorStateError(message));
}

// The first text answers calls made after closing, the second a compile that was still running
// when the client closed.
const QString closedText = QStringLiteral("Alignment cutover actor is closed.");
const QString closedDuringCompileText = QStringLiteral("Alignment cutover actor closed.");

// One thread for every client's compile: compiles run one after another in the order they
// were asked for, and a long one never takes more than one core from the program. The pool
// belongs to the application object, which waits for a running compile as it goes.
QThreadPool *scriptCompilePool()
{
    // The guarded pointer turns null when the application object deletes the pool, so a later call
    // builds a new pool instead of using a dangling one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool;
}

} // namespace

QString alignmentActorHealthName(AlignmentActorHealth health)
{
    switch (health) {
    case AlignmentActorHealth::idle:
        return QStringLiteral("idle");
    case AlignmentActorHealth::ready:
        return QStringLiteral("ready");
    case AlignmentActorHealth::recovering:
        return QStringLiteral("recovering");
    case AlignmentActorHealth::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the four cases. The switch has no default, so a compiler can
    // warn when a new state is left without a name.
    return QString();
}

// The options are copied into the factory, but budgetClock in them is a plain pointer: that clock
// has to outlive the workers made here.
ActorWorkerFactory threadActorWorkerFactory(ActorWorkerOptions options)
{
    return [options](const QVariantList &startupList,
                     const ActorWorkerEvents &events) -> std::unique_ptr<ActorWorkerHandle> {
        std::unique_ptr<Worker> worker = spawnAlignmentActorWorker(startupList, options);
        // Both handlers are set before control returns to the owner's event loop. Notices arrive
        // through that loop, so an early one still finds its handler.
        worker->setReplyHandler(events.onMessage);
        worker->setErrorHandler(events.onCrash);
        return std::make_unique<ThreadActorWorkerHandle>(std::move(worker));
    };
}

// Nothing is compiled or started here; that waits for prepareScript or the first request. The
// language pack must not be null, since it is dereferenced without a check. A scheduler or clock
// passed in stays the caller's and must outlive the client.
AlignmentActorClient::AlignmentActorClient(ScriptContent scriptContent,
                                           std::shared_ptr<const AlignmentLanguagePack> languagePack,
                                           AlignmentActorLimits limits,
                                           std::function<void(const AlignmentActorUnavailable &)> onFailure,
                                           AlignmentActorClientEnvironment environment)
    : m_scriptContent(std::move(scriptContent)), m_languagePack(std::move(languagePack)), m_limits(limits),
      m_onFailure(std::move(onFailure)), m_timers(environment.timers), m_clock(environment.clock),
      m_workerFactory(std::move(environment.workerFactory)), m_startTimeLimitMs(environment.startTimeLimitMs),
      m_requestTimeLimitMs(environment.requestTimeLimitMs)
{
    // An empty environment gets real timers, the system clock and a real thread. Only these
    // fallbacks belong to the client.
    if (!m_timers) {
        m_ownTimers = std::make_unique<QtTimerScheduler>();
        m_timers = m_ownTimers.get();
    }
    if (!m_clock)
        m_clock = &m_systemClock;
    if (!m_workerFactory)
        m_workerFactory = threadActorWorkerFactory();
}

AlignmentActorClient::~AlignmentActorClient()
{
    // Closing comes first, while m_alive is still true, so that promises fail and their
    // continuations can still run against a whole object. Clearing the flag afterwards also stops
    // a callback that has already locked it, where an expired weak pointer alone would not.
    closeActor();
    *m_alive = false;
}

// Compiles on the calling thread at first use and keeps the result. A long script blocks the
// caller here unless prepareScript has finished before.
const CompiledScript &AlignmentActorClient::compiledScript()
{
    if (!m_compiledScript)
        m_compiledScript = compileScriptForAlignment(m_scriptContent, *m_languagePack);
    return *m_compiledScript;
}

ActorFuture<ActorDone> AlignmentActorClient::prepareScript()
{
    // Tested before m_closed, so a script that is already compiled counts as prepared even after
    // closing.
    if (m_compiledScript)
        return ActorPromise<ActorDone>::completed({});
    if (m_closed)
        return ActorPromise<ActorDone>::failed(stateFailure(closedText));
    // A second call during a compile shares the running one instead of queueing another.
    if (m_compileInFlight)
        return m_compileInFlight->future();
    ActorPromise<ActorDone> compiled;
    // Noted before the task is queued, because startActor looks at this member to decide whether a
    // start has to wait.
    m_compileInFlight = compiled;
    // The task owns copies of what it reads: the client may go before it ends.
    const QFuture<CompiledScript> compiling = runInBackground(
        [content = m_scriptContent, pack = m_languagePack] {
            CompiledScript compiled = compileScriptForAlignment(content, *pack);
            // The compile's working memory, tens of megabytes for a long script, goes back.
            releaseFreedMemory();
            return compiled;
        },
        scriptCompilePool());
    whenFinished(compiling,
                 [this, alive = std::weak_ptr<bool>(m_alive), compiled](QFuture<CompiledScript> done) mutable {
                     const auto guard = alive.lock();
                     if (!guard || !*guard)
                         return;
                     // Cleared before the promise settles, so that a continuation sees no compile
                     // in flight. After a failed compile the next prepareScript can therefore try
                     // again.
                     m_compileInFlight.reset();
                     if (const std::exception_ptr error = futureFailure(done)) {
                         compiled.fail(error);
                         return;
                     }
                     // Closing does not stop a running compile; its result is dropped here.
                     if (m_closed) {
                         compiled.fail(stateFailure(closedDuringCompileText));
                         return;
                     }
                     // A direct call of compiledScript() may have stored a result meanwhile. That
                     // one stays, since callers may hold references into it.
                     if (!m_compiledScript)
                         m_compiledScript = done.result();
                     compiled.complete({});
                 });
    return compiled.future();
}

ActorFuture<ActorDone> AlignmentActorClient::ensureActorStarted()
{
    // A recorded failure is answered before anything else, so a failed client never starts a
    // second worker.
    if (m_failure)
        return ActorPromise<ActorDone>::failed(std::make_exception_ptr(*m_failure));
    // teardownActor clears m_actorPort, so this cannot report success after closing.
    if (m_actorPort)
        return ActorPromise<ActorDone>::completed({});
    if (m_closed)
        return ActorPromise<ActorDone>::failed(stateFailure(closedText));
    if (m_startInFlight)
        return m_startInFlight->future();
    const ActorPromise<ActorDone> start = startActor();
    // A start can end inside startActor, for instance when the pack does not support the script.
    // It is then not remembered, and the next call makes a fresh attempt.
    if (!start.isFinished()) {
        m_startInFlight = start;
        start.onFinished([this, alive = std::weak_ptr<bool>(m_alive), start] {
            // Compares identity so that an old start ending late cannot clear the entry of a newer
            // one.
            if (alive.lock() && *alive.lock() && m_startInFlight && m_startInFlight->sameAs(start))
                m_startInFlight.reset();
        });
    }
    return start.future();
}

ActorPromise<ActorDone> AlignmentActorClient::startActor()
{
    ActorPromise<ActorDone> start;
    // Without a running compile the launch happens at once, and launchWorker compiles on this
    // thread if the script is not ready yet.
    if (!m_compileInFlight) {
        launchWorker(start);
        return start;
    }
    // A compile is running on the compile thread: the start goes on once it has ended.
    // The continuation holds the compile's future, not its promise: a promise that held itself
    // would never end when its client goes.
    m_compileInFlight->onFinished(
        [this, alive = std::weak_ptr<bool>(m_alive), compiled = m_compileInFlight->future(), start]() mutable {
            // teardownActor may have failed this start while the compile was running. Launching
            // then would bring up a worker for a closed or failed client.
            const auto guard = alive.lock();
            if (!guard || !*guard || start.isFinished())
                return;
            if (const std::exception_ptr error = futureFailure(compiled)) {
                start.fail(error);
                return;
            }
            launchWorker(start);
        });
    return start;
}

// Checks the script, opens the ports, creates the worker and waits for its start-up notice. Errors
// from the checks end only this start and leave the client usable; from the factory call on,
// failures go through failActor and are final.
void AlignmentActorClient::launchWorker(ActorPromise<ActorDone> start)
{
    QVariantMap packMap;
    const CompiledScript *compiled = nullptr;
    try {
        compiled = &compiledScript();
        if (!m_languagePack->supportsScript(m_scriptContent.rawText) || !m_languagePack->supportsUnits(compiled->units))
            throw AlignmentActorArgumentError(
                QStringLiteral("Alignment language pack cannot safely cut over this script."));
        // A pack without a wire form fails here, before anything is opened.
        packMap = encodeLanguagePackWire(*m_languagePack);
    } catch (...) {
        start.fail(std::current_exception());
        return;
    }

    // Opened before the factory runs, so that a notice delivered from inside the factory is
    // already accepted.
    m_startupPortOpen = true;
    m_pendingStart.emplace();
    m_exitPortOpen = true;

    ActorStartupValues values;
    values.rawText = m_scriptContent.rawText;
    values.units = sharedScriptUnits(compiled->units);
    values.structuralSpans = sharedStructuralSpans(compiled->structuralSpans);
    values.languagePack = packMap;
    values.thresholds = decisionPolicy.thresholds;
    values.trackingAdvanceCap = trackingAdvanceCap.maxUnits;
    values.predictLookaheadUnits = predictLookaheadUnits;
    values.backWindowUnits = backWindowUnits;
    values.forwardWindowUnits = forwardWindowUnits;
    values.reanchorWindowUnits = reanchorWindowUnits;
    values.queueLimit = m_limits.queueLimit;
    values.computeBudgetMicros = m_limits.computeBudgetMicros;
    values.lineRanges = encodeLineRanges(compiled->lineRanges);
    values.speakerTurnRanges = encodeSpeakerTurnRanges(compiled->speakerTurnRanges);

    // Copies of a promise share one result, so completing m_pendingStart also finishes this one,
    // even if the member is replaced later.
    const ActorPromise<ActorDone> portArrived = *m_pendingStart;
    const std::weak_ptr<bool> alive = m_alive;
    ActorWorkerEvents events;
    events.onMessage = [this, alive](const QVariantMap &message) {
        if (const auto guard = alive.lock(); guard && *guard)
            onWorkerMessage(message);
    };
    events.onCrash = [this, alive](const QString &) {
        if (const auto guard = alive.lock(); guard && *guard)
            onWorkerCrash();
    };
    std::unique_ptr<ActorWorkerHandle> worker;
    try {
        // A factory that throws and one that returns null are treated alike, as a failed start-up.
        worker = m_workerFactory(buildActorStartupList(values), events);
    } catch (...) {
        worker.reset();
    }
    if (worker) {
        // A crash or exit notice during the factory call has already torn the client down, at a
        // time when there was no handle to terminate. The late worker is stopped here instead.
        if (m_closed || m_failure) {
            worker->terminate();
            m_retiredWorkers.push_back(std::move(worker));
        } else {
            m_workerHandle = std::move(worker);
        }
    } else {
        failActor(AlignmentActorFailureReason::startupFailed);
    }

    // After a failed launch the teardown has already finished the promise, so no timer is set. The
    // continuation below then passes the error on to the start.
    if (!portArrived.isFinished()) {
        m_startTimer = m_timers->singleShot(m_startTimeLimitMs, [this, start]() mutable {
            m_startTimer.reset();
            failActor(AlignmentActorFailureReason::startupTimeout);
            start.fail(std::make_exception_ptr(AlignmentActorUnavailable(AlignmentActorFailureReason::startupTimeout)));
        });
    }

    // Runs when the worker reports its engine ready or when teardown fails the wait. Either way
    // the start-up timer is cancelled and the start-up port closed.
    portArrived.onFinished([this, alive, start, portArrived]() mutable {
        const auto guard = alive.lock();
        if (!guard || !*guard)
            return;
        m_startTimer.reset();
        m_startupPortOpen = false;
        if (const std::exception_ptr error = futureFailure(portArrived.future())) {
            start.fail(error);
            return;
        }
        if (m_closed) {
            start.fail(stateFailure(QStringLiteral("Alignment cutover actor closed during start.")));
            return;
        }
        if (m_failure) {
            start.fail(std::make_exception_ptr(*m_failure));
            return;
        }
        // The port is marked open and the attach message posted before the start completes.
        // Completing it releases the waiting requests, which need m_actorPort set and must queue
        // behind the attach message to get replies.
        m_actorPort = true;
        m_replyPortOpen = true;
        m_workerHandle->post({{ActorMessage::type, ActorMessage::attach},
                              {QStringLiteral("replyPort"), QStringLiteral("alignmentActorReplyPort")}});
        start.complete({});
    });
}

ActorFuture<AlignmentActorReply> AlignmentActorClient::beginActorSession(const QString &sessionId,
                                                                         qint64 scriptRevision, qint64 alignmentEpoch)
{
    return sendActorRequest(beginSessionRequest(sessionId, scriptRevision, alignmentEpoch));
}

ActorFuture<AlignmentActorReply> AlignmentActorClient::sendEpochControl(const QString &sessionId, qint64 scriptRevision,
                                                                        qint64 alignmentEpoch, qint64 charIndex,
                                                                        const AlignmentControlEvent &event)
{
    QVariantMap request;
    // Building the request can throw; the caller gets that as a failed future, the same way as
    // other errors.
    try {
        request = epochRequest(sessionId, scriptRevision, alignmentEpoch, charIndex, event);
    } catch (...) {
        return ActorPromise<AlignmentActorReply>::failed(std::current_exception());
    }
    return sendActorRequest(std::move(request));
}

ActorFuture<AlignmentActorReply> AlignmentActorClient::sendViewport(const AlignmentViewport &viewport)
{
    return sendActorRequest(viewportRequest(viewport));
}

ActorFuture<AlignmentActorReply> AlignmentActorClient::sendObservation(const SpeechObservation &observation,
                                                                       qint64 receivedAt,
                                                                       const std::optional<AlignmentViewport> &viewport)
{
    return sendActorRequest(observationRequest(observation, receivedAt, viewport));
}

// Posts at once when the worker is up, otherwise holds the request until the start has ended. The
// closure keeps the start's future rather than its promise, for the reason given in startActor.
ActorFuture<AlignmentActorReply> AlignmentActorClient::sendActorRequest(QVariantMap request)
{
    ActorPromise<AlignmentActorReply> promise;
    if (m_actorPort) {
        issueRequest(std::move(request), promise);
        return promise.future();
    }
    const ActorFuture<ActorDone> started = ensureActorStarted();
    auto proceed = [this, alive = std::weak_ptr<bool>(m_alive), started, request, promise]() mutable {
        const auto guard = alive.lock();
        // With the client gone the promise is still failed, not silently left, so the requester
        // does not wait forever.
        if (!guard || !*guard) {
            promise.fail(stateFailure(QStringLiteral("Alignment cutover actor closed.")));
            return;
        }
        if (const std::exception_ptr error = futureFailure(started)) {
            promise.fail(error);
            return;
        }
        issueRequest(std::move(request), promise);
    };
    // A start that has already ended leaves nothing to wait for, so the request goes on, or fails,
    // right away.
    if (!started.isFinished() && m_startInFlight)
        m_startInFlight->onFinished(std::move(proceed));
    else
        proceed();
    return promise.future();
}

void AlignmentActorClient::issueRequest(QVariantMap request, ActorPromise<AlignmentActorReply> promise)
{
    // Checked again here because the client may have closed between the start and this
    // continuation.
    if (m_closed) {
        promise.fail(stateFailure(closedText));
        return;
    }
    if (!m_actorPort || !m_workerHandle) {
        promise.fail(stateFailure(QStringLiteral("Alignment cutover actor is not started.")));
        return;
    }
    // Too many unanswered requests fail only the new one; the worker and the requests already
    // posted carry on.
    if (m_pendingRequests.size() >= pendingRequestLimit) {
        promise.fail(std::make_exception_ptr(AlignmentActorQueueExceeded(actorQueueLimit)));
        return;
    }
    const qint64 requestId = m_nextRequestId++;
    // The promise, start time and timer are stored before posting, so that a reply delivered
    // immediately finds its entry.
    m_pendingRequests.insert(requestId, promise);
    m_requestStopwatches.insert(requestId, m_clock->monotonicMicros());
    request.insert(ActorMessage::requestId, requestId);
    // The time runs from posting, so it includes waiting behind earlier requests, and one expiry
    // fails the whole client. With a limit of 1000 ms, ten requests posted together and 150 ms of
    // work apiece, six are answered by 900 ms; the seventh would need 1050 ms, so the last four
    // fail.
    m_requestTimers.insert(requestId, std::shared_ptr<Timer>(m_timers->singleShot(m_requestTimeLimitMs, [this] {
                               failActor(AlignmentActorFailureReason::requestTimeout);
                           })));
    m_workerHandle->post(request);
}

// Sorts messages by key: the worker's own notices first, the rest as replies. The port flags make
// late messages harmless, since teardown closes the ports before it fails the waiting promises.
void AlignmentActorClient::onWorkerMessage(const QVariantMap &message)
{
    if (message.contains(ActorNotice::startupPort)) {
        // A repeated or late start-up notice is ignored.
        if (m_startupPortOpen && m_pendingStart && !m_pendingStart->isFinished())
            m_pendingStart->complete({});
        return;
    }
    if (message.contains(ActorNotice::exit)) {
        // With the port still open the owner has not asked for an end, so an exit counts as a
        // failure, during the start as well.
        if (m_exitPortOpen)
            failActor(AlignmentActorFailureReason::exited);
        return;
    }
    if (m_replyPortOpen)
        handleActorMessage(message);
}

void AlignmentActorClient::onWorkerCrash()
{
    if (m_exitPortOpen)
        failActor(AlignmentActorFailureReason::crashed);
}

void AlignmentActorClient::handleActorMessage(const QVariantMap &message)
{
    std::optional<qint64> requestId;
    try {
        // A reply whose number is absent or unreadable cannot be matched to a promise and is
        // dropped.
        requestId = wireOptionalInt64(message, ActorMessage::requestId);
    } catch (...) {
        return;
    }
    if (!requestId)
        return;
    m_requestTimers.remove(*requestId); // destroying the timer cancels it
    std::optional<qint64> roundTripMicros;
    // Time from posting to delivery, queueing included: posted at 1000000 and handled at 1004500
    // gives 4500 microseconds. The entry is taken out, so a repeated reply gets no time.
    if (m_requestStopwatches.contains(*requestId))
        roundTripMicros = m_clock->monotonicMicros() - m_requestStopwatches.take(*requestId);

    const QString type = message.value(ActorMessage::type).toString();
    if (type == ActorMessage::error) {
        // The promise leaves the map before it is failed, so a continuation that sends a new
        // request no longer counts this one as pending.
        if (m_pendingRequests.contains(*requestId))
            m_pendingRequests.take(*requestId).fail(errorReplyFailure(message));
        return;
    }
    if (type == ActorMessage::result) {
        if (!m_pendingRequests.contains(*requestId))
            return;
        ActorPromise<AlignmentActorReply> promise = m_pendingRequests.take(*requestId);
        // A result that cannot be read fails its own request and leaves the client running.
        try {
            promise.complete(readActorReply(message, roundTripMicros));
        } catch (...) {
            promise.fail(std::current_exception());
        }
    }
}

void AlignmentActorClient::failActor(AlignmentActorFailureReason reason)
{
    // Only the first failure counts, and none after closing. This also keeps onFailure to a single
    // call.
    if (m_closed || m_failure)
        return;
    // Recorded before the teardown, because continuations running there may send again and must
    // meet the failure instead of starting a new worker. The owner is told last, when the waiting
    // promises have been failed.
    m_failure = AlignmentActorUnavailable(reason);
    const AlignmentActorUnavailable failure = *m_failure;
    teardownActor(std::make_exception_ptr(failure));
    if (m_onFailure)
        m_onFailure(failure);
}

void AlignmentActorClient::terminateWorker()
{
    if (m_workerHandle) {
        m_workerHandle->terminate();
        // Kept until the client goes: the worker may be terminated from inside its own reply delivery.
        m_retiredWorkers.push_back(std::move(m_workerHandle));
    }
    // Later requests now take the path through ensureActorStarted, which answers with the failure
    // or the closed state.
    m_actorPort = false;
}

// The caller must set m_closed or m_failure first, since failing the promises can run code that
// calls back into the client. The worker, ports and request timers are shut down before the
// pending requests are failed.
void AlignmentActorClient::teardownActor(std::exception_ptr failure)
{
    terminateWorker();
    // A start still waiting for the compile ends now, not when the compile does.
    if (m_compileInFlight && m_startInFlight) {
        ActorPromise<ActorDone> waiting = *m_startInFlight; // failing it clears m_startInFlight
        waiting.fail(failure);
    }
    m_startTimer.reset();
    m_startupPortOpen = false;
    m_replyPortOpen = false;
    m_exitPortOpen = false;
    // Failing this promise ends the start that waits on it, and through that start the requests
    // held back in sendActorRequest.
    if (m_pendingStart && !m_pendingStart->isFinished())
        m_pendingStart->fail(failure);
    m_requestTimers.clear();
    // The map is emptied before the loop, so a continuation that touches m_pendingRequests cannot
    // disturb the iteration.
    const auto pending = std::exchange(m_pendingRequests, {});
    m_requestStopwatches.clear();
    for (auto promise : pending)
        promise.fail(failure);
}

// May be called repeatedly. It does not call onFailure, and after an earlier failure
// ensureActorStarted goes on reporting that failure.
void AlignmentActorClient::closeActor()
{
    if (m_closed)
        return;
    m_closed = true;
    teardownActor(stateFailure(QStringLiteral("Alignment cutover actor closed.")));
}

std::unique_ptr<AlignmentActorClient>
createAlignmentActorClient(ProviderContainer &container, const ScriptContent &scriptContent,
                           std::shared_ptr<const AlignmentLanguagePack> languagePack,
                           std::function<void(const AlignmentActorUnavailable &)> onFailure,
                           AlignmentActorClientEnvironment environment)
{
    // The compute budget is read once, here; a later change of the provider does not reach this
    // client.
    const AlignmentActorLimits limits{actorQueueLimit, container.read(alignmentComputeBudgetProvider)};
    return std::make_unique<AlignmentActorClient>(scriptContent, std::move(languagePack), limits, std::move(onFailure),
                                                  std::move(environment));
}

// Does nothing without a ledger. An event moves the session to the given epoch; without one a
// session begins.
void beginShadowLedgerSession(const ShadowLedgerIdentity &controller, const std::optional<AlignmentControlEvent> &event)
{
    if (!controller.ledger)
        return;
    // The counter alone makes the name: 7 gives "teleprompter-session-7", so an epoch change
    // addresses the same session as long as the counter stays.
    const QString sessionId = QStringLiteral("teleprompter-session-%1").arg(controller.sessionCounter);
    if (event)
        controller.ledger->ledgerApplyEpoch(sessionId, controller.scriptRevision, controller.alignmentEpoch, *event);
    else
        controller.ledger->ledgerBeginSession(sessionId, controller.scriptRevision, controller.alignmentEpoch);
}

// Releases only the engine state; the ledger object itself remains with the caller.
void disposeObservationLedger(ObservationLedger &ledger)
{
    ledger.releaseEngineState();
}
