/*
 * Checks evaluateCommit and its helpers safeCommonEnd, nextCommittedUnitEnd and unitEndCharIndex
 * on hand-built data, without running a search. The usual pattern is to build a result that passes
 * under the default policy and then spoil one property, so that the reason string shows which rule
 * fired. Numeric limits are tested from both sides, and a value exactly on the limit passes.
 */
#include "alignment/CommitRules.h"
#include "alignment/AlignmentErrors.h"
#include "support/alignment/TestPack.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

AlignmentStep step(AlignmentOp op, int unit, int t0, int t1, double cost = 0.0)
{
    return AlignmentStep{op, unit, t0, t1, cost};
}

// A path matching units [from, to) one token each.
AlignmentPath matching(int from, int to, double cost = 0.0)
{
    // Token spans count from 0 whatever the first unit is: matching(5, 7) gives unit 5 the span
    // [0, 1) and unit 6 the span [1, 2).
    AlignmentPath p{from, to, cost, {}};
    for (int u = from; u < to; ++u)
        p.steps.append(step(AlignmentOp::match, u, u - from, u - from + 1));
    return p;
}

// Builds an eligible result whose default mass of 100 is large enough to keep the mass rule out of
// the way. The token count is taken from the number of steps, which is right only if each step
// consumes one token; a path with a skip needs it set by hand.
AlignmentSearchResult resultWith(const AlignmentPath &best, double mass = 100.0)
{
    AlignmentSearchResult r;
    r.best = best;
    r.tokenCount = std::max(1, int(best.steps.size()));
    r.informationMass = mass;
    r.eligibility = EvidenceEligibility::commitEligible;
    return r;
}

// The figures in the tests (mean cost 0.2, margin 0.05, mass 0.6 + 0.15 ln(1 + n)) rest on these
// defaults, so changing a default means reworking them.
const DecisionPolicy policy;

} // namespace

TEST(CommitRules, RulesFireInOrder)
{
    EXPECT_EQ(evaluateCommit(policy, 0, std::nullopt, true, 10, 0).reason, QStringLiteral("no_path"));
    AlignmentSearchResult r = resultWith(matching(2, 5));
    // Either source of ineligibility is enough: here the argument is false and the result
    // eligible, below it is the other way round.
    EXPECT_EQ(evaluateCommit(policy, 0, r, false, 10, 0).reason, QStringLiteral("ineligible_evidence"));
    r.eligibility = EvidenceEligibility::liveOnly;
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("ineligible_evidence"));
    r.eligibility = EvidenceEligibility::commitEligible;
    // The path covers [2, 5). A committed position of 6 lies beyond its end and a limit of 4 cuts
    // it off, while a limit of 5 admits it because ends are exclusive.
    EXPECT_EQ(evaluateCommit(policy, 6, r, true, 10, 0).reason, QStringLiteral("outside_domain"));
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 4, 0).reason, QStringLiteral("outside_domain"));
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 5, 0).reason, QStringLiteral("accepted")); // ends at the window end
    r.windowExhausted = true;
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("window_exhausted_reanchor_required"));
}

TEST(CommitRules, CostAndAmbiguityBoundaries)
{
    // Mean cost exactly 0.2 passes; a hair above fails.
    AlignmentSearchResult r = resultWith(matching(0, 2, 0.4));
    EXPECT_TRUE(evaluateCommit(policy, 0, r, true, 10, 0).isAccepted());
    // Dividing by 2 is exact in binary, so the next double above 0.4 gives a mean just above 0.2
    // and no rounding can hide the step.
    r.best->cost = std::nextafter(0.4, 1.0);
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("cost"));
    // Zero tokens divide by one.
    r = resultWith(matching(0, 2, 0.2));
    r.tokenCount = 0;
    EXPECT_TRUE(evaluateCommit(policy, 0, r, true, 10, 0).isAccepted());

    // A runner-up exactly 0.05 behind is not ambiguous; closer is.
    r = resultWith(matching(0, 2, 0.0));
    r.runnerUp = matching(5, 7, 0.1); // 0.1 over 2 tokens
    EXPECT_TRUE(evaluateCommit(policy, 0, r, true, 10, 0).isAccepted());
    // The gap is now 0.09 / 2 = 0.045, below the margin. The ends 2 and 7 are too far apart for a
    // common end to rescue the result.
    r.runnerUp->cost = 0.09;
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("ambiguity"));
}

