// Observations, replies and focus publication of the voice-follow controller.
#include "teleprompter/follow/VoiceFollowController.h"

#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "teleprompter/follow/FollowLogText.h"

namespace {
// While the user drags, replies can arrive quickly; this keeps the staging line to one per 0.4 s.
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
QString text(const std::optional<QList<qint64>> &value)
{
    // An empty list prints as [], which keeps it apart from an absent one.
    if (!value)
        return QStringLiteral("null");
    QStringList parts;
    for (const qint64 v : *value)
        parts.append(QString::number(v));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Tells whether a reply counts towards the run of failures. Reasons such as hold, stale or
// policy_rejected are not in the list, so unless the reply timed out they are no failure.
bool isFailedAlignment(const AlignmentActorReply &reply)
{
    static const QStringList reasons{QStringLiteral("no_window"), QStringLiteral("no_path"), QStringLiteral("cost"),
                                     QStringLiteral("outside_domain"), QStringLiteral("ambiguity")};
    return reply.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout ||
           reasons.contains(reply.commitReason);
}
} // namespace

void VoiceFollowController::recordTraceStage(TeleprompterTraceStage stage, const TraceKey &key,
                                             std::optional<qint64> micros)
{
    // Without a given time the event is stamped now; a caller that noted the time earlier can pass
    // it and record the stage afterwards.
    m_trace.recordTraceEvent(TraceEvent{stage, key, micros ? *micros : m_clock->monotonicMicros()});
}

// Passes one observation to the ledger and then to the actor. If the ledger throws, the actor does
// not get the observation, and the exception ends as a log line here and does not reach the
// caller.
void VoiceFollowController::ingestObservationForAlignment(const SpeechObservation &observation)
{
    if (!m_shadowLedger || m_disposed)
        return;
    // One arrival time serves both, so the ledger and the actor date the observation alike.
    const qint64 receivedAt = m_clock->monotonicMicros();
    try {
        m_shadowLedger->ingestObservation(observation, receivedAt);
        if (m_actorClient) {
            markFirstObservation();
            trackActorRequest(forwardObservationToActor(m_actorClient, observation, receivedAt));
        }
    } catch (...) {
        logWarning(QStringLiteral("[AlignmentV2][shadow] ingest rejected: ") + errorText(std::current_exception()),
                   teleprompterLogTag);
    }
}

// The result is always filled; the case of no known viewport is handled by the caller.
std::optional<AlignmentViewport> VoiceFollowController::actorViewport(const ViewportCharRange &range) const
{
    AlignmentViewport viewport;
    viewport.startCharIndex = range.startCharIndex;
    viewport.endCharIndex = range.endCharIndex;
    viewport.viewportRevision = range.revision;
    // Names the manual scroll that waits for confirmation. applyAlignmentResult compares it with
    // the revision in the reply's diagnostic before it clears the flag.
    if (m_manualViewportPending)
        viewport.manualInteractionRevision = m_pendingManualInteractionRevision;
    viewport.source = range.source == ViewportCharRangeSource::rendered ? AlignmentViewportSource::rendered
                                                                        : AlignmentViewportSource::estimated;
    // A drag in progress counts as manual even before the pending flag is set.
    viewport.isManualScroll = userDragging() || m_manualViewportPending;
    return viewport;
}

// Sends one observation and applies the reply when it comes. This is a coroutine, so the client
// and the observation are taken by value: references could dangle once the caller has gone on.
QFuture<void> VoiceFollowController::forwardObservationToActor(std::shared_ptr<AlignmentActorClient> client,
                                                               SpeechObservation observation, qint64 receivedAtMicros)
{
    // Keeps the controller alive across the co_await; the code after it uses members.
    const std::shared_ptr<VoiceFollowController> self = shared_from_this();
    std::optional<TraceKey> key;
    // An observation without a sequence number or with a negative end sample is still sent, just
    // not traced. The key is fixed here, so the response is recorded under the epoch in which the
    // request left, even if a sync comes in between.
    if (observation.observationSequence && observation.audioWindowEndSample >= 0)
        key = TraceKey{m_sessionEpoch, *observation.observationSequence, m_alignmentEpoch,
                       observation.audioWindowEndSample};
    if (key) {
        // The one extra is the request about to be sent: with 2 pending, 3 is recorded.
        m_trace.recordActorBacklog(client->pendingRequestCount() + 1);
        recordTraceStage(TeleprompterTraceStage::matchWorkerRequestSent, *key);
    }
    // Read before the wait, so the actor gets the viewport as it was at sending.
    const std::optional<AlignmentViewport> viewport =
        m_currentViewport ? actorViewport(*m_currentViewport) : std::nullopt;

    // Applying the reply can throw too. This flag tells that case from a failed request, so the
    // response stage is not recorded twice.
    bool responseRecorded = false;
    std::exception_ptr failure;
    try {
        const QFuture<AlignmentActorReply> sent = client->sendObservation(observation, receivedAtMicros, viewport);
        const AlignmentActorReply reply = co_await sent;
        if (key) {
            m_trace.recordActorBacklog(client->pendingRequestCount());
            recordTraceStage(TeleprompterTraceStage::matchWorkerResponse, *key);
        }
        responseRecorded = true;
        handleObservationReply(client.get(), reply, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The request itself failed. The stage is recorded all the same, so that a traced request has
    // an end as well as a start.
    if (key && !responseRecorded) {
        m_trace.recordActorBacklog(client->pendingRequestCount());
        recordTraceStage(TeleprompterTraceStage::matchWorkerResponse, *key);
    }
    m_trace.countFollowOutcome(TeleprompterFollowOutcome::error);
    logWarning(QStringLiteral("[AlignmentV2][cutover] actor observation rejected: ") + errorText(failure),
               teleprompterLogTag);
}

// Sorts a reply into one outcome for the trace counters. The first match wins, so the order
// matters: an accepted commit beats any reason, and a reply that is both coalesced and timed out
// counts as coalesced.
TeleprompterFollowOutcome VoiceFollowController::classifyFollowOutcome(const AlignmentActorReply &reply)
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
    // Other reasons end here, among them cost and ambiguity, although isFailedAlignment counts
    // those two as failures.
    return TeleprompterFollowOutcome::update;
}

void VoiceFollowController::handleObservationReply(const AlignmentActorClient *client, const AlignmentActorReply &reply,
                                                   const std::optional<TraceKey> &key)
{
    // The actor client may have been replaced while the reply was under way. A reply from an
    // earlier client is dropped without being counted.
    if (m_disposed || !m_actorClient || client != m_actorClient.get())
        return;
    // Session, script and epoch must all match. If a sync has raised the epoch from 7 to 8, a
    // reply tagged 7 is counted as stale and changes nothing else.
    if (reply.sessionId != sessionId() || reply.scriptRevision != m_scriptRevision ||
        reply.alignmentEpoch != m_alignmentEpoch) {
        m_trace.countFollowOutcome(TeleprompterFollowOutcome::staleGeneration);
        return;
    }
    const TeleprompterFollowOutcome outcome = classifyFollowOutcome(reply);
    m_trace.countFollowOutcome(outcome);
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
    if (reply.commitAccepted) {
        // One commit clears the run of failures, and one failure below clears the run of advances.
        // A reply that is neither, such as a hold, leaves both as they are.
        m_consecutiveFailures = 0;
        // This compares with the focus from before the reply, so it has to stay ahead of
        // applyAlignmentResult. A commit at the same locked index is no advance.
        if (reply.focus.lockedCharIndex > committedFocus().lockedCharIndex)
            ++m_stableAdvanceCount;
    } else if (isFailedAlignment(reply)) {
        ++m_consecutiveFailures;
        m_stableAdvanceCount = 0;
    }
    // Runs with the counters up to date but before the reply's focus is applied.
    retuneDecodeProfile();
    applyAlignmentResult(reply, true, key);
}

void VoiceFollowController::applyAlignmentResult(const AlignmentActorReply &reply, bool observationReply,
                                                 const std::optional<TraceKey> &key)
{
    // Keeps replies in ledger order: after revision 12 another 12 passes, but an 11 is dropped.
    if (reply.ledgerRevision < m_lastLedgerRevision)
        return;
    // Stored before the timeout check, so even a timed-out reply shuts out older ones that arrive
    // after it.
    m_lastLedgerRevision = reply.ledgerRevision;
    if (reply.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout)
        return;
    logAlignmentDecision(reply);
    // A reply cannot move the locked index back; the manual moves do that by writing the focus
    // themselves. An equal index passes, since the partial and predicted ends may have changed.
    if (reply.focus.lockedCharIndex < committedFocus().lockedCharIndex)
        return;
    // The hold set by a manual scroll ends with an accepted commit that was computed for that same
    // scroll. If the user has scrolled again, a reply for revision 4 does not release a pending
    // revision 5.
    if (reply.commitAccepted && m_manualViewportPending && reply.diagnostic &&
        reply.diagnostic->manualInteractionRevision && m_pendingManualInteractionRevision &&
        *reply.diagnostic->manualInteractionRevision == *m_pendingManualInteractionRevision)
        setManualViewportPending(false);
    // The focus from an observation may be staged while the user drags; any other reply is
    // published at once.
    if (observationReply) {
        applyResultFocus(reply.focus, reply.commitAccepted, key);
        return;
    }
    set(alignmentFocusProvider, reply.focus);
    publishVisualFocus(mergeMonotonicFocus(reply.focus, get(visualFocusProvider)),
                       VisualFocusUpdateSource::speechAdvance);
}

// Joins two focus states so that the partial and predicted ends do not move back within the text;
// the locked index comes from the new state as it is. Previous ends 40 and 60 with new ends 35 and
// 55 in a text of 50 give 40 and 50.
VisualFocusState VoiceFollowController::mergeMonotonicFocus(const VisualFocusState &next,
                                                            const VisualFocusState &previous)
{
    const qint64 total = next.totalChars;
    const qint64 partial =
        std::clamp<qint64>(std::max(previous.partialEndIndex, next.partialEndIndex), 0, std::max<qint64>(total, 0));
    // std::clamp needs a lower bound no greater than the upper one. With a total of -1 the partial
    // end is 0, and the inner max lifts the upper bound to 0 as well.
    const qint64 predicted = std::clamp<qint64>(std::max(previous.predictedCharIndex, next.predictedCharIndex), partial,
                                                std::max(total, partial));
    return VisualFocusState{next.lockedCharIndex, partial, predicted, total};
}

void VoiceFollowController::applyResultFocus(const VisualFocusState &focus, bool accepted,
                                             const std::optional<TraceKey> &key)
{
    // Has to run before the new focus is stored, as the sample needs the old committed focus to
    // measure the advance from.
    sampleSpeechRate(focus, committedFocus());
    set(alignmentFocusProvider, focus);
    if (accepted && key) {
        recordTraceStage(TeleprompterTraceStage::focusCommitted, *key);
        m_lastFocusTraceKey = key;
    }
    // A staged focus already holds progress that the visible one lacks, so the merge starts from
    // it when there is one.
    const VisualFocusState merged =
        mergeMonotonicFocus(focus, m_stagedFocus ? *m_stagedFocus : get(visualFocusProvider));
    // The committed focus has already moved on above; just the visible one waits, and later
    // replies merge into it until a flush.
    if (userDragging() || autoFollowSuspended()) {
        m_stagedFocus = merged;
        const qint64 now = nowMicros();
        if (now - m_lastStagingLogAt >= stagingLogIntervalMicros) {
            m_lastStagingLogAt = now;
            logDebug(
                QStringLiteral("[跟随焦点] 暂存 rendered focus locked=%1 partial=%2 predicted=%3 userDragging=%4 "
                               "autoFollowSuspended=%5 manualPending=%6")
                    .arg(merged.lockedCharIndex)
                    .arg(merged.partialEndIndex)
                    .arg(merged.predictedCharIndex)
                    .arg(boolText(userDragging()), boolText(autoFollowSuspended()), boolText(m_manualViewportPending)),
                teleprompterLogTag);
        }
        return;
    }
    // The merged state includes whatever was staged, so the slot can be emptied.
    m_stagedFocus.reset();
    set(visualFocusSourceProvider, VisualFocusUpdateSource::speechAdvance);
    set(visualFocusProvider, merged);
}

// Publishes a focus as a step of its own: it raises the revision and also writes the rendered
// focus, which applyResultFocus and flushStagedFocus do not touch. The source is set ahead of the
// focus, so a listener on the focus finds the source that belongs to it.
void VoiceFollowController::publishVisualFocus(const VisualFocusState &state, VisualFocusUpdateSource source)
{
    set(visualFocusRevisionProvider, get(visualFocusRevisionProvider) + 1);
    set(visualFocusSourceProvider, source);
    set(visualFocusProvider, state);
    set(renderedFocusProvider, state);
    get(renderedFocusNotifier)->setValue(state);
}

QString VoiceFollowController::focusText(const VisualFocusState &focus) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(focus.lockedCharIndex)
        .arg(focus.partialEndIndex)
        .arg(focus.predictedCharIndex);
}

void VoiceFollowController::setAutoFollowSuspended(bool suspended)
{
    // Stops repeats, so the profile is retuned just on a real change.
    if (autoFollowSuspended() == suspended)
        return;
    set(autoFollowSuspendedProvider, suspended);
    logDebug(QStringLiteral("[跟随焦点] autoFollowSuspended=%1 manualPending=%2 userDragging=%3 pendingRendered=%4")
                 .arg(boolText(suspended), boolText(m_manualViewportPending), boolText(userDragging()),
                      m_stagedFocus ? focusText(*m_stagedFocus) : QStringLiteral("none")),
             teleprompterLogTag);
    retuneDecodeProfile();
}

// Sets or clears the mark that a manual scroll awaits confirmation. Setting it suspends the
// auto-follow; clearing it schedules the resume, unless a drag is still going on.
void VoiceFollowController::setManualViewportPending(bool pending)
{
    if (m_manualViewportPending == pending)
        return;
    const VisualFocusState committed = committedFocus();
    // Worked out for the log line alone. Both ends count as visible: in a viewport of 10-20 a
    // partial end at 20 is still inside.
    const bool focusVisible = m_currentViewport && m_currentViewport->startCharIndex <= committed.partialEndIndex &&
                              committed.partialEndIndex <= m_currentViewport->endCharIndex;
    const bool previous = m_manualViewportPending;
    m_manualViewportPending = pending;
    // The revision belongs to the pending scroll and must not be matched against replies once that
    // has ended.
    if (!pending)
        m_pendingManualInteractionRevision.reset();
    set(manualViewportPendingProvider, pending);
    logDebug(QStringLiteral("[视窗挂起] manualPending %1 -> %2 viewport=%3-%4 focus=%5 focusVisible=%6 userDragging=%7 "
                            "autoFollowSuspended=%8")
                 .arg(boolText(previous), boolText(pending))
                 .arg(m_currentViewport ? m_currentViewport->startCharIndex : -1)
                 .arg(m_currentViewport ? m_currentViewport->endCharIndex : -1)
                 .arg(focusText(committed), boolText(focusVisible), boolText(userDragging()),
                      boolText(autoFollowSuspended())),
             teleprompterLogTag);
    retuneDecodeProfile();
    if (pending) {
        setAutoFollowSuspended(true);
        // Drops a resume left over from an earlier clearing, which no longer applies.
        m_resumeTimer.reset();
    } else if (!userDragging()) {
        resumeAutoFollow();
    }
}

// Lifts the suspension after a delay and then shows the staged focus. A new call replaces the
// scheduled resume, so the 650 ms count from the latest call; immediate shortens the delay to 0
// but keeps the same checks.
void VoiceFollowController::resumeAutoFollow(bool immediate)
{
    m_resumeTimer.reset();
    const std::weak_ptr<VoiceFollowController> weak = weak_from_this();
    m_resumeTimer = m_timers->singleShot(immediate ? 0 : 650, [weak] {
        // The timer may fire after the controller has been disposed or destroyed, so the callback
        // holds it weakly and tests both.
        const auto self = weak.lock();
        if (!self || self->m_disposed)
            return;
        self->m_resumeTimer.reset();
        // Tested again at this point, because a drag or a scroll may have begun during the delay.
        // The suspension then stays until a later resume or a manual sync lifts it.
        if (!self->userDragging() && !self->m_manualViewportPending) {
            self->setAutoFollowSuspended(false);
            // Has to follow the call above, since the flush does nothing while the auto-follow is
            // suspended.
            self->flushStagedFocus();
            return;
        }
        logDebug(QStringLiteral("[中文桥接][焦点诊断] autoFollow-resume 跳过 userDragging=%1 manualPending=%2 "
                                "→ autoFollowSuspended 将保持 true（焦点可能钉死）")
                     .arg(boolText(self->userDragging()), boolText(self->m_manualViewportPending)),
                 teleprompterLogTag);
    });
}

void VoiceFollowController::flushStagedFocus()
{
    if (autoFollowSuspended()) {
        if (m_stagedFocus)
            logDebug(QStringLiteral("[跟随焦点] rendered focus 继续挂起 pending=") + focusText(*m_stagedFocus) +
                         QStringLiteral(" autoFollowSuspended=true"),
                     teleprompterLogTag);
        return;
    }
    // Empties the slot before the providers are set, so a listener that runs in between does not
    // find the same focus still staged.
    const std::optional<VisualFocusState> staged = std::exchange(m_stagedFocus, std::nullopt);
    if (!staged)
        return;
    set(visualFocusSourceProvider, VisualFocusUpdateSource::speechAdvance);
    set(visualFocusProvider, *staged);
    logDebug(QStringLiteral("[跟随焦点] 刷新挂起 rendered focus locked=%1 partial=%2 predicted=%3")
                 .arg(staged->lockedCharIndex)
                 .arg(staged->partialEndIndex)
                 .arg(staged->predictedCharIndex),
             teleprompterLogTag);
}

void VoiceFollowController::logAlignmentDecision(const AlignmentActorReply &reply)
{
    // Tested first, so that the long line below is not built when no one wants it.
    if (!debugLinesWanted())
        return;
    const QString key = text(reply.observationId) + QLatin1Char(':') + reply.commitReason;
    const qint64 now = nowMicros();
    // The same observation with the same reason is logged once per 0.5 s at most. A new reason
    // makes a new key and is logged at once.
    if (key == m_lastDecisionKey && now - m_lastDecisionLogAt < decisionLogIntervalMicros)
        return;
    m_lastDecisionKey = key;
    m_lastDecisionLogAt = now;
    static const AlignmentDecisionDiagnostic none;
    const bool has = reply.diagnostic.has_value();
    // The lines below name fields of d even when there is no diagnostic, so it must refer to a
    // real object; the empty one spares a read through an empty optional.
    const AlignmentDecisionDiagnostic &d = has ? *reply.diagnostic : none;
    // One helper prints optional fields and the next plain numbers. Both give "null" without a
    // diagnostic, so that a default value is not mistaken for a measured one.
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
    // These come from the reply itself, so they are printed even without a diagnostic.
    line += QStringLiteral(" locked=%1 partial=%2").arg(reply.focus.lockedCharIndex).arg(reply.focus.partialEndIndex);
    line += QStringLiteral(" dur=") + num(d.durationMicros) + QStringLiteral("us");
    logDebug(line);
}
