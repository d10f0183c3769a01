/*
 * Holds which session, script revision and alignment epoch are current, so that asynchronous work
 * begun under older ones can tell it is stale. A new session takes two calls in order,
 * advanceSessionEpoch and then resetForNewSession, which builds on the number the first one made.
 * On disposal or a new session the client goes through retireClient, which closes it at once but
 * lets go of it on a later event loop turn.
 */
#include "teleprompter/follow/FollowSession.h"

#include "core/AsyncSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

QString FollowSession::sessionIdFor(qint64 sessionEpoch)
{
    return QStringLiteral("teleprompter-session-%1").arg(sessionEpoch);
}

void FollowSession::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is released, so isCurrent answers false from here on, even to callers
    // holding the right three numbers.
    m_disposed = true;
    if (m_shadowLedger) {
        disposeObservationLedger(*m_shadowLedger);
        m_shadowLedger.reset();
    }
    if (m_actorClient)
        retireClient(std::exchange(m_actorClient, nullptr));
}

bool FollowSession::isCurrent(qint64 sessionEpoch, qint64 scriptRevision, qint64 alignmentEpoch) const
{
    return !m_disposed && m_sessionEpoch == sessionEpoch && m_scriptRevision == scriptRevision &&
           m_alignmentEpoch == alignmentEpoch;
}

bool FollowSession::isCurrentReply(const AlignmentActorReply &reply) const
{
    return reply.sessionId == sessionId() && reply.scriptRevision == m_scriptRevision &&
           reply.alignmentEpoch == m_alignmentEpoch;
}

ShadowLedgerIdentity FollowSession::shadowIdentity() const
{
    return ShadowLedgerIdentity{m_shadowLedger.get(), m_sessionEpoch, m_scriptRevision, m_alignmentEpoch};
}

qint64 FollowSession::advanceSessionEpoch()
{
    ++m_sessionEpoch;
    m_recoveryAttempts = 0;
    return m_sessionEpoch;
}

void FollowSession::resetForNewSession()
{
    // Taken out before it is closed, so whatever closing sets off already finds no current client.
    std::shared_ptr<AlignmentActorClient> previous = std::exchange(m_actorClient, nullptr);
    m_pendingActorRequests.clear(); // the futures run on
    retireClient(std::move(previous));
    if (m_shadowLedger)
        disposeObservationLedger(*m_shadowLedger);
    m_shadowLedger = std::make_unique<ObservationLedger>();
    m_scriptRevision = 0;
    m_alignmentEpoch = m_sessionEpoch;
    // The load counter itself runs on, so an older load that ends late carries a number that no
    // longer matches and clears nothing.
    m_shownScriptLoad = 0;
    m_lastLedgerRevision = -1;
    resetFollowCounters();
    // Comes last because the ledger session is begun under the identity set above.
    beginLedgerSession();
}

void FollowSession::installScript(std::shared_ptr<AlignmentActorClient> client, qint64 scriptRevision,
                                  qint64 alignmentEpoch)
{
    m_scriptRevision = scriptRevision;
    m_alignmentEpoch = alignmentEpoch;
    if (!m_shadowLedger)
        m_shadowLedger = std::make_unique<ObservationLedger>();
    // A client still held here would be dropped without closeActor, so the caller takes and
    // retires the old one first.
    m_actorClient = std::move(client);
    m_recoveryAttempts = 0;
}

void FollowSession::installRecoveredClient(std::shared_ptr<AlignmentActorClient> client)
{
    m_actorClient = std::move(client);
    m_lastLedgerRevision = -1;
    resetFollowCounters();
}

void FollowSession::beginLedgerSession(const std::optional<AlignmentControlEvent> &event)
{
    beginShadowLedgerSession(shadowIdentity(), event);
}

void FollowSession::resetFollowCounters()
{
    m_consecutiveFailures = 0;
    m_stableAdvanceCount = 0;
}

void FollowSession::noteCommitted(bool advanced)
{
    // A commit that does not advance ends a run of failures but keeps the advance count; a failure
    // clears that count. Advance, advance, failure, advance leaves one advance and no failures.
    m_consecutiveFailures = 0;
    if (advanced)
        ++m_stableAdvanceCount;
}

void FollowSession::noteFailedAlignment()
{
    ++m_consecutiveFailures;
    m_stableAdvanceCount = 0;
}

void FollowSession::retireClient(std::shared_ptr<AlignmentActorClient> client)
{
    if (!client)
        return;
    client->closeActor();
    m_retiredClients.push_back(std::move(client));
    // The queued call empties the whole list, so one call serves all clients retired before it
    // runs.
    if (m_retiredClients.size() > 1)
        return; // a release is already queued
    const std::weak_ptr<FollowSession> weak = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (const auto session = weak.lock())
                session->m_retiredClients.clear();
        },
        Qt::QueuedConnection);
}

void FollowSession::trackActorRequest(const QFuture<void> &request)
{
    if (request.isFinished())
        return;
    // Tags are not reused after a session reset, so a request cleared there cannot erase a newer
    // one when it ends.
    const quint64 tag = m_nextRequestTag++;
    m_pendingActorRequests.emplace(tag, request);
    const std::weak_ptr<FollowSession> weak = weak_from_this();
    whenFinished(request, [weak, tag](const QFuture<void> &) {
        if (const auto session = weak.lock())
            session->m_pendingActorRequests.erase(tag);
    });
}

QFuture<void> FollowSession::clearTeardownWhenDone(QFuture<void> chain, quint64 serial)
{
    // Keeps the session alive until the chained work ends, even if its owners have gone.
    const std::shared_ptr<FollowSession> self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await chain;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the newest link may clear the chain: if link 1 ends after link 2 was added, 1 differs
    // from 2 and the chain stays.
    if (m_teardownSerial == serial)
        m_teardownChain.reset();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
QFuture<void> afterIgnoringErrors(QFuture<void> previous, QFuture<void> next)
{
    const auto pending = ignoringErrors(previous);
    co_await pending;
    co_await next;
}
} // namespace

void FollowSession::chainTeardown(const QFuture<void> &work)
{
    const QFuture<void> chained = m_teardownChain ? afterIgnoringErrors(*m_teardownChain, work) : work;
    const quint64 serial = ++m_teardownSerial;
    m_teardownChain = clearTeardownWhenDone(chained, serial);
}

QFuture<void> FollowSession::awaitPendingTeardown()
{
    return m_teardownChain ? ignoringErrors(*m_teardownChain) : readyFuture();
}
