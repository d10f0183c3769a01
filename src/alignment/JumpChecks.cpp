/*
 * Judges whether a best path that lands ahead of the committed text can be believed. reanchorGate
 * weighs the units read against the gap jumped and, where that is not enough, waits for a later
 * observation to land in the same place. The hold functions look for a reason to distrust a jump:
 * two of them run a second search nearer the committed end, the third looks at which words
 * matched. Nothing here writes the jump state back to the engine; the updated pending jump and
 * recent targets travel in the returned gate. A separate entry point derives search windows from
 * the manual viewport.
 */
#include "alignment/JumpChecks.h"

#include <cmath>

namespace {
// A count of samples, not a duration, so the time it stands for depends on the rate: at 16000 Hz
// it is 0.35 s.
constexpr qint64 newerEvidenceSamples = 5600;
constexpr int farJumpChars = 20;
constexpr int veryFarJumpChars = 40;
constexpr int behindRegionUnits = 256;
} // namespace

// Signed distance in characters from the end of the last committed unit to the start of the given
// one, negative for a unit behind it. With committed text ending at 100 and a unit starting at 125
// the result is 25, which is far (20) but not very far (40). Out-of-range units are clamped to the
// script, and an empty script gives 0.
qint64 jumpCharDistance(const AlignmentEngine &engine, int unit)
{
    const int n = engine.unitCount();
    if (n == 0)
        return 0;
    const QList<ScriptUnit> &units = engine.units();
    const int c = std::min(engine.committedUnitEnd, n);
    const qint64 committedEnd = c > 0 ? units[c - 1].end : 0;
    return units[std::clamp(unit, 0, n - 1)].start - committedEnd;
}

bool hasCommitHistory(const AlignmentEngine &engine)
{
    return engine.committedUnitEnd > 0 && !engine.commitHistory.isEmpty();
}

// Two missing references do not count as the same stream.
bool sameEvidenceStream(const std::optional<EvidenceRef> &a, const std::optional<EvidenceRef> &b)
{
    return a && b && a->streamId == b->streamId;
}

// Ranged audio must share stream and rate and end at least newerEvidenceSamples later, so a
// slightly longer cut of the same audio is not new. Other kinds compare only the sequence number,
// which is why callers here test sameEvidenceStream first.
bool isNewerEvidence(const std::optional<EvidenceRef> &earlier, const std::optional<EvidenceRef> &later)
{
    if (!earlier || !later || *earlier == *later || earlier->kind != later->kind)
        return false;
    if (earlier->kind == EvidenceRef::Kind::rangedAudio)
        return earlier->streamId == later->streamId && earlier->sampleRateHz == later->sampleRateHz &&
               later->sampleEnd - earlier->sampleEnd >= newerEvidenceSamples;
    return later->streamSequence > earlier->streamSequence;
}

bool sharesReadUnit(const QSet<int> &a, const QSet<int> &b)
{
    const QSet<int> &small = a.size() <= b.size() ? a : b;
    const QSet<int> &large = a.size() <= b.size() ? b : a;
    for (int unit : small) {
        if (large.contains(unit))
            return true;
    }
    return false;
}

int countMatchedTokens(const AlignmentPath &path)
{
    int count = 0;
    for (const AlignmentStep &step : path.steps) {
        if (step.op == AlignmentOp::match && step.tokenEnd > step.tokenStart)
            count += step.tokenEnd - step.tokenStart;
    }
    return count;
}

// Counts mismatches at or past the committed end: a substitution weighs as many as the tokens it
// covers, a skip weighs one.
int countNonMatchAhead(const AlignmentEngine &engine, const AlignmentPath &path)
{
    int count = 0;
    for (const AlignmentStep &step : path.steps) {
        if (step.unitIndex < engine.committedUnitEnd)
            continue;
        if (step.op == AlignmentOp::substitute && step.tokenEnd > step.tokenStart)
            count += step.tokenEnd - step.tokenStart;
        else if (step.op == AlignmentOp::skip)
            count += 1;
    }
    return count;
}

