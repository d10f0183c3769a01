/*
 * Decides whether a proposed path may be committed and turns the outcome into positions.
 * evaluateCommit runs its checks in a fixed order, and the first one that fails supplies the
 * reason. It uses safeCommonEnd to rescue part of an ambiguous path and hasExactMatchAhead for the
 * stricter reanchor rules. nextCommittedUnitEnd then moves the unit position, and unitEndCharIndex
 * converts a unit count to a character index.
 */
#include "alignment/CommitRules.h"

#include "alignment/AlignmentEngine.h"
#include "alignment/AlignmentErrors.h"

#include <algorithm>
#include <cmath>

CommitVerdict evaluateCommit(const DecisionPolicy &policy, int c, const std::optional<AlignmentSearchResult> &result,
                             bool freshEvidence, int windowEnd, int windowStart, bool reanchorRules)
{
    const CommitThresholds &th = policy.thresholds;
    if (!result || !result->best)
        return CommitVerdict::rejected(QStringLiteral("no_path"));
    const AlignmentPath &best = *result->best;
    if (!freshEvidence || result->eligibility != EvidenceEligibility::commitEligible)
        return CommitVerdict::rejected(QStringLiteral("ineligible_evidence"));
    int e = best.endUnit;
    // An end equal to c passes here, so a path without any advance can still be accepted unless
    // reanchorRules is set.
    if (e < c || e < windowStart || e > windowEnd)
        return CommitVerdict::rejected(QStringLiteral("outside_domain"));
    if (result->windowExhausted)
        return CommitVerdict::rejected(QStringLiteral("window_exhausted_reanchor_required"));
    // A cost that is not a number never passes.
    const double meanCost = best.cost / std::max(result->tokenCount, 1);
    if (!(meanCost <= th.maxMeanCost))
        return CommitVerdict::rejected(QStringLiteral("cost"));
    std::optional<int> safeEnd;
    if (result->runnerUp) {
        const double gap = result->runnerUpScore() - result->bestScore();
        // Too small a gap does not reject at once: if both paths share a safe end, the later
        // checks use that shorter end. The negated test also treats a NaN gap as ambiguous.
        if (!(gap >= th.ambiguityMargin)) {
            safeEnd = safeCommonEnd(best, *result->runnerUp, c);
            if (!safeEnd)
                return CommitVerdict::rejected(QStringLiteral("ambiguity"));
            e = *safeEnd;
        }
    }
    if (reanchorRules) {
        if (!hasExactMatchAhead(best, c, e))
            return CommitVerdict::rejected(QStringLiteral("no_exact_evidence"));
        // A jump of 32 units or more needs better proof: 2 matches with 3 substitutions are
        // rejected, while 2 with 2 or 3 with 5 pass. Only steps on units from c up to e count.
        if (best.startUnit - c > 31) {
            int matches = 0;
            int substitutions = 0;
            for (const AlignmentStep &step : best.steps) {
                if (step.unitIndex < c || step.unitIndex >= e)
                    continue;
                if (step.op == AlignmentOp::match)
                    ++matches;
                else if (step.op == AlignmentOp::substitute)
                    ++substitutions;
            }
            if (matches < 3 && substitutions > matches)
                return CommitVerdict::rejected(QStringLiteral("no_exact_evidence"));
        }
    }
    // The further the advance, the more evidence it takes. With the default thresholds, no advance
    // needs 0.6 and 9 units need 0.6 + 0.15 * ln(10), about 0.945.
    const double required = th.baseInformationMass + th.informationMassPerLogUnit * std::log(std::max(e - c, 0) + 1.0);
    // A mass that is not a number never passes either.
    if (result->informationMass >= required)
        return CommitVerdict{CommitDecision::accepted, QStringLiteral("accepted"), required, safeEnd};
    return CommitVerdict{CommitDecision::rejected, QStringLiteral("information_mass"), required, std::nullopt};
}

std::optional<int> safeCommonEnd(const AlignmentPath &best, const AlignmentPath &runnerUp, int c)
{
    // The paths must start on the same unit, at most 2 units past c, and end within 3 units of
    // each other.
    if (best.startUnit != runnerUp.startUnit || best.startUnit > c + 2 || std::abs(best.endUnit - runnerUp.endUnit) > 3)
        return std::nullopt;
    const int limit = std::min(best.endUnit, runnerUp.endUnit);
    // g ends just after the last exact match before both path ends. With c 10, ends 15 and 17 and
    // matches on 11 and 13, the result is 14.
    int g = c;
    for (const AlignmentStep &step : best.steps) {
        if (step.op == AlignmentOp::match && step.unitIndex >= c && step.unitIndex < limit)
            g = std::max(g, step.unitIndex + 1);
    }
    if (g > c)
        return g;
    return std::nullopt;
}

bool hasExactMatchAhead(const AlignmentPath &path, int fromUnit, int toUnit)
{
    return std::any_of(path.steps.begin(), path.steps.end(), [&](const AlignmentStep &step) {
        return step.op == AlignmentOp::match && step.unitIndex >= fromUnit && step.unitIndex < toUnit;
    });
}

int nextCommittedUnitEnd(const TrackingAdvanceCap &cap, const AlignmentPath *path, bool accepted, int c,
                         AlignmentMode mode)
{
    if (c < 0)
        throw AlignmentArgumentError(QStringLiteral("committedUnitEnd"), QStringLiteral("must not be negative"),
                                     QString::number(c));
    if (!path)
        return c;
    if (accepted)
        return std::max(path->endUnit, c);
    if (mode == AlignmentMode::reanchor)
        return c;
    // A rejected tracking path moves the position by at most maxUnits: from 100 with a cap of 24,
    // an end of 130 gives 124 and an end of 95 stays at 100. The cap must not be negative, since
    // std::clamp needs ordered bounds.
    return std::clamp(path->endUnit, c, c + cap.maxUnits);
}

qint64 unitEndCharIndex(const UnitCharProjection &projection, int k)
{
    const int n = int(projection.units.size());
    if (k <= 0 || n == 0)
        return 0;
    const int d = std::clamp(k, 0, n);
    qint64 f = projection.units[d - 1].end;
    // The position may run on through structural spans up to the next unit's start, or to the end
    // of the text after the last unit.
    const qint64 limit = d < n ? projection.units[d].start : projection.textLength;
    // Spans are ordered and disjoint: from the first one starting at or after f, each
    // span that ends within the limit carries f to its end; the first that does not
    // ends the walk, as every later span ends beyond the limit too.
    const QList<StructuralSpan> &spans = projection.structuralSpans;
    auto it = std::partition_point(spans.begin(), spans.end(), [f](const StructuralSpan &s) { return s.start < f; });
    for (; it != spans.end() && it->end <= limit; ++it)
        f = it->end;
    return std::clamp<qint64>(f, 0, projection.textLength);
}

bool hasFreshEvidence(const AlignmentEngine &engine)
{
    // Evidence counts as fresh until its reference is in usedEvidence; a ledger without a
    // reference has none.
    const auto &ref = engine.ledger->lastEvidenceRef();
    return ref && !engine.usedEvidence.contains(*ref);
}