TEST(CommitRules, SafeCommonEndResolvesAmbiguity)
{
    // Committed 10; both paths start at 10; the best matches 10 and 11, then parts.
    AlignmentPath best{10,
                       14,
                       0.0,
                       {step(AlignmentOp::match, 10, 0, 1), step(AlignmentOp::match, 11, 1, 2),
                        step(AlignmentOp::substitute, 12, 2, 3, 0.02), step(AlignmentOp::skip, 13, 3, 3)}};
    // The runner-up is only 0.05 / 3, about 0.017, behind, so the pair would be ambiguous without
    // the two matches both paths share.
    AlignmentPath runner{10,
                         13,
                         0.05,
                         {step(AlignmentOp::match, 10, 0, 1), step(AlignmentOp::match, 11, 1, 2),
                          step(AlignmentOp::insert, 12, 2, 3, 0.05)}};
    EXPECT_EQ(safeCommonEnd(best, runner, 10), 12);
    AlignmentSearchResult r = resultWith(best);
    // The skip consumes no token, so the four steps cover three tokens.
    r.tokenCount = 3;
    r.runnerUp = runner;
    const CommitVerdict v = evaluateCommit(policy, 10, r, true, 40, 0);
    EXPECT_TRUE(v.isAccepted());
    EXPECT_EQ(v.safeEndUnit, 12);
    // The mass is priced on the safe end, not on the path's end: units 10 and 11 are new, hence
    // ln(1 + 2) and not ln(1 + 4).
    EXPECT_DOUBLE_EQ(*v.requiredInformationMass, 0.6 + 0.15 * std::log(3.0));

    // Without a match at or after the committed position there is no safe end.
    best.steps[0].op = best.steps[1].op = AlignmentOp::substitute;
    r.best = best;
    EXPECT_EQ(evaluateCommit(policy, 10, r, true, 40, 0).reason, QStringLiteral("ambiguity"));
    // Starts more than 2 past the committed position, or ends more than 3 apart: none.
    EXPECT_FALSE(safeCommonEnd(matching(13, 15), matching(13, 16), 10));
    // Each line trips one limit: above, the start 13 is 3 past position 10; here the starts are
    // fine and the ends 15 and 19 are 4 apart.
    EXPECT_FALSE(safeCommonEnd(matching(10, 15), matching(10, 19), 10));
}

TEST(CommitRules, ReanchorRulesNeedExactEvidence)
{
    // 32 units ahead with 2 matches and 3 substitutions fails; 31 ahead skips the count.
    auto farPath = [](int start) {
        AlignmentPath p{start, start + 5, 0.0, {}};
        for (int i = 0; i < 5; ++i)
            p.steps.append(
                step(i < 2 ? AlignmentOp::match : AlignmentOp::substitute, start + i, i, i + 1, i < 2 ? 0.0 : 0.01));
        return p;
    };
    AlignmentSearchResult r = resultWith(farPath(32));
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 100, 0, true).reason, QStringLiteral("no_exact_evidence"));
    EXPECT_TRUE(evaluateCommit(policy, 0, r, true, 100, 0, false).isAccepted());
    r = resultWith(farPath(31));
    EXPECT_TRUE(evaluateCommit(policy, 0, r, true, 100, 0, true).isAccepted());

    // This path starts at the committed position, so distance plays no part: with the reanchor
    // flag set, a path without a single match is refused however near it is.
    AlignmentPath noMatch{
        0, 2, 0.02, {step(AlignmentOp::substitute, 0, 0, 1, 0.01), step(AlignmentOp::substitute, 1, 1, 2, 0.01)}};
    EXPECT_EQ(evaluateCommit(policy, 0, resultWith(noMatch), true, 10, 0, true).reason,
              QStringLiteral("no_exact_evidence"));
}

