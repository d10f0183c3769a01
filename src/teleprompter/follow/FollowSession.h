#pragma once
// The alignment session the follow works in: its identity (session id, script revision,
// alignment epoch), the actor client that serves it and the main-side shadow ledger kept
// in step with the actor, the follow's success counters, the actor requests still in
// flight and the chain of teardown work a closing prompter leaves behind.
//
// Asynchronous steps copy the identity and the client they work for before their first
// wait and compare after each wait (isCurrent); on a change they release what they
// created and stop. UI thread only.
#include "alignment/ObservationLedger.h"
#include "alignment/actor/AlignmentActorClient.h"

#include <QFuture>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FollowSession : public std::enable_shared_from_this<FollowSession>
{
public:
    FollowSession() = default;
    FollowSession(const FollowSession &) = delete;
    FollowSession &operator=(const FollowSession &) = delete;

    static QString sessionIdFor(qint64 sessionEpoch);

    // Disposes the shadow ledger and retires the client; every part checks isDisposed()
    // before it touches the provider container again.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    qint64 sessionEpoch() const { return m_sessionEpoch; }
    qint64 scriptRevision() const { return m_scriptRevision; }
    qint64 alignmentEpoch() const { return m_alignmentEpoch; }
    QString sessionId() const { return sessionIdFor(m_sessionEpoch); }
    bool isCurrent(qint64 sessionEpoch, qint64 scriptRevision, qint64 alignmentEpoch) const;
    // True when the reply carries this session's identity.
    bool isCurrentReply(const AlignmentActorReply &reply) const;
    ShadowLedgerIdentity shadowIdentity() const;

    // A new session, in two steps: the next session epoch (answered), then revision 0,
    // the client retired, a fresh ledger begun and the counters cleared.
    qint64 advanceSessionEpoch();
    void resetForNewSession();
    // Installs a loaded script's client under the next revision and epoch.
    void installScript(std::shared_ptr<AlignmentActorClient> client, qint64 scriptRevision, qint64 alignmentEpoch);
    // Installs a recovered client under the current identity, counters cleared.
    void installRecoveredClient(std::shared_ptr<AlignmentActorClient> client);
    qint64 advanceAlignmentEpoch() { return ++m_alignmentEpoch; }
    // The first script of a session may show before its load installs it; until then nothing
    // moves the follow position (a move would change the epoch the load starts its actor in).
    qint64 beginShownScriptLoad() { return m_shownScriptLoad = ++m_shownScriptLoads; }
    void endShownScriptLoad(qint64 load)
    {
        if (m_shownScriptLoad == load)
            m_shownScriptLoad = 0;
    }
    bool isShownScriptLoading() const { return m_shownScriptLoad != 0; }
    // Begins a ledger session under the current identity.
    void beginLedgerSession(const std::optional<AlignmentControlEvent> &event = std::nullopt);

    const std::shared_ptr<AlignmentActorClient> &actorClient() const { return m_actorClient; }
    std::shared_ptr<AlignmentActorClient> takeActorClient() { return std::exchange(m_actorClient, nullptr); }
    ObservationLedger *shadowLedger() const { return m_shadowLedger.get(); }
    int actorBacklog() const { return m_actorClient ? m_actorClient->pendingRequestCount() : 0; }

    qint64 lastLedgerRevision() const { return m_lastLedgerRevision; }
    void setLastLedgerRevision(qint64 revision) { m_lastLedgerRevision = revision; }
    int recoveryAttempts() const { return m_recoveryAttempts; }
    void setRecoveryAttempts(int attempts) { m_recoveryAttempts = attempts; }

    int consecutiveFailures() const { return m_consecutiveFailures; }
    int stableAdvanceCount() const { return m_stableAdvanceCount; }
    void resetFollowCounters();
    void noteCommitted(bool advanced);
    void noteFailedAlignment();

    // Closes the client and keeps it until the next turn of the event loop: a client may
    // be let go from inside its own failure callback.
    void retireClient(std::shared_ptr<AlignmentActorClient> client);
    // Keeps an unfinished actor request until it ends (or the session is reset).
    void trackActorRequest(const QFuture<void> &request);
    int pendingActorRequestCount() const { return int(m_pendingActorRequests.size()); }
    // Runs work after the teardown work chained before it, errors of earlier work ignored.
    void chainTeardown(const QFuture<void> &work);
    QFuture<void> awaitPendingTeardown();

private:
    QFuture<void> clearTeardownWhenDone(QFuture<void> chain, quint64 serial);

    bool m_disposed = false;
    qint64 m_sessionEpoch = 0;
    qint64 m_scriptRevision = 0;
    qint64 m_alignmentEpoch = 0;
    qint64 m_lastLedgerRevision = -1;
    int m_recoveryAttempts = 0;
    int m_consecutiveFailures = 0;
    int m_stableAdvanceCount = 0;
    std::shared_ptr<AlignmentActorClient> m_actorClient;
    std::unique_ptr<ObservationLedger> m_shadowLedger;
    std::vector<std::shared_ptr<AlignmentActorClient>> m_retiredClients;
    std::map<quint64, QFuture<void>> m_pendingActorRequests;
    quint64 m_nextRequestTag = 0;
    std::optional<QFuture<void>> m_teardownChain;
    quint64 m_teardownSerial = 0;
    qint64 m_shownScriptLoad = 0;
    qint64 m_shownScriptLoads = 0;
};