QSet<int> matchedTokensOf(const AlignmentPath &path)
{
    QSet<int> tokens;
    for (const AlignmentStep &step : path.steps) {
        if (step.op == AlignmentOp::match) {
            for (int t = step.tokenStart; t < step.tokenEnd; ++t)
                tokens.insert(t);
        }
    }
    return tokens;
}

QSet<int> readUnitsOf(const AlignmentPath &path)
{
    QSet<int> units;
    for (const AlignmentStep &step : path.steps) {
        if (isReadOp(step.op))
            units.insert(step.unitIndex);
    }
    return units;
}

// Keeps targets still ahead of the committed end and recent enough: within 8 seconds of audio
// (128000 samples at 16000 Hz), or within 8 sequence numbers for other kinds.
QList<RecentJumpTarget> recentJumpTargetsInReach(const AlignmentEngine &engine)
{
    QList<RecentJumpTarget> kept;
    const std::optional<EvidenceRef> &e = engine.ledger->lastEvidenceRef();
    if (!e)
        return kept;
    for (const RecentJumpTarget &t : engine.recentJumpTargets) {
        if (t.startUnit <= engine.committedUnitEnd || t.evidence.kind != e->kind)
            continue;
        const bool inReach = e->kind == EvidenceRef::Kind::rangedAudio
                                 ? double(e->sampleEnd - t.evidence.sampleEnd) <= t.evidence.sampleRateHz * 8.0
                                 : e->streamSequence - t.evidence.streamSequence <= 8;
        if (inReach)
            kept.append(t);
    }
    return kept;
}

// The demand grows with the gap: 0 up to a gap of 1, 3 up to 8, 4 up to 32, then one per started 8
// units, so a gap of 33 needs 5.
int requiredReadUnits(int gap)
{
    if (gap <= 1)
        return 0;
    return std::max(gap <= 8 ? 3 : 4, int(std::ceil(gap / 8.0)));
}

// Requires result.best to be set, since it is dereferenced unchecked.
ReanchorGateResult reanchorGate(const AlignmentEngine &engine, const AlignmentSearchResult &result,
                                const QList<RecentJumpTarget> &recent)
{
    const AlignmentPath &p = *result.best;
    const int c = engine.committedUnitEnd;
    ReanchorGateResult gate;
    gate.recentTargets = recent;
    gate.blockedEndUnit = p.endUnit;
    if (p.startUnit <= c) {
        gate.passed = true;
        return gate;
    }
    gate.forwardGap = p.startUnit - c;
    const QSet<int> read = readUnitsOf(p);
    gate.readUnits = int(read.size());
    gate.requiredReadUnits = requiredReadUnits(gate.forwardGap);
    const std::optional<EvidenceRef> &e = engine.ledger->lastEvidenceRef();
    const int n = engine.unitCount();

    if (gate.readUnits >= gate.requiredReadUnits) {
        if (c > 0 && !engine.commitHistory.isEmpty() && engine.requiresJumpCorroboration() &&
            jumpCharDistance(engine, p.startUnit) >= veryFarJumpChars) {
            // The minimum of 3 matters for a gap of 1, where requiredReadUnits asks for none.
            const bool eligible = gate.readUnits >= 3 && e.has_value();
            bool corroborated = false;
            for (const RecentJumpTarget &t : recent) {
                // An earlier target corroborates when this path starts within 2 units of its range
                // and reads further, or reaches the script's end. After a target of 50 to 56, a
                // start from 48 to 58 with an end above 56 qualifies.
                if (sameEvidenceStream(t.evidence, e) && isNewerEvidence(t.evidence, e) &&
                    t.startUnit - 2 <= p.startUnit && p.startUnit <= t.endUnit + 2 &&
                    (p.endUnit > t.endUnit || p.endUnit >= n)) {
                    corroborated = true;
                    break;
                }
            }
            gate.passed = eligible && corroborated;
            if (eligible) {
                // The last three targets plus this one are carried even when the gate fails, so
                // that a later observation has something to be corroborated by.
                QList<RecentJumpTarget> carried = recent.mid(std::max<qsizetype>(0, recent.size() - 3));
                carried.append(RecentJumpTarget{p.startUnit, p.endUnit, *e});
                gate.recentTargets = carried;
            }
            gate.pendingJump = engine.pendingJump;
        } else {
            gate.passed = true;
        }
        return gate;
    }

    // A far target with thin evidence must be confirmed by a later observation.
    const std::optional<PendingJump> &q = engine.pendingJump;
    // The path must continue the pending jump, not merely land near it. For a pending 50 to 54
    // with 3 read units, the start must lie in 48 to 56, the end in 53 to 59, and at least one
    // read unit must be shared.
    const bool continuity = q && sameEvidenceStream(q->evidence, e) && sharesReadUnit(q->readUnits, read) &&
                            q->startUnit - 2 <= p.startUnit && p.startUnit <= q->endUnit + 2 &&
                            p.endUnit >= q->startUnit - 2 && p.endUnit >= q->endUnit - 1 &&
                            p.endUnit <= q->endUnit + std::max(4, int(q->readUnits.size()) + 2);
    int support = 0;
    if (gate.readUnits < 3 || !e) {
        support = 0;
        gate.passed = false;
    } else if (continuity) {
        support = q->supportCount;
        // Searching the same evidence again keeps the support but never passes the gate; only
        // newer evidence raises it, and a first sighting starts at 1.
        if (isNewerEvidence(q->evidence, e)) {
            support += 1;
            gate.passed = support >= 2;
        } else {
            gate.passed = false;
        }
    } else {
        support = 1;
        gate.passed = false;
    }
    // Positive support implies that e is set, so the dereference holds. The stored range and units
    // are this path's, so the next observation is compared with the latest sighting.
    if (support > 0)
        gate.pendingJump = PendingJump{p.startUnit, p.endUnit, support, *e, read};
    return gate;
}

