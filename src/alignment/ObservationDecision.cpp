/*
 * Decides how far the committed position in the script moves for the latest observation, and
 * applies that decision in a separate step. decideAlignment copies position, window and ledger
 * identity into a Context, then takes the manual scroll path or the main path, which search, judge
 * the result and project it onto focus and committed end. Running out of budget is thrown as an
 * exception and becomes a decision of its own. applyDecision later copies the outcome into the
 * engine, but only if session, revisions and epoch still match those the decision was made for.
 */
#include "alignment/ObservationDecision.h"

#include "alignment/JumpChecks.h"

#include <cmath>

QString alignmentPublishEligibilityName(AlignmentPublishEligibility value)
{
    switch (value) {
    case AlignmentPublishEligibility::publishable:
        return QStringLiteral("publishable");
    case AlignmentPublishEligibility::safeFallback:
        return QStringLiteral("safeFallback");
    case AlignmentPublishEligibility::unpublishableTimeout:
        break;
    }
    return QStringLiteral("unpublishableTimeout");
}

namespace {

// Values taken once at the start of a decision, so that search, verdict and diagnostic all speak
// of the same position and ledger revision. The engine is held by reference and is not a copy;
// project takes commit ids from it.
struct Context {
    AlignmentEngine &engine;
    const Clock &clock;
    qint64 startMicros = 0;
    qint64 budgetMicros = 0;
    // Committed unit end when the decision began; n is the unit count, and start and end bound the
    // tracking window around it, clamped to 0..n.
    int c = 0;
    int n = 0;
    int start = 0;
    int end = 0;
    std::optional<AlignmentViewport> viewport;
    QString sessionId;
    qint64 scriptRevision = 0;
    qint64 alignmentEpoch = 0;
    qint64 ledgerRevision = 0;
    std::optional<qint64> triggerId;

