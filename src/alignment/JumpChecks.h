#pragma once
// Safeguards around re-anchor jumps: the continuity check every candidate must pass,
// the old-tail test, the three holds on an accepted far jump, and the viewport
// re-anchor.
#include "alignment/AlignmentEngine.h"
#include "alignment/ComputeBudget.h"
#include "alignment/HypothesisSearch.h"

struct ReanchorGateResult {
    bool passed = false;
    int blockedEndUnit = 0; // the candidate path's end unit
    int forwardGap = 0;
    int readUnits = 0;
    int requiredReadUnits = 0;
    QList<RecentJumpTarget> recentTargets;
    std::optional<PendingJump> pendingJump;
};

struct ViewportReanchorResult {
    AlignmentSearchResult result;
    CandidateWindow window;
    int candidateWindowCount = 0;
    int seedCount = 0;
};

QList<RecentJumpTarget> recentJumpTargetsInReach(const AlignmentEngine &engine);
// The result must have a best path.
ReanchorGateResult reanchorGate(const AlignmentEngine &engine, const AlignmentSearchResult &result,
                                const QList<RecentJumpTarget> &recent);
int requiredReadUnits(int forwardGap);
bool isOldTailReread(const AlignmentEngine &engine, const AlignmentSearchResult &tracking);
bool unverifiedJumpHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget);
bool farJumpContentHold(const AlignmentEngine &engine, const AlignmentSearchResult &result);
bool farJumpSpanHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget);
std::optional<ViewportReanchorResult> reanchorFromViewport(AlignmentEngine &engine, const AlignmentViewport &viewport,
                                                           const ComputeBudget &budget);

qint64 jumpCharDistance(const AlignmentEngine &engine, int unit);
bool hasCommitHistory(const AlignmentEngine &engine);
bool isNewerEvidence(const std::optional<EvidenceRef> &earlier, const std::optional<EvidenceRef> &later);
bool sameEvidenceStream(const std::optional<EvidenceRef> &a, const std::optional<EvidenceRef> &b);
bool sharesReadUnit(const QSet<int> &a, const QSet<int> &b);
int countMatchedTokens(const AlignmentPath &path);
int countNonMatchAhead(const AlignmentEngine &engine, const AlignmentPath &path);
bool behindRegionExplainsSpeech(AlignmentEngine &engine, int fromUnit, int toUnit, const AlignmentSearchResult &jump,
                                const ComputeBudget &budget);
QSet<int> readUnitsOf(const AlignmentPath &path);
// The token indices that `match` steps read.
QSet<int> matchedTokensOf(const AlignmentPath &path);