// True when every token is matched exactly by units before the committed end, meaning the speech
// only repeats committed text. Skipped units use no token and are tolerated there; any other
// operation, or a token left uncovered, gives false.
bool isOldTailReread(const AlignmentEngine &engine, const AlignmentSearchResult &tracking)
{
    const int c = engine.committedUnitEnd;
    if (!tracking.best || tracking.tokenCount <= 0 || tracking.best->endUnit > c)
        return false;
    QList<bool> covered(tracking.tokenCount, false);
    for (const AlignmentStep &step : tracking.best->steps) {
        if (step.unitIndex >= c)
            return false;
        if (step.op == AlignmentOp::skip)
            continue;
        if (step.op != AlignmentOp::match)
            return false;
        for (int t = step.tokenStart; t < step.tokenEnd; ++t) {
            if (t < 0 || t >= tracking.tokenCount)
                return false;
            covered[t] = true;
        }
    }
    return !covered.contains(false);
}

// Searches [from, to) and tells whether that region accounts for the speech about as well as the
// jump does. The search replaces the ledger's last search result, so read that before calling if
// the jump's own result is needed. An empty range returns false without searching.
bool behindRegionExplainsSpeech(AlignmentEngine &engine, int from, int to, const AlignmentSearchResult &jump,
                                const ComputeBudget &budget)
{
    if (from >= to)
        return false;
    computeBudgetCheckpoint(budget, QStringLiteral("reanchor"), to - from);
    const auto behind = searchAlignment(*engine.ledger, budget, from, AlignmentMode::reanchor, to, from);
    if (!behind || !behind->best)
        return false;
    // Scores are compared as costs, lower being better, so the nearer region wins even when it is
    // worse by up to the margin.
    if (behind->bestScore() <= jump.bestScore() + engine.decisionPolicy.thresholds.ambiguityMargin)
        return true;
    // Every word the jump reads exactly is read exactly here as well: the jump rests on
    // nothing but how the other words are priced (a phrase the script repeats, followed
    // by words that are in neither place).
    if (behind->hypothesisKind == jump.hypothesisKind && behind->hypothesisRank == jump.hypothesisRank) {
        // Token indices can be compared only within one hypothesis, hence the kind and rank test.
        // The empty check stops a jump without matches from counting as contained.
        const QSet<int> jumpMatched = matchedTokensOf(*jump.best);
        if (!jumpMatched.isEmpty() && matchedTokensOf(*behind->best).contains(jumpMatched))
            return true;
    }
    // The last test needs at least as many exact tokens as the jump, covering half the speech
    // rounded up (3 of 5), and a jump that itself has a mismatch ahead.
    const int matchedBehind = countMatchedTokens(*behind->best);
    return matchedBehind >= countMatchedTokens(*jump.best) && countNonMatchAhead(engine, *behind->best) == 0 &&
           matchedBehind >= int(std::ceil(jump.tokenCount / 2.0)) && countNonMatchAhead(engine, *jump.best) >= 1;
}