    qint64 elapsed() const { return clock.monotonicMicros() - startMicros; }
};

// Holds what is known before any search. Callers assign it over the whole diagnostic, so it has to
// come before any field they set themselves.
AlignmentDecisionDiagnostic baseDiagnostic(const Context &ctx)
{
    AlignmentDecisionDiagnostic d;
    d.triggerObservationId = ctx.triggerId;
    d.ledgerRevision = ctx.ledgerRevision;
    if (ctx.viewport) {
        d.viewportRevision = ctx.viewport->viewportRevision;
        d.manualInteractionRevision = ctx.viewport->manualInteractionRevision;
    }
    d.lexiconVersion = ctx.engine.languagePack->lexiconVersion();
    d.sessionId = ctx.sessionId;
    d.scriptRevision = ctx.scriptRevision;
    d.alignmentEpoch = ctx.alignmentEpoch;
    d.configVersion = configVersionHash(ctx.engine.languagePack->costConfig().version);
    d.budgetMicros = ctx.budgetMicros;
    d.committedUnitEnd = ctx.c;
    return d;
}

// Reads the newest ledger entry. Recognized phrases count as hypotheses but get no token count:
// one primary, two alternates and three phrases give a hypothesisCount of 6, three token counts
// and an alternateCount of 2. Without an entry only the zero hypothesisCount is written.
void fillEntryCounts(AlignmentDecisionDiagnostic &d, const Context &ctx)
{
    ObservationLedger &ledger = *ctx.engine.ledger;
    const std::optional<LedgerEntry> &entry = ledger.lastEntry();
    d.hypothesisCount = entry ? entry->hypotheses.size() : 0;
    if (!entry)
        return;
    QList<qint64> counts;
    qint64 alternates = 0;
    for (const SpeechHypothesis &h : entry->hypotheses) {
        if (h.kind == SpeechHypothesisKind::alternate)
            ++alternates;
        if (h.kind != SpeechHypothesisKind::recognizedPhrase)
            counts.append(ledger.tokensFor(h.text).size());
    }
    d.hypothesisTokenCounts = counts;
    d.alternateCount = alternates;
}

// Tallies the steps in three groups; whatever is neither a read nor an insert lands in skip,
// including an operation added later.
AlignmentOperationCounts countOperations(const AlignmentPath &path)
{
    AlignmentOperationCounts counts;
    for (const AlignmentStep &step : path.steps) {
        if (isReadOp(step.op))
            ++counts.read;
        else if (step.op == AlignmentOp::insert)
            ++counts.insert;
        else
            ++counts.skip;
    }
    return counts;
}

// Keys that describe a result with a best path.
void fillResult(AlignmentDecisionDiagnostic &d, const AlignmentSearchResult &r, bool rankingOnlyWhenFinite)
{
    // Set before the early return, so a search that found no path still reports how many tokens it
    // looked at.
    d.observedTokens = r.tokenCount;
    if (!r.best)
        return;
    d.bestCost = r.best->cost;
    if (r.runnerUp)
        d.runnerUpCost = r.runnerUp->cost;
    d.evidenceMass = r.informationMass;
    d.operationCounts = countOperations(*r.best);
    d.pathLength = r.best->steps.size();
    d.endpointUnitIndex = r.best->endUnit;
    d.bestQualityCost = r.bestQualityCost();
    // The manual path asks for a finite score here, while the main path records the best score as
    // it is. The runner-up score below is dropped on both paths unless it is finite.
    if (!rankingOnlyWhenFinite || std::isfinite(r.bestScore()))
        d.rankingCost = r.bestScore();
    if (std::isfinite(r.runnerUpScore()))
        d.runnerUpRankingCost = r.runnerUpScore();
    if (r.hypothesisKind)
        d.selectedHypothesisKind = speechHypothesisKindName(*r.hypothesisKind);
    if (r.hypothesisRank)
        d.selectedHypothesisRank = *r.hypothesisRank;
}

// Starts from the engine's current focus, committed end and used evidence, so a decision that
// never reaches project keeps all three unchanged when it is applied.
AlignmentDecision baseDecision(const Context &ctx)
{
    AlignmentDecision decision;
    decision.sessionId = ctx.sessionId;
    decision.scriptRevision = ctx.scriptRevision;
    decision.alignmentEpoch = ctx.alignmentEpoch;
    decision.ledgerRevision = ctx.ledgerRevision;
    decision.focus = ctx.engine.focus;
    decision.committedUnitEnd = ctx.c;
    decision.usedEvidence = ctx.engine.usedEvidence;
    return decision;
}

// Has to run last: it copies the verdict and the commit id into the diagnostic, so both must be
// settled and baseDiagnostic already assigned. The duration is measured here and thus covers the
// whole decision so far.
void finish(AlignmentDecision &decision, const Context &ctx)
{
    AlignmentDecisionDiagnostic &d = decision.diagnostic;
    const bool accepted = decision.verdict.isAccepted();
    d.accepted = accepted;
    d.commitReason = decision.verdict.reason;
    if (accepted && ctx.triggerId)
        d.evidenceObservationIds = {*ctx.triggerId};
    if (decision.commitRecord)
        d.checkpointId = decision.commitRecord->commitId;
    d.requiredInformationMass = decision.verdict.requiredInformationMass;
    d.durationMicros = ctx.elapsed();
}

// An early decision that leaves everything as it was.
AlignmentDecision earlyDecision(const Context &ctx, const QString &reason,
                                std::optional<AlignmentSearchResult> searchResult)
{
    AlignmentDecision decision = baseDecision(ctx);
    decision.searchResult = std::move(searchResult);
    decision.verdict = CommitVerdict::rejected(reason);
    decision.diagnostic = baseDiagnostic(ctx);
    decision.diagnostic.stage = reason;
    finish(decision, ctx);
    return decision;
}

// One decode window holds a few seconds of speech: a few hundred code units of text at most.
// Tokenising a text far longer would by itself take many budgets (10 MB: seconds), so such an
// observation is refused at once, before any work, as a decision that ran out of budget.
constexpr qsizetype maxRecognisedTextUnits = 4096;

// Looks only at the lengths, so the check stays cheap however long the text is. A text or
// alternate of exactly 4096 code units passes and 4097 throws. The call must stay inside the try
// block of decideAlignment, which turns the exception into a budget decision.
void refuseOverlongText(const ComputeBudget &budget, const SpeechObservation &observation, const QString &stage)
{
    bool overlong = observation.text.size() > maxRecognisedTextUnits;
    for (const QString &alternate : observation.alternates)
        overlong = overlong || alternate.size() > maxRecognisedTextUnits;
    if (overlong)
        throw AlignmentBudgetExceeded(budget.budgetMicros, budget.elapsedMicros(), stage);
}

// Marks the decision unpublishable, which makes applyDecision refuse it. Stage, elapsed time and
// budget come from the exception and describe the moment it was thrown; the optional counts are
// copied only if the throwing step supplied them.
AlignmentDecision budgetDecision(const Context &ctx, const AlignmentBudgetExceeded &e)
{
    AlignmentDecision decision = baseDecision(ctx);
    decision.verdict = CommitVerdict::rejected(QStringLiteral("budget_exceeded"));
    decision.publishEligibility = AlignmentPublishEligibility::unpublishableTimeout;
    AlignmentDecisionDiagnostic &d = decision.diagnostic = baseDiagnostic(ctx);
    d.stage = e.stage;
    d.elapsedMicros = e.elapsedMicros;
    d.budgetMicros = e.budgetMicros;
    if (e.windowUnits)
        d.windowUnits = *e.windowUnits;
    if (e.tokens)
        d.observedTokens = *e.tokens;
    if (e.hypothesisCount)
        d.hypothesisCount = *e.hypothesisCount;
    if (e.completedCandidateWindows)
        d.completedCandidateWindows = *e.completedCandidateWindows;
    finish(decision, ctx);
    return decision;
}

// Focus, committed end, used evidence and commit record for a verdict on a path.
void project(AlignmentDecision &decision, Context &ctx, const CommitVerdict &v, const AlignmentPath *path,
             AlignmentMode mode)
{
    AlignmentEngine &engine = ctx.engine;
    // newEnd is where the path leads, while lockedEnd is what gets committed and stays at the old
    // end unless the verdict is accepted. A safe end can hold the commit back but never below the
    // old end: with c = 10 and newEnd = 18, a safe end of 15 commits 15, and one of 7 commits 10.
    const int newEnd = nextCommittedUnitEnd(engine.trackingAdvanceCap, path, v.isAccepted(), ctx.c, mode);
    int lockedEnd = ctx.c;
    if (v.isAccepted())
        lockedEnd = v.safeEndUnit ? std::max(ctx.c, std::min(newEnd, *v.safeEndUnit)) : newEnd;
    // The prediction stays between newEnd and the script's end: newEnd 18 with a lookahead of 5 in
    // a script of 20 units gives 20. std::clamp needs ordered bounds, so newEnd must not exceed n.
    const int predictedEnd = std::clamp(newEnd + engine.predictLookaheadUnits, newEnd, ctx.n);
    // After a manual anchor inside a unit the locked character is ahead of the unit
    // end; a decision never moves it back.
    const qint64 locked = std::max(unitEndCharIndex(engine.projection, lockedEnd), engine.focus.lockedCharIndex);
    decision.focus = VisualFocusState{locked, unitEndCharIndex(engine.projection, newEnd),
                                      unitEndCharIndex(engine.projection, predictedEnd), engine.totalChars()};
    decision.committedUnitEnd = lockedEnd;
    decision.usedEvidence = engine.usedEvidence;
    // The evidence is added to the decision's own set; the engine's set changes when the decision
    // is applied. The commit id, however, is taken from the engine right away, so a decision that
    // is not applied leaves a gap in the ids.
    if (v.isAccepted()) {
        if (const auto &ref = engine.ledger->lastEvidenceRef())
            decision.usedEvidence.insert(*ref);
        if (ctx.triggerId)
            decision.commitRecord = CommitRecord{engine.nextCommitId++};
    }
}

// For these reasons mainPath passes project no path at all. After other rejections, the jump holds
// included, the path is still passed along with accepted set to false.
bool isNoAdvanceReason(const QString &reason)
{
    return reason == QLatin1String("cost") || reason == QLatin1String("ineligible_evidence") ||
           reason == QLatin1String("outside_domain");
}

// Searches only around the units the user scrolled to and judges the result as a re-anchor. There
// is no tracking search, continuity gate or jump hold on this path.
AlignmentDecision manualViewportPath(Context &ctx, const ComputeBudget &budget)
{
    AlignmentEngine &engine = ctx.engine;
    const AlignmentViewport &viewport = *ctx.viewport;
    const auto [s, t] = viewportUnitRange(viewport, engine.units());
    std::optional<ManualViewportResult> found;
    QList<int> seeds;
    QList<CandidateWindow> windows;
    // An empty viewport, or one that ends at or before the committed end, is not searched; found,
    // seeds and windows then stay empty.
    if (s < t && ctx.c < t) {
        const QStringList keys = seedTokenKeys(*engine.ledger);
        seeds = readingIndexSeeds(*engine.compiledScript->readingIndex, keys, s, t);
        windows = candidateWindows(seeds, s, t, ctx.n);
        found = searchManualViewport(*engine.ledger, windows, budget, engine.usedEvidence);
    }

    CommitVerdict v;
    // The order matters. A skipped search also leaves the windows empty, so the two viewport
    // reasons must come before the missing seeds, and the path must exist before its end unit is
    // read. The end may lie on either bound: for s = 40 and t = 60, 60 goes on to evaluateCommit
    // and 61 is rejected.
    if (s >= t)
        v = CommitVerdict::rejected(QStringLiteral("manual_viewport_empty"));
    else if (t <= ctx.c)
        v = CommitVerdict::rejected(QStringLiteral("manual_viewport_behind_committed"));
    else if (windows.isEmpty())
        v = CommitVerdict::rejected(QStringLiteral("no_seeds_in_manual_viewport"));
    else if (!found || !found->result.best)
        v = CommitVerdict::rejected(QStringLiteral("no_path_in_manual_viewport"));
    else if (found->result.best->endUnit < s || found->result.best->endUnit > t)
        v = CommitVerdict::rejected(QStringLiteral("outside_authorized_viewport"));
    else
        v = evaluateCommit(engine.decisionPolicy, ctx.c, found->result, hasFreshEvidence(engine), found->window.end,
                           found->window.start);

    AlignmentDecision decision = baseDecision(ctx);
    decision.verdict = v;
    if (found)
        decision.searchResult = found->result;
    // Only a verdict from evaluateCommit can be accepted here, so found and its best path exist. A
    // rejected one leaves focus and committed end as baseDecision set them.
    if (v.isAccepted())
        project(decision, ctx, v, &*found->result.best, AlignmentMode::reanchor);

    AlignmentDecisionDiagnostic &d = decision.diagnostic = baseDiagnostic(ctx);
    d.estimateId = ctx.triggerId;
    if (found)
        fillResult(d, found->result, true);
    else
        d.observedTokens = 0;
    // Without a search result the diagnostic shows the viewport's own unit range instead of a
    // candidate window.
    d.windowStartUnitIndex = found ? found->window.start : s;
    d.windowEndUnitIndex = found ? found->window.end : t;
    d.candidateWindowCount = windows.size();
    d.seedCount = seeds.size();
    d.stage = QStringLiteral("manual_scroll");
    d.windowUnits = t - s;
    d.completedCandidateWindows = windows.size();
    fillEntryCounts(d, ctx);
    d.alignmentStage = QStringLiteral("reanchor");
    d.reanchorTrigger = QStringLiteral("manual_scroll");
    d.searchStartUnitIndex = d.windowStartUnitIndex;
    finish(decision, ctx);
    return decision;
}

// Runs the search around the committed end first and tries one wider or re-anchored candidate if
// that gives no path, exhausts its window or is rejected. The candidate replaces the first result
// only after passing the continuity gate. Whatever is left is then judged again with the window
// and mode it belongs to.
AlignmentDecision mainPath(Context &ctx, const ComputeBudget &budget, const SpeechObservation &observation)
{
    AlignmentEngine &engine = ctx.engine;
    ObservationLedger &ledger = *engine.ledger;
    const DecisionPolicy &policy = engine.decisionPolicy;
    const int c = ctx.c;
    const int n = ctx.n;
    const bool initial = c == 0;
    // With nothing committed there is no position to track from, so the first search already runs
    // as a re-anchor. An accepted first result therefore faces the jump holds below too.
    const AlignmentMode mode = initial ? AlignmentMode::reanchor : AlignmentMode::tracking;

    std::optional<TrackingAnchor> anchor;
    if (mode == AlignmentMode::tracking)
        anchor = trackingAnchor(engine.units(), *engine.languagePack, c, engine.backWindowUnits, observation.text);

    computeBudgetCheckpoint(budget, alignmentModeName(mode), ctx.end - ctx.start);
    qint64 t0 = ctx.clock.monotonicMicros();
    const std::optional<AlignmentSearchResult> tracking = searchAlignment(
        ledger, budget, c, mode, ctx.end, ctx.start, anchor ? std::optional<int>(anchor->anchorUnit) : std::nullopt,
        anchor && anchor->allowPartialAnchorRead, engine.usedEvidence);
    const qint64 trackingDuration = ctx.clock.monotonicMicros() - t0;
    qint64 reanchorDuration = 0;

    const QList<RecentJumpTarget> recent = recentJumpTargetsInReach(engine);
    // A viewport older than the last one the engine has is not used for re-anchoring. When the
    // caller passed none, the engine's last viewport was taken, and its equal revision is not
    // stale.
    const bool stale =
        ctx.viewport && engine.lastViewport && ctx.viewport->viewportRevision < engine.lastViewport->viewportRevision;
    const bool usableViewport = ctx.viewport && !stale;

    std::optional<AlignmentSearchResult> judged = tracking;
    int windowStart = ctx.start;
    int windowEnd = ctx.end;
    AlignmentMode finalMode = mode;
    std::optional<QString> trigger;
    std::optional<QString> initialReason;
    std::optional<ReanchorGateResult> gate;
    std::optional<PendingJump> carriedPending;
    int candidateWindowCount = 0;
    int seedCount = 0;

    // Result, mode and window change together, because the final verdict reads all of them. The
    // gate outcome is kept even when blocked, as its recent targets, pending jump and counts are
    // needed further down. Each branch below calls this at most once.
    auto gateCandidate = [&](const AlignmentSearchResult &candidate, int ws, int we) {
        gate = reanchorGate(engine, candidate, recent);
        if (gate->passed) {
            judged = candidate;
            finalMode = AlignmentMode::reanchor;
            windowStart = ws;
            windowEnd = we;
        }
        return gate->passed;
    };
    // Reads ctx.viewport without a check, so it may be called only when usableViewport holds. With
    // requireAcceptance a candidate that would be rejected is dropped before the gate, which
    // leaves the gate empty and the recent targets unchanged.
    auto viewportReanchor = [&](bool requireAcceptance) {
        computeBudgetCheckpoint(budget, QStringLiteral("reanchor"));
        const qint64 r0 = ctx.clock.monotonicMicros();
        const std::optional<ViewportReanchorResult> found = reanchorFromViewport(engine, *ctx.viewport, budget);
        reanchorDuration = ctx.clock.monotonicMicros() - r0;
        if (!found)
            return;
        if (requireAcceptance && !evaluateCommit(policy, c, found->result, hasFreshEvidence(engine), found->window.end,
                                                 found->window.start, true)
                                      .isAccepted())
            return;
        if (gateCandidate(found->result, found->window.start, found->window.end)) {
            candidateWindowCount = found->candidateWindowCount;
            seedCount = found->seedCount;
        }
    };

    if (!tracking || !tracking->best) {
        trigger = QStringLiteral("no_path");
        if (usableViewport)
            viewportReanchor(false);
    } else if (tracking->windowExhausted) {
        trigger = QStringLiteral("boundary_pressure");
        if (usableViewport) {
            viewportReanchor(false);
        } else {
            computeBudgetCheckpoint(budget, QStringLiteral("reanchor"), ctx.end - ctx.start);
            // Looks further ahead than tracking did but keeps the same start. This wide window
            // stays in force for the verdict and the diagnostic even if the gate blocks the
            // candidate.
            const int wideEnd = std::clamp(c + engine.reanchorWindowUnits, 0, n);
            const qint64 r0 = ctx.clock.monotonicMicros();
            const auto wide = searchAlignment(ledger, budget, c, AlignmentMode::reanchor, wideEnd, ctx.start,
                                              std::nullopt, false, engine.usedEvidence);
            reanchorDuration = ctx.clock.monotonicMicros() - r0;
            if (wide && wide->best)
                gateCandidate(*wide, ctx.start, wideEnd);
            windowStart = ctx.start;
            windowEnd = wideEnd;
        }
    } else {
        const CommitVerdict v = evaluateCommit(policy, c, tracking, hasFreshEvidence(engine), ctx.end, ctx.start,
                                               mode == AlignmentMode::reanchor);
        if (!v.isAccepted()) {
            initialReason = v.reason;
            // Speech that rereads the old tail starts no second search. The engine's pending jump
            // is carried over explicitly, because applying a rejected decision overwrites it with
            // the decision's own value.
            if (!initial && isOldTailReread(engine, *tracking)) {
                trigger = QStringLiteral("old_tail_hold");
                carriedPending = engine.pendingJump;
            } else {
                trigger =
                    initial ? QStringLiteral("initial_acquisition_rejected") : QStringLiteral("tracking_rejected");
                const int reach = std::min(engine.reanchorWindowUnits, n);
                // The forward search is used without a usable viewport, or at the start if the
                // viewport ends within reach of it. With a reach of 120 units, a viewport ending
                // at unit 120 or earlier needs no search of its own; one ending later goes to
                // viewportReanchor.
                if (!usableViewport ||
                    (initial && ctx.viewport->endCharIndex <= unitEndCharIndex(engine.projection, reach))) {
                    computeBudgetCheckpoint(budget, QStringLiteral("reanchor"), ctx.end - c);
                    const int m = initial ? reach : ctx.end;
                    const qint64 r0 = ctx.clock.monotonicMicros();
                    const auto forward = searchAlignment(ledger, budget, c, AlignmentMode::reanchor, m, c, std::nullopt,
                                                         false, engine.usedEvidence);
                    reanchorDuration = ctx.clock.monotonicMicros() - r0;
                    // At the start the candidate must already be acceptable before it meets the
                    // gate. Later on, the gate sees any path, and the final verdict decides.
                    if (forward && forward->best &&
                        (!initial ||
                         evaluateCommit(policy, c, forward, hasFreshEvidence(engine), m, c, true).isAccepted()))
                        gateCandidate(*forward, c, m);
                } else {
                    viewportReanchor(initial);
                }
            }
        }
    }

    QList<RecentJumpTarget> carriedRecent = recent;
    // A gate that ran, passed or blocked, has the last word on both lists of jump state. Without
    // one the recent targets go on unchanged, and a pending jump survives only through the old
    // tail hold.
    if (gate) {
        carriedRecent = gate->recentTargets;
        carriedPending = gate->pendingJump;
    }

    AlignmentDecision decision = baseDecision(ctx);
    decision.searchResult = judged;
    decision.pendingJump = carriedPending;
    decision.recentJumpTargets = carriedRecent;

    if (!judged || !judged->best) {
        decision.verdict = CommitVerdict::rejected(QStringLiteral("no_path"));
    } else {
        CommitVerdict v = evaluateCommit(policy, c, judged, hasFreshEvidence(engine), windowEnd, windowStart,
                                         finalMode == AlignmentMode::reanchor);
        // Only accepted re-anchors are held. The first hold that applies names the reason and the
        // remaining ones are not run. The rejection replaces the verdict before project, so
        // neither the commit nor the used evidence goes through.
        if (v.isAccepted() && finalMode == AlignmentMode::reanchor) {
            if (unverifiedJumpHold(engine, *judged, budget))
                v = CommitVerdict::rejected(QStringLiteral("unverified_jump_hold"));
            else if (farJumpContentHold(engine, *judged))
                v = CommitVerdict::rejected(QStringLiteral("far_jump_content_hold"));
            else if (farJumpSpanHold(engine, *judged, budget))
                v = CommitVerdict::rejected(QStringLiteral("far_jump_span_hold"));
        }
        decision.verdict = v;
        project(decision, ctx, v, isNoAdvanceReason(v.reason) ? nullptr : &*judged->best, finalMode);
    }

    AlignmentDecisionDiagnostic &d = decision.diagnostic = baseDiagnostic(ctx);
    const bool hasBest = judged && judged->best;
    if (hasBest) {
        d.estimateId = ctx.triggerId;
        fillResult(d, *judged, false);
        d.windowStartUnitIndex = windowStart;
        d.windowEndUnitIndex = windowEnd;
        d.candidateWindowCount = candidateWindowCount;
        d.seedCount = seedCount;
    } else {
        d.observedTokens = judged ? judged->tokenCount : 0;
    }
    d.stage = alignmentModeName(finalMode);
    d.windowUnits = windowEnd - windowStart;
    fillEntryCounts(d, ctx);
    d.trackingDurationMicros = trackingDuration;
    d.reanchorDurationMicros = reanchorDuration;
    if (anchor)
        d.trackingAnchorUnitIndex = anchor->anchorUnit;
    d.alignmentStage = alignmentModeName(finalMode);
    d.reanchorTrigger = trigger;
    d.initialTrackingCommitReason = initialReason;
    d.searchStartUnitIndex = windowStart;
    if (gate) {
        d.continuityCheck = gate->passed ? QStringLiteral("passed") : QStringLiteral("blocked");
        if (!gate->passed) {
            d.continuityBlockedEndpointUnitIndex = gate->blockedEndUnit;
            d.continuityBlockedForwardGap = gate->forwardGap;
            d.continuityBlockedReadUnits = gate->readUnits;
            d.continuityRequiredReadUnits = gate->requiredReadUnits;
        }
    }
    finish(decision, ctx);
    return decision;
}

} // namespace

