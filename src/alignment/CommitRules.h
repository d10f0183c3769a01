/*
 * Offers the commit decision and its follow-up as free functions, so that a verdict's acceptance
 * can be passed to nextCommittedUnitEnd and the resulting unit count to unitEndCharIndex.
 */
#pragma once
// Whether a search proposal is strong enough to commit, how far the committed and the
// tracked positions move, and how unit positions become character positions.
#include "alignment/AlignmentSearchResult.h"
#include "alignment/CommitThresholds.h"

#include <QString>
#include <optional>

// Forward declarations suffice here, as both types appear only by reference.
struct UnitCharProjection;
class AlignmentEngine;

enum class CommitDecision { accepted, rejected };

struct CommitVerdict {
    CommitDecision decision = CommitDecision::rejected;
    QString reason;
    // Filled only once the information mass check is reached; earlier rejections leave it empty.
    std::optional<double> requiredInformationMass;
    // Set only on an acceptance that had to fall back on the end shared with the runner-up.
    std::optional<int> safeEndUnit;

    bool isAccepted() const { return decision == CommitDecision::accepted; }
    static CommitVerdict rejected(const QString &reason)
    {
        return CommitVerdict{CommitDecision::rejected, reason, {}, {}};
    }
    friend bool operator==(const CommitVerdict &, const CommitVerdict &) = default;
};

// Mind the order: windowEnd comes before windowStart, and swapped ints would compile.
CommitVerdict evaluateCommit(const DecisionPolicy &policy, int committedUnitEnd,
                             const std::optional<AlignmentSearchResult> &result, bool freshEvidence, int windowEnd,
                             int windowStart, bool reanchorRules = false);

int nextCommittedUnitEnd(const TrackingAdvanceCap &cap, const AlignmentPath *path, bool accepted, int committedUnitEnd,
                         AlignmentMode mode);

qint64 unitEndCharIndex(const UnitCharProjection &projection, int unitCount);

bool hasFreshEvidence(const AlignmentEngine &engine);
std::optional<int> safeCommonEnd(const AlignmentPath &best, const AlignmentPath &runnerUp, int committedUnitEnd);
bool hasExactMatchAhead(const AlignmentPath &path, int fromUnit, int toUnit);