// Checks the text between the last reanchor and the committed end, at most 256 units back. With an
// anchor of 600 and a committed end of 1000, it searches 744 to 1000.
bool unverifiedJumpHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget)
{
    const int c = engine.committedUnitEnd;
    if (!engine.reanchorAnchorUnit || !result.best || result.best->startUnit <= c + 1)
        return false;
    return behindRegionExplainsSpeech(engine, std::max(*engine.reanchorAnchorUnit, c - behindRegionUnits), c, result,
                                      budget);
}

// Holds a far jump unless some match at or past the committed end is not a stopword; a path with
// no match there is held too.
bool farJumpContentHold(const AlignmentEngine &engine, const AlignmentSearchResult &result)
{
    if (!engine.holdsStopwordOnlyJumps() || !result.best || !hasCommitHistory(engine) ||
        jumpCharDistance(engine, result.best->startUnit) < farJumpChars)
        return false;
    const QList<ScriptUnit> &units = engine.units();
    for (const AlignmentStep &step : result.best->steps) {
        if (step.op == AlignmentOp::match && step.unitIndex >= engine.committedUnitEnd &&
            !engine.languagePack->isStopword(units[step.unitIndex].source))
            return false;
    }
    return true;
}

// Searches the text being jumped over plus the back window, capped at 256 units ahead. With a
// committed end of 100, a back window of 30 and a jump to 500, the range is 70 to 356.
bool farJumpSpanHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget)
{
    const int c = engine.committedUnitEnd;
    if (!result.best || !hasCommitHistory(engine) || jumpCharDistance(engine, result.best->startUnit) < farJumpChars)
        return false;
    return behindRegionExplainsSpeech(engine, std::max(c - engine.backWindowUnits, 0),
                                      std::min(result.best->startUnit, c + behindRegionUnits), result, budget);
}

std::optional<ViewportReanchorResult> reanchorFromViewport(AlignmentEngine &engine, const AlignmentViewport &viewport,
                                                           const ComputeBudget &budget)
{
    const int n = engine.unitCount();
    const auto [s, t] = viewportUnitRange(viewport, engine.units());
    if (s >= t)
        return std::nullopt;
    // Widens the visible range by 16 units on each side, so speech starting just outside the view
    // can still supply seeds.
    const int from = std::clamp(s - 16, 0, n);
    const int to = std::clamp(t + 16, 0, n);
    const QStringList keys = seedTokenKeys(*engine.ledger);
    const QList<int> seeds = readingIndexSeeds(*engine.compiledScript->readingIndex, keys, from, to);
    // Without a seed there is nowhere to align, so this returns before any window is searched.
    if (seeds.isEmpty())
        return std::nullopt;
    const QList<CandidateWindow> windows = candidateWindows(seeds, from, to, n);
    if (windows.isEmpty())
        return std::nullopt;
    const auto found = searchManualViewport(*engine.ledger, windows, budget, engine.usedEvidence);
    if (!found)
        return std::nullopt;
    return ViewportReanchorResult{found->result, found->window, int(windows.size()), int(seeds.size())};
}