// Prepares the Context, picks the path and turns a budget overrun into a decision. The caller gets
// the outcome back and passes it to applyDecision to make it take effect.
AlignmentDecision decideAlignment(AlignmentEngine &engine, qint64 budgetMicros, const SpeechObservation &observation,
                                  std::optional<qint64> triggerObservationId,
                                  const std::optional<AlignmentViewport> &viewport, const Clock &clock)
{
    Context ctx{engine, clock};
    ctx.startMicros = clock.monotonicMicros();
    ctx.budgetMicros = budgetMicros;
    const ComputeBudget budget(budgetMicros, clock);
    ctx.viewport = viewport ? viewport : engine.lastViewport;
    ctx.c = engine.committedUnitEnd;
    ctx.n = engine.unitCount();
    ctx.start = std::clamp(ctx.c - engine.backWindowUnits, 0, ctx.n);
    // Before the first commit the window reaches at most 64 units ahead: a setting of 200 gives
    // 64, a setting of 40 stays 40.
    const int forward = ctx.c > 0 ? engine.forwardWindowUnits : std::min(engine.forwardWindowUnits, 64);
    ctx.end = std::clamp(ctx.c + forward, 0, ctx.n);
    const ObservationLedger &ledger = *engine.ledger;
    ctx.sessionId = ledger.sessionId().value_or(QString());
    ctx.scriptRevision = ledger.scriptRevision().value_or(0);
    ctx.alignmentEpoch = ledger.alignmentEpoch().value_or(0);
    ctx.ledgerRevision = ledger.ledgerRevision();
    ctx.triggerId = triggerObservationId;
    // Without an explicit trigger the newest entry in the ledger window stands in. If the window
    // is empty too, the id stays unset and even an accepted decision gets no commit record.
    if (!ctx.triggerId && !ledger.window().entries.isEmpty())
        ctx.triggerId = ledger.window().entries.last().observationId;

    // Also covers an empty script, where both values are 0. The ledger's last search result is
    // handed on since no new search is run.
    if (ctx.c >= ctx.n)
        return earlyDecision(ctx, QStringLiteral("at_end"), ledger.lastSearchResult());
    try {
        refuseOverlongText(budget, observation,
                           alignmentModeName(ctx.c == 0 ? AlignmentMode::reanchor : AlignmentMode::tracking));
        if (ctx.viewport && ctx.viewport->isManualScroll)
            return manualViewportPath(ctx, budget);
        if (ctx.start >= ctx.end)
            return earlyDecision(ctx, QStringLiteral("no_window"), std::nullopt);
        return mainPath(ctx, budget, observation);
    } catch (const AlignmentBudgetExceeded &e) {
        return budgetDecision(ctx, e);
    }
}

