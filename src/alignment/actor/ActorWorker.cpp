/*
 * Runs the alignment engine on a worker thread and answers the client's requests one at a time.
 * Spawning posts a start message that builds the engine from a positional list; later messages go
 * from the mailbox into a bounded queue, and a serving loop takes them from there. Between
 * messages the loop lets waiting mail in first, so an observation that newer work has overtaken is
 * recorded but gets no decision of its own. Queue, engine and session identity live in one state
 * object that is used only from the message handler, so they need no lock. Close stops the intake,
 * lets the queue run empty and then sends an exit notice.
 */
#include "alignment/actor/ActorWorker.h"

#include "alignment/AlignmentEngine.h"
#include "alignment/AlignmentErrors.h"
#include "alignment/ObservationDecision.h"
#include "alignment/actor/ActorErrors.h"
#include "alignment/actor/ActorProtocol.h"
#include "core/MonotonicClock.h"
#include "language/ChineseLanguagePack.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/ScriptWire.h"
#include "language/wire/WireValues.h"

#include <QElapsedTimer>
#include <deque>
#include <limits>

namespace {

// Internal tick: the serving loop's yield. Posted to the worker's own mailbox behind the
// messages that arrived meanwhile, so they are queued (and checked against the queue
// limit) before the next message is served.
const QString drainTickKey = QStringLiteral("_actorDrainTick");
// Marks the message that triggers the start-up. Like the tick, it is recognised by the presence of
// its key, before the message type is looked at.
const QString startKey = QStringLiteral("_actorStart");

// Reports an exhausted budget once the worker is being terminated.
class CancellableClock final : public Clock
{
public:
    // Both arguments are kept by reference, so this clock must not outlive them. serveObservation
    // creates it on the stack for a single decision.
    CancellableClock(const Clock &base, const WorkerContext &context) : m_base(base), m_context(context) {}
    QDateTime now() const override { return m_base.now(); }
    qint64 monotonicMicros() const override
    {
        const qint64 now = m_base.monotonicMicros();
        // The jump of 2^52 microseconds is about 142 years, far more than any budget an int can
        // hold. Code that compares a reading taken before the cancellation with one taken after it
        // therefore sees its time used up and can stop early.
        return m_context.isCancelled() ? now + (qint64(1) << 52) : now;
    }

private:
    const Clock &m_base;
    const WorkerContext &m_context;
};

// Gives a short list an error that names the missing position instead of an out-of-range access.
// The positions are those laid down in buildActorStartupList.
QVariant startupItem(const QVariantList &list, int index)
{
    if (index >= list.size())
        throw WireTypeError(QStringLiteral("Actor start-up item %1 is missing.").arg(index));
    return list.at(index);
}

// The value is narrowed to int, so the limits of int are handed to the wire helper with it. The
// label puts the position into the error, as the list has no key names to report.
int startupInt(const QVariantList &list, int index)
{
    return int(wireNumberToInteger(startupItem(list, index), QStringLiteral("start-up item %1").arg(index),
                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double startupDouble(const QVariantList &list, int index)
{
    return wireNumberToDouble(startupItem(list, index), QStringLiteral("start-up item %1").arg(index));
}

// The time is taken when the message enters the queue, so the queue duration reported later leaves
// out any time it spent in the mailbox before that.
struct QueuedMessage {
    QVariantMap message;
    qint64 queuedAtMicros = 0;
};

// Created complete by the start-up and then changed only while a message is handled. The limit and
// budget defaults are replaced by start-up items 14 and 15 before the state is put to use.
struct ActorWorkerState {
    std::unique_ptr<AlignmentEngine> engine;
    int queueLimit = 256;
    int computeBudgetMicros = 50000;
    std::deque<QueuedMessage> queue;
    // True while the loop is serving or a drain tick is on its way. It keeps a newly queued
    // message from starting a second round of serving.
    bool draining = false;
    bool hasReplyPort = false;
    // Closing has two stages: receiveClosed stops new messages while queued ones are still served,
    // and exited, set once the queue is empty, makes the handler ignore everything.
    bool receiveClosed = false;
    bool exited = false;
    ActorIdentity identity;
};

// Tells whether a waiting message makes a decision on the current observation pointless: a newer
// observation will be decided instead, or a new epoch or session replaces the position. A waiting
// viewport update does not count.
bool supersedesObservation(const QVariantMap &message)
{
    const QString type = message.value(ActorMessage::type).toString();
    return type == ActorMessage::observation || type == ActorMessage::epoch || type == ActorMessage::beginSession;
}

// Describes an answer for which no alignment decision was made, hence accepted is false. It serves
// session acknowledgements and coalesced observations; the latter add their observation id and
// accounting time afterwards.
AlignmentDecisionDiagnostic acknowledgementDiagnostic(const ActorIdentity &identity, qint64 ledgerRevision,
                                                      std::optional<qint64> queueMicros, const QString &commitReason)
{
    AlignmentDecisionDiagnostic diagnostic;
    diagnostic.ledgerRevision = ledgerRevision;
    diagnostic.sessionId = identity.sessionId;
    diagnostic.scriptRevision = identity.scriptRevision;
    diagnostic.alignmentEpoch = identity.alignmentEpoch;
    diagnostic.accepted = false;
    diagnostic.commitReason = commitReason;
    diagnostic.queueDurationMicros = queueMicros;
    return diagnostic;
}

// Reads the focus from the engine at the moment of the call, so the command must already have been
// applied. commitAccepted is false because nothing was committed, yet the reply is publishable,
// since the focus it carries is current.
AlignmentActorReply sessionAckReply(qint64 requestId, const AlignmentEngine &engine, const ActorIdentity &identity,
                                    qint64 ledgerRevision, std::optional<qint64> queueMicros,
                                    const QString &commitReason)
{
    AlignmentActorReply reply;
    reply.requestId = requestId;
    reply.ledgerRevision = ledgerRevision;
    reply.focus = engine.focus;
    reply.sessionId = identity.sessionId;
    reply.scriptRevision = identity.scriptRevision;
    reply.alignmentEpoch = identity.alignmentEpoch;
    reply.commitAccepted = false;
    reply.commitReason = commitReason;
    reply.publishEligibility = AlignmentPublishEligibility::publishable;
    reply.coalesced = false;
    reply.diagnostic = acknowledgementDiagnostic(identity, ledgerRevision, queueMicros, commitReason);
    return reply;
}

// Replaces the stored identity, which is copied into later acknowledgements, observation replies
// and failure replies. It runs before the engine or ledger call that uses the new values.
void readIdentity(ActorWorkerState &state, const QVariantMap &message)
{
    state.identity.sessionId = wireText(message, QStringLiteral("sessionId"));
    state.identity.scriptRevision = wireInt64(message, QStringLiteral("scriptRevision"));
    state.identity.alignmentEpoch = wireInt64(message, QStringLiteral("alignmentEpoch"));
}

// Holds what must survive between mailbox messages. m_state stays null until the start-up has
// succeeded, and that is how handle recognises a worker that is not ready.
class ActorWorkerBody
{
public:
    ActorWorkerBody(QVariantList startupList, ActorWorkerOptions options)
        : m_startupList(std::move(startupList)), m_options(std::move(options))
    {
    }

    // Not owned: the worker owns the handler, and the handler shares ownership of this object. It
    // is needed to post drain ticks and to see how many messages are waiting.
    Worker *self = nullptr;

    void handle(const QVariantMap &message, WorkerContext &context)
    {
        if (message.contains(startKey)) {
            alignmentActorMain(context);
            return;
        }
        // Messages that arrive without a finished start-up, or after the exit notice, are dropped
        // without a reply.
        if (!m_state || m_state->exited)
            return;
        if (message.contains(drainTickKey)) {
            serveQueue(context);
            return;
        }
        enqueueActorMessage(message, context);
    }

private:
    // Decodes the start-up list, builds the engine and publishes the state as its last step.
    // Returning early on cancellation leaves m_state null and sends no start-up notice.
    void alignmentActorMain(WorkerContext &context)
    {
        // Moves the list out of the member, so the script and language pack data are released when
        // this method returns and do not stay for the worker's lifetime.
        const QVariantList list = std::exchange(m_startupList, {});
        // Failures here are not caught: they end the start-up and reach the client as a crash.
        std::shared_ptr<const AlignmentLanguagePack> pack = decodeLanguagePackWire(startupItem(list, 4));
        const QVariant rawText = startupItem(list, 1);
        if (rawText.typeId() != QMetaType::QString)
            throw WireTypeError(QStringLiteral("Actor start-up item 1 must be text."));
        ScriptContent content;
        content.rawText = rawText.toString();
        QList<ScriptUnit> units = scriptUnitsFromWire(startupItem(list, 2));
        QList<StructuralSpan> spans = structuralSpansFromWire(startupItem(list, 3));
        QList<ScriptLineRange> lineRanges;
        // Items 16 and 17 are optional: a shorter list, or a value that is not a list, simply
        // gives no line or speaker turn ranges. The items before them are required.
        if (list.size() > 16 && list.at(16).typeId() == QMetaType::QVariantList)
            lineRanges = decodeLineRanges(list.at(16).toList());
        QList<SpeakerTurnRange> turnRanges;
        if (list.size() > 17 && list.at(17).typeId() == QMetaType::QVariantList)
            turnRanges = decodeSpeakerTurnRanges(list.at(17).toList());
        if (context.isCancelled())
            return;
        auto compiled = std::make_shared<const CompiledScript>(std::move(units), std::move(spans),
                                                               std::move(lineRanges), std::move(turnRanges));

        AlignmentEngineSettings settings;
        // The four thresholds are told apart only by position: items 5 to 8 must keep the order in
        // which buildActorStartupList writes them.
        settings.decisionPolicy.thresholds = CommitThresholds{startupDouble(list, 5), startupDouble(list, 6),
                                                              startupDouble(list, 7), startupDouble(list, 8)};
        settings.trackingAdvanceCap.maxUnits = startupInt(list, 9);
        settings.predictLookaheadUnits = startupInt(list, 10);
        settings.backWindowUnits = startupInt(list, 11);
        settings.forwardWindowUnits = startupInt(list, 12);
        settings.reanchorWindowUnits = startupInt(list, 13);
        auto state = std::make_unique<ActorWorkerState>();
        state->queueLimit = startupInt(list, 14);
        state->computeBudgetMicros = startupInt(list, 15);
        state->engine = createAlignmentEngine(content, pack, compiled, settings);
        if (context.isCancelled())
            return;

        // Warm-up: the first tokenisation's one-time cost (conversion tables) is paid here.
        try {
            pack->tokenize(QStringLiteral("a"));
            // The pack for Chinese is also given a Chinese character, because the Latin letter
            // alone need not reach its conversion tables. An exception during the warm-up is
            // swallowed, so it cannot stop the start-up.
            if (dynamic_cast<const ChineseLanguagePack *>(pack.get()))
                pack->tokenize(QStringLiteral("测"));
        } catch (...) {
        }

        // The state is stored before the notice goes out, so a client that reacts to the notice
        // finds a worker that accepts messages.
        m_state = std::move(state);
        context.reply({{ActorNotice::startupPort, actorStartupPortHandle}});
    }

    // Attach and close take effect as soon as they arrive, ahead of commands already queued;
    // everything else waits its turn. After a close all further messages are ignored, without even
    // an overload reply.
    void enqueueActorMessage(const QVariantMap &message, WorkerContext &context)
    {
        if (m_state->receiveClosed)
            return;
        const QString type = message.value(ActorMessage::type).toString();
        if (type == ActorMessage::attach) {
            // Only the presence of a port matters, not its value. Attaching without one, or with
            // null, turns command replies off again; the start-up and exit notices do not depend
            // on it.
            const QVariant port = message.value(QStringLiteral("replyPort"));
            m_state->hasReplyPort = port.isValid() && !port.isNull();
            return;
        }
        if (type == ActorMessage::close) {
            m_state->receiveClosed = true;
            // While the queue is being drained the exit is left to the serving loop, which checks
            // for it when the queue runs empty.
            if (!m_state->draining)
                finishIfClosed(context);
            return;
        }
        // Checked before the message is added, so with a limit of 256 the 257th waiting message is
        // refused. The message being served has already left the queue and does not count. Without
        // a reply port the refusal is silent.
        if (int(m_state->queue.size()) >= m_state->queueLimit) {
            if (m_state->hasReplyPort)
                context.reply(overloadedReply(message.value(ActorMessage::requestId)));
            return;
        }
        m_state->queue.push_back(QueuedMessage{message, monotonicMicros()});
        // Only the message that finds the loop idle starts it. Later ones are just queued, so no
        // more than one drain tick is under way.
        if (!m_state->draining) {
            m_state->draining = true;
            yieldThenServe(context);
        }
    }

    // The serving loop's yield: messages that arrived meanwhile are taken in (and checked
    // against the queue limit) before the next one is served, by a tick posted behind them.
    // With nothing waiting in the mailbox the tick would find nothing new, so the next
    // message is served at once.
    void yieldThenServe(WorkerContext &context)
    {
        if (self->pendingCount() == 0) {
            serveQueue(context);
            return;
        }
        // If the tick cannot be posted nothing would resume the loop, so the flag is cleared and
        // the next message to be queued can start it again.
        if (!self->post({{drainTickKey, true}}))
            m_state->draining = false;
    }

    // Needs both conditions, so messages accepted before the close are still served. The flag is
    // set before the notice, and from then on handle ignores whatever arrives.
    void finishIfClosed(WorkerContext &context)
    {
        if (m_state->receiveClosed && m_state->queue.empty()) {
            m_state->exited = true;
            context.reply({{ActorNotice::exit, true}});
        }
    }

    // Suppose observations A, B and C arrive together. A finds two messages in the mailbox and
    // posts a tick behind them; B and C are then only queued. When the tick runs, A sees B and C
    // waiting and is coalesced, B sees C and is coalesced, and only C gets a decision.
    void serveQueue(WorkerContext &context)
    {
        for (;;) {
            if (m_state->queue.empty()) {
                m_state->draining = false;
                finishIfClosed(context);
                return;
            }
            // Taken off the queue before it is served, because serveObservation searches the queue
            // for newer work and must not find the message itself.
            QueuedMessage queued = std::move(m_state->queue.front());
            m_state->queue.pop_front();
            const qint64 queueMicros = monotonicMicros() - queued.queuedAtMicros;
            serveMessage(queued.message, queueMicros, context);
            // Checked straight after serving so that no tick is posted when nothing is left to
            // serve.
            if (m_state->queue.empty()) {
                m_state->draining = false;
                finishIfClosed(context);
                return;
            }
            // When the worker is being terminated the remaining messages stay unserved and get no
            // reply.
            if (context.isCancelled())
                return;
            // Mail that came in while the last message was served must be queued first, both for
            // the queue limit and so that a newer observation can supersede the next one. The tick
            // goes behind that mail, and this call ends.
            if (self->pendingCount() != 0) {
                if (!self->post({{drainTickKey, true}}))
                    m_state->draining = false;
                return;
            }
        }
    }

    void send(const QVariantMap &reply, WorkerContext &context)
    {
        if (m_state->hasReplyPort)
            context.reply(reply);
    }

    // Runs one command and, if a reply port is attached, sends one reply: a result, or an error
    // for anything that was thrown. An exception does not leave this method through the command
    // itself, so a bad message does not end the serving loop.
    void serveMessage(const QVariantMap &message, qint64 queueMicros, WorkerContext &context)
    {
        ActorWorkerState &state = *m_state;
        AlignmentEngine &engine = *state.engine;
        // Kept in its raw form first, so that an error reply can return even an id that is not a
        // valid integer. The observation id is declared out here for the same reason: the catch
        // block reports it if the failure comes after the observation was recorded.
        QVariant requestIdValue = message.value(ActorMessage::requestId);
        std::optional<qint64> observationId;
        try {
            const qint64 requestId = wireInt64(message, ActorMessage::requestId);
            requestIdValue = requestId;
            const QString type = message.value(ActorMessage::type).toString();
            AlignmentActorReply reply;
            if (type == ActorMessage::beginSession) {
                readIdentity(state, message);
                engineBeginSession(engine, state.identity.sessionId, state.identity.scriptRevision,
                                   state.identity.alignmentEpoch);
                reply = sessionAckReply(requestId, engine, state.identity, engine.ledger->ledgerRevision(), queueMicros,
                                        QStringLiteral("session_started"));
            } else if (type == ActorMessage::epoch) {
                readIdentity(state, message);
                // Event and index are both read before the ledger is touched, so a malformed one
                // fails with ledger and engine as they were. The ledger enters the new epoch
                // first, then the anchor moves, and the acknowledgement reports the result of
                // both.
                const AlignmentControlEvent event = readControlEventMap(wireMap(message, QStringLiteral("event")));
                const qint64 charIndex = wireInt64(message, QStringLiteral("charIndex"));
                engine.ledger->ledgerApplyEpoch(state.identity.sessionId, state.identity.scriptRevision,
                                                state.identity.alignmentEpoch, event);
                engineApplyManualAnchor(engine, charIndex);
                reply = sessionAckReply(requestId, engine, state.identity, engine.ledger->ledgerRevision(), queueMicros,
                                        QStringLiteral("epoch_started"));
            } else if (type == ActorMessage::viewport) {
                engineUpdateViewport(engine, readViewportMap(wireMap(message, QStringLiteral("viewport"))));
                reply = sessionAckReply(requestId, engine, state.identity, engine.ledger->ledgerRevision(), queueMicros,
                                        QStringLiteral("viewport_updated"));
            } else if (type == ActorMessage::observation) {
                reply = serveObservation(message, requestId, queueMicros, observationId, context);
            } else {
                throw AlignmentStateError(QStringLiteral("Unknown cutover actor command."));
            }
            send(encodeActorReply(reply), context);
        } catch (...) {
            if (!state.hasReplyPort)
                return;
            // The 0 only fills the integer parameter; the next statement replaces it with the id
            // as received.
            QVariantMap error = failureReply(0, renderActorFailure(std::current_exception()), state.identity,
                                             observationId, engine.ledger->ledgerRevision());
            error.insert(ActorMessage::requestId, requestIdValue);
            context.reply(error);
        }
    }

    // Records the observation, then either answers at once because newer work is waiting or lets
    // the engine decide. The ledger therefore receives every well-formed observation, and
    // coalescing saves only the decision.
    AlignmentActorReply serveObservation(const QVariantMap &message, qint64 requestId, qint64 queueMicros,
                                         std::optional<qint64> &observationId, WorkerContext &context)
    {
        ActorWorkerState &state = *m_state;
        AlignmentEngine &engine = *state.engine;
        std::optional<AlignmentViewport> viewport;
        // The viewport goes to the engine before the observation is read, so the decision already
        // works with it. It stays in force even if the observation then turns out to be malformed.
        if (message.contains(QStringLiteral("viewport"))) {
            viewport = readViewportMap(wireMap(message, QStringLiteral("viewport")));
            engineUpdateViewport(engine, *viewport);
        }
        const SpeechObservation observation = readObservationMap(wireMap(message, QStringLiteral("result")));
        const qint64 receivedAt = wireInt64(message, QStringLiteral("receivedAt"));

        QElapsedTimer accounting;
        accounting.start();
        const LedgerSnapshot snapshot = engine.ledger->ingestObservation(observation, receivedAt);
        // Whole microseconds, rounded down: 1999 nanoseconds count as 1.
        const qint64 accountingMicros = accounting.nsecsElapsed() / 1000;
        // The id is taken from the last entry of the ledger's window after the observation went
        // in. If the window is empty the reply has no observation id.
        const QList<LedgerEntry> &entries = engine.ledger->window().entries;
        if (!entries.isEmpty())
            observationId = entries.last().observationId;

        AlignmentActorReply reply;
        reply.requestId = requestId;
        reply.observationId = observationId;
        reply.ledgerRevision = snapshot.ledgerRevision;
        reply.sessionId = state.identity.sessionId;
        reply.scriptRevision = state.identity.scriptRevision;
        reply.alignmentEpoch = state.identity.alignmentEpoch;

        const bool superseded = std::any_of(state.queue.begin(), state.queue.end(),
                                            [](const QueuedMessage &q) { return supersedesObservation(q.message); });
        // The focus is unchanged and still valid, so the reply is publishable although nothing was
        // committed. The reason "coalesced" appears in both the reply and its diagnostic.
        if (superseded) {
            reply.focus = engine.focus;
            reply.commitAccepted = false;
            reply.commitReason = QStringLiteral("coalesced");
            reply.publishEligibility = AlignmentPublishEligibility::publishable;
            reply.coalesced = true;
            AlignmentDecisionDiagnostic diagnostic = acknowledgementDiagnostic(
                state.identity, snapshot.ledgerRevision, queueMicros, QStringLiteral("coalesced"));
            diagnostic.triggerObservationId = observationId;
            diagnostic.accountingDurationMicros = accountingMicros;
            reply.diagnostic = diagnostic;
            return reply;
        }

        if (m_options.beforeDecision)
            m_options.beforeDecision();
        // Uses the clock from the options if there is one, otherwise the system clock. The wrapper
        // lets a termination cut the decision short, because its time then appears to be used up.
        const CancellableClock clock(m_options.budgetClock ? *m_options.budgetClock : systemClock(), context);
        const AlignmentDecision decision =
            decideAlignment(engine, state.computeBudgetMicros, observation, observationId, viewport, clock);
        const bool timedOut = decision.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout;
        // A decision that ran out of time is never applied, so the focus stays where it was.
        // applyDecision can also turn down a finished decision, and that is reported as
        // "commit_rejected".
        const bool applied = !timedOut && applyDecision(engine, decision);
        const QString commitReason = timedOut  ? QStringLiteral("budget_exceeded")
                                     : applied ? decision.verdict.reason
                                               : QStringLiteral("commit_rejected");
        // Applying a decision is not the same as accepting a commit: an applied decision may carry
        // a verdict that is not accepted. The flag is then false, and the reason is the verdict's
        // own.
        reply.commitAccepted = applied && decision.verdict.isAccepted();
        reply.commitReason = commitReason;
        reply.publishEligibility = decision.publishEligibility;
        reply.coalesced = false;
        // Read after applyDecision, so the reply shows the position that results from this
        // observation.
        reply.focus = engine.focus;
        // The empty argument is the round trip time, which readActorReply adds on the client's
        // side.
        reply.diagnostic = withReplyDurations(decision.diagnostic, commitReason, queueMicros, accountingMicros,
                                              std::nullopt, reply.commitAccepted);
        return reply;
    }

    QVariantList m_startupList;
    ActorWorkerOptions m_options;
    std::unique_ptr<ActorWorkerState> m_state;
};

} // namespace

// Fixes the position of every start-up item: 0 is the port handle, 1 to 4 script and language
// pack, 5 to 8 the thresholds, 9 to 13 tracking and window sizes, 14 and 15 queue limit and
// budget, 16 and 17 the optional ranges. alignmentActorMain reads by these numbers, so inserting
// an item in the middle shifts all that follow.
QVariantList buildActorStartupList(const ActorStartupValues &values)
{
    return QVariantList{actorStartupPortHandle,
                        values.rawText,
                        values.units,
                        values.structuralSpans,
                        values.languagePack,
                        values.thresholds.maxMeanCost,
                        values.thresholds.ambiguityMargin,
                        values.thresholds.baseInformationMass,
                        values.thresholds.informationMassPerLogUnit,
                        values.trackingAdvanceCap,
                        values.predictLookaheadUnits,
                        values.backWindowUnits,
                        values.forwardWindowUnits,
                        values.reanchorWindowUnits,
                        values.queueLimit,
                        values.computeBudgetMicros,
                        values.lineRanges,
                        values.speakerTurnRanges};
}

// Returns before the engine exists, because the start-up runs on the worker as its first message.
// A start-up error therefore does not surface as an exception from this call.
std::unique_ptr<Worker> spawnAlignmentActorWorker(const QVariantList &startupList, const ActorWorkerOptions &options)
{
    auto body = std::make_shared<ActorWorkerBody>(startupList, options);
    auto worker = std::make_unique<Worker>(
        QStringLiteral("alignment-actor"),
        [body](const QVariantMap &message, WorkerContext &context) { body->handle(message, context); });
    // Set before the first post; the mailbox's lock hands it to the worker thread.
    body->self = worker.get();
    // Posted before the caller gets the worker, so the start-up comes ahead of anything the caller
    // sends.
    worker->post({{startKey, true}});
    return worker;
}