TEST(CommitRules, InformationMassAndNotANumber)
{
    // Nothing new needs 0.6; ten new units need 0.6 + 0.15 ln 11.
    AlignmentSearchResult r = resultWith(matching(5, 5 + 10), 0.6 + 0.15 * std::log(11.0));
    EXPECT_TRUE(evaluateCommit(policy, 5, r, true, 100, 0).isAccepted());
    // The two checks together pin the requirement to one exact double, so even reordering the
    // arithmetic inside evaluateCommit could break them.
    r.informationMass = std::nextafter(r.informationMass, 0.0);
    const CommitVerdict v = evaluateCommit(policy, 5, r, true, 100, 0);
    EXPECT_EQ(v.reason, QStringLiteral("information_mass"));
    EXPECT_DOUBLE_EQ(*v.requiredInformationMass, 0.6 + 0.15 * std::log(11.0));
    // The path ends at the committed position 5, so no unit is new and ln(1 + 0) leaves the base
    // of 0.6.
    AlignmentPath nothingNew{3, 5, 0.0, {step(AlignmentOp::match, 3, 0, 1), step(AlignmentOp::match, 4, 1, 2)}};
    EXPECT_DOUBLE_EQ(*evaluateCommit(policy, 5, resultWith(nothingNew, 0.6), true, 100, 0).requiredInformationMass,
                     0.6);

    // A mass or cost that is not a number never passes.
    r = resultWith(matching(0, 2), std::nan(""));
    // Comparisons with NaN are false, so a rule has to ask whether the value passes. A test such
    // as "mass < required" would let NaN through.
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("information_mass"));
    r = resultWith(matching(0, 2, std::nan("")));
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("cost"));
    r = resultWith(matching(0, 2));
    r.runnerUp = matching(4, 6, std::nan(""));
    EXPECT_EQ(evaluateCommit(policy, 0, r, true, 10, 0).reason, QStringLiteral("ambiguity"));
}

TEST(CommitRules, NextCommittedUnitEnd)
{
    const TrackingAdvanceCap cap;
    const AlignmentPath far = matching(10, 50);
    EXPECT_EQ(nextCommittedUnitEnd(cap, nullptr, true, 10, AlignmentMode::tracking), 10);
    EXPECT_EQ(nextCommittedUnitEnd(cap, &far, true, 10, AlignmentMode::tracking), 50);
    // Without the flag, tracking moves at most 24 units, from 10 to 34, although the path reaches
    // 50; reanchor mode does not move at all.
    EXPECT_EQ(nextCommittedUnitEnd(cap, &far, false, 10, AlignmentMode::tracking), 34);
    EXPECT_EQ(nextCommittedUnitEnd(cap, &far, false, 10, AlignmentMode::reanchor), 10);
    // A path that ends at 5 cannot pull the tracking position back from 10, whichever way the flag
    // is set.
    const AlignmentPath behind = matching(2, 5);
    EXPECT_EQ(nextCommittedUnitEnd(cap, &behind, true, 10, AlignmentMode::tracking), 10);
    EXPECT_EQ(nextCommittedUnitEnd(cap, &behind, false, 10, AlignmentMode::tracking), 10);
    EXPECT_THROW(nextCommittedUnitEnd(cap, nullptr, false, -1, AlignmentMode::tracking), AlignmentArgumentError);
}

TEST(CommitRules, UnitEndCharIndexCoversTrailingSpans)
{
    // "[x] aa (cue) bb [y]": units aa (4-6) and bb (13-15); spans [0,3), [7,12), [16,19).
    UnitCharProjection projection;
    projection.textLength = 19;
    projection.units = makeUnits(QStringLiteral("[x] aa (cue) bb [y]"));
    // Removing from the back keeps the smaller indexes valid. What remains is aa and bb, which are
    // then renumbered to match their places in the list.
    projection.units.removeAt(4);
    projection.units.removeAt(2);
    projection.units.removeAt(0);
    for (int i = 0; i < projection.units.size(); ++i)
        projection.units[i].index = i;
    projection.structuralSpans = {{0, 3, StructuralSpanKind::annotation},
                                  {7, 12, StructuralSpanKind::stageDirection},
                                  {16, 19, StructuralSpanKind::annotation}};
    // The second argument counts finished units. With 0 the answer is the text start, although a
    // span lies there; with 1 it runs from the end of aa at 6 over the cue to 12; a count beyond
    // the list gives the same end as the last unit.
    EXPECT_EQ(unitEndCharIndex(projection, 0), 0);
    EXPECT_EQ(unitEndCharIndex(projection, 1), 12); // across the gap and the cue
    EXPECT_EQ(unitEndCharIndex(projection, 2), 19);
    EXPECT_EQ(unitEndCharIndex(projection, 9), 19);
}