// Returns false and leaves the engine untouched if the decision timed out, the ledger's identity
// or revision differs, or the engine has since seen a newer viewport. The fallbacks for missing
// ids must match those in decideAlignment, or a ledger without a session would never match its own
// decision.
bool applyDecision(AlignmentEngine &engine, const AlignmentDecision &decision)
{
    const ObservationLedger &ledger = *engine.ledger;
    if (decision.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout ||
        decision.sessionId != ledger.sessionId().value_or(QString()) ||
        decision.scriptRevision != ledger.scriptRevision().value_or(0) ||
        decision.alignmentEpoch != ledger.alignmentEpoch().value_or(0) ||
        decision.ledgerRevision != ledger.ledgerRevision() ||
        (decision.diagnostic.viewportRevision && engine.lastViewport &&
         engine.lastViewport->viewportRevision > *decision.diagnostic.viewportRevision))
        return false;

    const bool accepted = decision.verdict.isAccepted();
    if (accepted) {
        // The stage text in the diagnostic steers this step, so it has to stay in line with the
        // names set by the two paths.
        const bool reanchor = decision.diagnostic.alignmentStage == QLatin1String("reanchor");
        // A start right after the committed end is no jump: with 10 committed, unit 11 leaves the
        // anchor alone and 12 sets it to 10. A further jump from 50 keeps 10, the smaller value.
        // Accepted tracking clears it. All this needs the old committed end, so it must precede
        // the assignment below.
        if (reanchor && decision.searchResult && decision.searchResult->best &&
            decision.searchResult->best->startUnit > engine.committedUnitEnd + 1) {
            engine.reanchorAnchorUnit = engine.reanchorAnchorUnit
                                            ? std::min(*engine.reanchorAnchorUnit, engine.committedUnitEnd)
                                            : engine.committedUnitEnd;
        } else if (decision.diagnostic.alignmentStage == QLatin1String("tracking")) {
            engine.reanchorAnchorUnit.reset();
        }
    }
    engine.committedUnitEnd = decision.committedUnitEnd;
    engine.usedEvidence = decision.usedEvidence;
    // An accepted decision settles any pending jump; a rejected one stores what the decision
    // carried.
    engine.pendingJump = accepted ? std::nullopt : decision.pendingJump;
    engine.recentJumpTargets = decision.recentJumpTargets;
    engine.focus = decision.focus;
    if (decision.commitRecord) {
        engine.commitHistory.append(*decision.commitRecord);
        // Drops the oldest records first, so the history keeps the latest commits up to its limit.
        while (engine.commitHistory.size() > commitHistoryLimit)
            engine.commitHistory.removeFirst();
    }
    return true;
}
