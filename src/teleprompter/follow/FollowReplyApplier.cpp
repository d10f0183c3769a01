/*
 * Carries a reply from the alignment actor to the focus on the screen. An observation reply is
 * checked for its client and identity, counted, and used to update the session's counters before
 * it is applied. Application then drops replies that are outdated, timed out or behind the
 * committed lock, and what remains moves the committed focus. The visual focus follows at once, or
 * is staged in the viewport while the user drags or the follow is suspended. Replies that answer
 * no observation enter at applyAlignmentResult and skip the speech-rate sample and the staging.
 */
#include "teleprompter/follow/FollowReplyApplier.h"

#include "core/Log.h"
#include "teleprompter/follow/DecodeProfileSteering.h"
#include "teleprompter/follow/FocusPublisher.h"
#include "teleprompter/follow/FollowClock.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowSession.h"
#include "teleprompter/follow/FollowTraceRecorder.h"
#include "teleprompter/follow/FollowViewport.h"
#include "teleprompter/follow/SpeechRateSampler.h"

namespace {
constexpr qint64 stagingLogIntervalMicros = 400'000;
constexpr qint64 decisionLogIntervalMicros = 500'000;

// A diagnostic value as the decision line prints it: "null" when absent.
QString text(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
QString text(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
QString text(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}
// An empty list prints as "[]", which keeps it apart from an absent one.
QString text(const std::optional<QList<qint64>> &value)
{
    if (!value)
        return QStringLiteral("null");
    QStringList parts;
    for (const qint64 v : *value)
        parts.append(QString::number(v));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool isFailedAlignment(const AlignmentActorReply &reply)
{
    // Wider than the noMatch outcome: cost, outside_domain and ambiguity count as failures here
    // although classifyFollowOutcome has no case for them.
    static const QStringList reasons{QStringLiteral("no_window"), QStringLiteral("no_path"), QStringLiteral("cost"),
                                     QStringLiteral("outside_domain"), QStringLiteral("ambiguity")};
    return reply.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout ||
           reasons.contains(reply.commitReason);
}
} // namespace

FollowReplyApplier::FollowReplyApplier(std::shared_ptr<const FollowClock> clock, std::shared_ptr<FollowSession> session,
                                       std::shared_ptr<FocusPublisher> focus, std::shared_ptr<FollowViewport> viewport,
                                       std::shared_ptr<DecodeProfileSteering> steering,
                                       std::shared_ptr<SpeechRateSampler> speechRate,
                                       std::shared_ptr<FollowTraceRecorder> trace)
    : m_clock(std::move(clock)), m_session(std::move(session)), m_focus(std::move(focus)),
      m_viewport(std::move(viewport)), m_steering(std::move(steering)), m_speechRate(std::move(speechRate)),
      m_trace(std::move(trace))
{
}

// The first matching test wins, so the order matters: an accepted commit is commitLocked even when
// the reply was also coalesced, and a timeout outranks whatever reason it carries. A reason
// without a case, such as "cost", ends as update. The error outcome is never returned from here.
TeleprompterFollowOutcome FollowReplyApplier::classifyFollowOutcome(const AlignmentActorReply &reply)
{
    const QString &reason = reply.commitReason;
    if (reply.commitAccepted)
        return TeleprompterFollowOutcome::commitLocked;
    if (reply.coalesced || reason == QLatin1String("coalesced"))
        return TeleprompterFollowOutcome::coalesced;
    if (reply.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout ||
        reason == QLatin1String("budget_exceeded"))
        return TeleprompterFollowOutcome::budgetExceeded;
    if (reason == QLatin1String("no_window") || reason == QLatin1String("no_path"))
        return TeleprompterFollowOutcome::noMatch;
    if (reason == QLatin1String("policy_rejected") || reason == QLatin1String("reject"))
        return TeleprompterFollowOutcome::reject;
    if (reason == QLatin1String("stale"))
        return TeleprompterFollowOutcome::staleGeneration;
    if (reason == QLatin1String("at_end") || reason == QLatin1String("hold"))
        return TeleprompterFollowOutcome::hold;
    return TeleprompterFollowOutcome::update;
}

void FollowReplyApplier::handleObservationReply(const AlignmentActorClient *client, const AlignmentActorReply &reply,
                                                const std::optional<TraceKey> &key)
{
    // The client is compared by address with the installed one, so a late reply from a retired
    // client is dropped without being counted. After disposal nothing else is touched.
    if (m_session->isDisposed() || !m_session->actorClient() || client != m_session->actorClient().get())
        return;
    // The right client can still answer for an earlier session, script or alignment epoch; such a
    // reply is counted as stale but changes no counter and no focus.
    if (!m_session->isCurrentReply(reply)) {
        m_trace->trace().countFollowOutcome(TeleprompterFollowOutcome::staleGeneration);
        return;
    }
    const TeleprompterFollowOutcome outcome = classifyFollowOutcome(reply);
    m_trace->trace().countFollowOutcome(outcome);
    if (outcome == TeleprompterFollowOutcome::budgetExceeded && reply.diagnostic) {
        const AlignmentDecisionDiagnostic &d = *reply.diagnostic;
        logWarning(QStringLiteral("[AlignmentV2][cutover] compute budget exceeded: stage=") + text(d.stage) +
                       QStringLiteral(" elapsed=") + text(d.elapsedMicros) + QStringLiteral("us budget=") +
                       text(d.budgetMicros) + QStringLiteral("us windowUnits=") + text(d.windowUnits) +
                       QStringLiteral(" observedTokens=") + text(d.observedTokens) + QStringLiteral(" hypotheses=") +
                       text(d.hypothesisCount) + QStringLiteral(" completedWindows=") +
                       text(d.completedCandidateWindows) + QStringLiteral(" workerQueue=") +
                       text(d.queueDurationMicros) + QStringLiteral("us accounting=") +
                       text(d.accountingDurationMicros) + QStringLiteral("us roundTrip=") +
                       text(d.roundTripDurationMicros) + QStringLiteral("us"),
                   teleprompterLogTag);
    }
    // Must run before the reply is applied, because that replaces the committed focus and the
    // comparison would no longer show whether the lock moved forward. A reply that is neither
    // accepted nor a failed alignment leaves both counters alone.
    if (reply.commitAccepted)
        m_session->noteCommitted(reply.focus.lockedCharIndex > m_focus->committedFocus().lockedCharIndex);
    else if (isFailedAlignment(reply))
        m_session->noteFailedAlignment();
    m_steering->retuneDecodeProfile();
    applyAlignmentResult(reply, true, key);
}

void FollowReplyApplier::applyAlignmentResult(const AlignmentActorReply &reply, bool observationReply,
                                              const std::optional<TraceKey> &key)
{
    // Only a lower revision is dropped; an equal one is applied. After revision 12, a reply with
    // 11 is ignored and another with 12 still counts.
    if (reply.ledgerRevision < m_session->lastLedgerRevision())
        return;
    m_session->setLastLedgerRevision(reply.ledgerRevision);
    // A timed-out reply has already moved the ledger revision on, so older replies stay shut out,
    // but it changes no focus. A reply that only names budget_exceeded as its reason goes on.
    if (reply.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout)
        return;
    logAlignmentDecision(reply);
    // Keeps the committed lock from going back through a reply: with 100 committed, a reply locked
    // at 80 is dropped whole, while one at 100 passes and may still extend the partial end.
    if (reply.focus.lockedCharIndex < m_focus->committedFocus().lockedCharIndex)
        return;
    // The pending manual move ends only with an accepted commit whose diagnostic carries the same
    // interaction revision. If 5 is pending, a commit computed for 4 leaves it pending, since it
    // was made before the latest move.
    const std::optional<qint64> pendingRevision = m_viewport->pendingManualInteractionRevision();
    if (reply.commitAccepted && m_viewport->manualViewportPending() && reply.diagnostic &&
        reply.diagnostic->manualInteractionRevision && pendingRevision &&
        *reply.diagnostic->manualInteractionRevision == *pendingRevision)
        m_viewport->setManualViewportPending(false);
    if (observationReply) {
        applyResultFocus(reply.focus, reply.commitAccepted, key);
        return;
    }
    // Other replies are published even while the user drags or the follow is suspended, and they
    // give no speech-rate sample.
    m_focus->setCommittedFocus(reply.focus);
    m_focus->publishVisualFocus(mergeMonotonicFocus(reply.focus, m_focus->visualFocus()),
                                VisualFocusUpdateSource::speechAdvance);
}

// The lock and the total come from next alone; only the two ends are held forward. Next with lock
// 50, partial 55 and predicted 70 of 200, merged with a previous partial of 60 and predicted 90,
// gives 50, 60, 90 and 200. With a total of 58 both ends would be cut to 58.
VisualFocusState FollowReplyApplier::mergeMonotonicFocus(const VisualFocusState &next, const VisualFocusState &previous)
{
    const qint64 total = next.totalChars;
    const qint64 partial =
        std::clamp<qint64>(std::max(previous.partialEndIndex, next.partialEndIndex), 0, std::max<qint64>(total, 0));
    // The predicted end never falls before the partial one. The upper bound takes the larger of
    // total and partial, so the clamp's bounds stay in order even for a negative total.
    const qint64 predicted = std::clamp<qint64>(std::max(previous.predictedCharIndex, next.predictedCharIndex), partial,
                                                std::max(total, partial));
    return VisualFocusState{next.lockedCharIndex, partial, predicted, total};
}

void FollowReplyApplier::applyResultFocus(const VisualFocusState &focus, bool accepted,
                                          const std::optional<TraceKey> &key)
{
    // The sample compares the new focus with the committed one, so it must be taken before the
    // next line replaces it.
    m_speechRate->sampleSpeechRate(focus, m_focus->committedFocus());
    m_focus->setCommittedFocus(focus);
    if (accepted && key)
        m_trace->noteFocusCommitted(*key);
    const std::optional<VisualFocusState> &staged = m_viewport->stagedFocus();
    // Starts from the staged focus when there is one, so ends reached during a suspension are not
    // lost when the follow goes on. The merge makes its own value, so staging or clearing
    // afterwards cannot change it.
    const VisualFocusState merged = mergeMonotonicFocus(focus, staged ? *staged : m_focus->visualFocus());
    const bool userDragging = m_viewport->userDragging();
    // Only the screen is held back here: the committed focus has already moved, so later replies
    // are still measured against the real reading position.
    if (userDragging || m_viewport->autoFollowSuspended()) {
        m_viewport->stageFocus(merged);
        const qint64 now = m_clock->nowMicros();
        // Replies can arrive much faster than the log is useful, so at most one staging line is
        // written per 400 ms.
        if (now - m_lastStagingLogAt >= stagingLogIntervalMicros) {
            m_lastStagingLogAt = now;
            logDebug(QStringLiteral("[跟随焦点] 暂存 rendered focus locked=%1 partial=%2 predicted=%3 userDragging=%4 "
                                    "autoFollowSuspended=%5 manualPending=%6")
                         .arg(merged.lockedCharIndex)
                         .arg(merged.partialEndIndex)
                         .arg(merged.predictedCharIndex)
                         .arg(boolText(m_viewport->userDragging()), boolText(m_viewport->autoFollowSuspended()),
                              boolText(m_viewport->manualViewportPending())),
                     teleprompterLogTag);
        }
        return;
    }
    // The merged focus already holds the staged ends, so the staged copy is dropped before
    // showing; otherwise it could be shown again later over a newer focus.
    m_viewport->clearStagedFocus();
    m_focus->showSpeechFocus(merged);
}

void FollowReplyApplier::logAlignmentDecision(const AlignmentActorReply &reply)
{
    // Leaves before the long line is built, so that replies cost little when debug lines are off.
    if (!debugLinesWanted())
        return;
    const QString key = text(reply.observationId) + QLatin1Char(':') + reply.commitReason;
    const qint64 now = m_clock->nowMicros();
    // Repeats of the same observation and reason are held to one line per half second; a new
    // observation or another reason is logged at once.
    if (key == m_lastDecisionKey && now - m_lastDecisionLogAt < decisionLogIntervalMicros)
        return;
    m_lastDecisionKey = key;
    m_lastDecisionLogAt = now;
    static const AlignmentDecisionDiagnostic none;
    const bool has = reply.diagnostic.has_value();
    const AlignmentDecisionDiagnostic &d = has ? *reply.diagnostic : none;
    const auto opt = [has](const auto &value) { return has ? text(value) : QStringLiteral("null"); };
    const auto num = [has](auto value) { return has ? QString::number(value) : QStringLiteral("null"); };
    QString line = QStringLiteral("[AlignmentV2][决策] obs=") + text(reply.observationId);
    line += QStringLiteral(" accepted=") + boolText(reply.commitAccepted);
    line += QStringLiteral(" reason=") + reply.commitReason;
    line += QStringLiteral(" stage=") + opt(d.stage);
    line += QStringLiteral(" mode=") + opt(d.alignmentStage);
    line += QStringLiteral(" trigger=") + opt(d.reanchorTrigger);
    line += QStringLiteral(" trackingReason=") + opt(d.initialTrackingCommitReason);
    line += QStringLiteral(" committed=") + opt(d.committedUnitEnd);
    line += QStringLiteral(" anchor=") + opt(d.trackingAnchorUnitIndex);
    line += QStringLiteral(" end=") + opt(d.endpointUnitIndex);
    line += QStringLiteral(" searchStart=") + opt(d.searchStartUnitIndex);
    line += QStringLiteral(" winUnits=") + opt(d.windowUnits);
    line += QStringLiteral(" obsTokens=") + opt(d.observedTokens);
    line += QStringLiteral(" tokensPerHyp=") + opt(d.hypothesisTokenCounts);
    line += QStringLiteral(" alternates=") + opt(d.alternateCount);
    line += QStringLiteral(" quality=") + opt(d.bestQualityCost);
    line += QStringLiteral(" rank=") + opt(d.rankingCost);
    line += QStringLiteral(" runnerUpRank=") + opt(d.runnerUpRankingCost);
    line += QStringLiteral(" hyp=") + opt(d.selectedHypothesisKind) + QLatin1Char('#') + opt(d.selectedHypothesisRank);
    line += QStringLiteral(" mass=") + num(d.evidenceMass);
    line += QStringLiteral(" reqMass=") + opt(d.requiredInformationMass);
    line += QStringLiteral(" ops=") + num(d.operationCounts.read) + QLatin1Char('/') + num(d.operationCounts.insert) +
            QLatin1Char('/') + num(d.operationCounts.skip);
    line += QStringLiteral(" seeds=") + num(d.seedCount);
    line += QStringLiteral(" windows=") + num(d.candidateWindowCount);
    line += QStringLiteral(" cont=") + opt(d.continuityCheck);
    line += QStringLiteral(" contBlock=end:") + opt(d.continuityBlockedEndpointUnitIndex) + QStringLiteral(" gap:") +
            opt(d.continuityBlockedForwardGap) + QStringLiteral(" reads:") + opt(d.continuityBlockedReadUnits) +
            QStringLiteral(" req:") + opt(d.continuityRequiredReadUnits);
    line += QStringLiteral(" locked=%1 partial=%2").arg(reply.focus.lockedCharIndex).arg(reply.focus.partialEndIndex);
    line += QStringLiteral(" dur=") + num(d.durationMicros) + QStringLiteral("us");
    logDebug(line);
}
