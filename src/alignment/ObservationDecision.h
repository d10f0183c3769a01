#pragma once
// One decision per observation: where the newest hypothesis lies in the script and
// whether that position may be committed; and applying a decision to the engine.
#include "alignment/AlignmentEngine.h"
#include "alignment/CommitRules.h"
#include "alignment/DecisionDiagnostic.h"
#include "speech/SpeechObservation.h"

enum class AlignmentPublishEligibility { publishable, safeFallback, unpublishableTimeout };
QString alignmentPublishEligibilityName(AlignmentPublishEligibility value);

struct AlignmentDecision {
    QString sessionId;
    qint64 scriptRevision = 0;
    qint64 alignmentEpoch = 0;
    qint64 ledgerRevision = 0;
    VisualFocusState focus;
    std::optional<AlignmentSearchResult> searchResult;
    CommitVerdict verdict;
    int committedUnitEnd = 0;
    EvidenceRefSet usedEvidence;
    std::optional<CommitRecord> commitRecord;
    AlignmentDecisionDiagnostic diagnostic;
    std::optional<PendingJump> pendingJump;
    QList<RecentJumpTarget> recentJumpTargets;
    AlignmentPublishEligibility publishEligibility = AlignmentPublishEligibility::publishable;
};

inline constexpr qint64 defaultComputeBudgetMicros = 50000;

// Budget overruns come back as a decision; every other error propagates. Changes none
// of the engine's members except that a commit record takes the next commit id.
AlignmentDecision decideAlignment(AlignmentEngine &engine, qint64 budgetMicros, const SpeechObservation &observation,
                                  std::optional<qint64> triggerObservationId,
                                  const std::optional<AlignmentViewport> &viewport, const Clock &clock = systemClock());

// Commits a decision into the engine; false (engine unchanged) for a stale one.
bool applyDecision(AlignmentEngine &engine, const AlignmentDecision &decision);
