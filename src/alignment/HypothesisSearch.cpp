/*
 * Aligns the hypotheses of the ledger's newest entry with a window of script units and picks the
 * cheapest reading, plus a rival that ends elsewhere. searchAlignment runs alignHypothesis for one
 * hypothesis after another on what is left of the budget, ranks the outcomes and lets
 * informationMassOf weigh the winner. The helpers prepare its input: trackingAnchor finds where
 * speech resumes, and seedTokenKeys, readingIndexSeeds and candidateWindows build on each other to
 * give the windows searchManualViewport compares. The ledger is shared state: each completed
 * search replaces its last result, and the workspace and evidence map are reused from one search
 * to the next.
 */
#include "alignment/HypothesisSearch.h"

#include "alignment/AlignmentErrors.h"
#include "language/AlignmentLanguagePack.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

QString stageOf(AlignmentMode mode)
{
    return alignmentModeName(mode);
}

// The same exception with the search's fields completed.
AlignmentBudgetExceeded completed(const AlignmentBudgetExceeded &e, std::optional<int> windowUnits,
                                  std::optional<int> tokens, std::optional<int> hypothesisCount)
{
    // Window size and token count already set by the thrower win; the hypothesis count always
    // comes from the caller, which alone knows it.
    return AlignmentBudgetExceeded(e.budgetMicros, e.elapsedMicros, e.stage,
                                   e.windowUnits ? e.windowUnits : windowUnits, e.tokens ? e.tokens : tokens,
                                   hypothesisCount, e.completedCandidateWindows);
}

// Picks the first candidate, in order, whose end differs from best's and which is not a
// skip extension of best; `dropped` and its skip extensions are passed over.
const AlignmentDpCandidate *pickRunnerUp(AlignmentDpWorkspace &workspace,
                                         const std::vector<AlignmentDpCandidate> &candidates,
                                         const AlignmentDpCandidate &best,
                                         const AlignmentDpCandidate *dropped = nullptr)
{
    // Relies on the list being ordered best first, as alignHypothesis does when it takes the
    // front: the first candidate that passes is then the next best.
    for (const AlignmentDpCandidate &candidate : candidates) {
        if (dropped && (&candidate == dropped || workspace.extendsBySkips(candidate, *dropped)))
            continue;
        // Ending at the same unit is the same place in the script, and a path that only adds skips
        // to best is the same reading carried further. Neither is a real rival, and counting one
        // would make a clear result look ambiguous.
        if (candidate.endUnit != best.endUnit && !workspace.extendsBySkips(candidate, best))
            return &candidate;
    }
    return nullptr;
}

bool isExactPair(const AlignmentLanguagePack &pack, const ReadingToken &reading, const AlignmentToken &token)
{
    // The prefixes are 5 and 4 characters long, so NUMX_12 and NUM_12 both leave 12 and count as
    // equal.
    if (reading.value.startsWith(QLatin1String("NUMX_")) && token.key.startsWith(QLatin1String("NUM_")) &&
        QStringView(reading.value).mid(5) == QStringView(token.key).mid(4))
        return true;
    // Otherwise exact means that the language pack charges nothing for the substitution, which can
    // cover more than identical text.
    return pack.substitutionCost(reading, token) == 0.0;
}

// Keeps the hypothesis next to its result, because ranking needs its rank and kind and the
// winner's text is tokenized again for the evidence.
struct HypothesisOutcome {
    AlignmentSearchResult result;
    SpeechHypothesis hypothesis;
    double penalty = 0.0;
};

} // namespace

double hypothesisPenalty(const SpeechHypothesis &hypothesis)
{
    // Added to a cost per token, so the alternate of rank 2 must be more than 0.02 per token
    // cheaper than a primary to beat it.
    return hypothesis.kind == SpeechHypothesisKind::alternate ? 0.01 * hypothesis.rank : 0.0;
}

// True when `path` repeats every step of `of` and then only skips. It must be strictly longer, so
// a path is no extension of itself.
bool isSkipExtension(const AlignmentPath &path, const AlignmentPath &of)
{
    if (path.startUnit != of.startUnit || path.steps.size() <= of.steps.size())
        return false;
    for (qsizetype i = 0; i < of.steps.size(); ++i) {
        if (compareAlignmentSteps(path.steps[i], of.steps[i]) != 0)
            return false;
    }
    for (qsizetype i = of.steps.size(); i < path.steps.size(); ++i) {
        if (path.steps[i].op != AlignmentOp::skip)
            return false;
    }
    return true;
}

// True for two paths that agree up to the last step, where the same tokens are either substituted
// for a unit or inserted before it. With a shared start at 5, one may end at 8 by substituting
// unit 7 and the other at 7 by inserting at unit 7. The order of the arguments does not matter,
// and at least one shared step must come first.
bool areSubstitutionTwins(const AlignmentPath &a, const AlignmentPath &b)
{
    if (a.startUnit != b.startUnit || a.steps.size() != b.steps.size() || a.steps.size() < 2)
        return false;
    const AlignmentPath *longer = nullptr;
    const AlignmentPath *shorter = nullptr;
    // Longer means reaching one unit further; the step counts are equal by now.
    if (a.endUnit == b.endUnit + 1)
        longer = &a, shorter = &b;
    else if (b.endUnit == a.endUnit + 1)
        longer = &b, shorter = &a;
    else
        return false;
    const AlignmentStep &sub = longer->steps.last();
    const AlignmentStep &ins = shorter->steps.last();
    if (sub.op != AlignmentOp::substitute || ins.op != AlignmentOp::insert || sub.unitIndex != ins.unitIndex ||
        sub.tokenStart != ins.tokenStart || sub.tokenEnd != ins.tokenEnd)
        return false;
    for (qsizetype i = 0; i + 1 < a.steps.size(); ++i) {
        if (compareAlignmentSteps(a.steps[i], b.steps[i]) != 0)
            return false;
    }
    return true;
}

// Gives best and runner-up for one hypothesis. An empty candidate list returns a result without a
// best path but with its token count and eligibility set. Passing a workspace lets its buffers be
// reused between calls; with null a private one lives for this call.
AlignmentSearchResult alignHypothesis(const LedgerScoringPolicy &policy, const LedgerEntry &entry,
                                      const AlignmentDpRequest &request, const AlignmentLanguagePack &pack,
                                      const Clock &clock, AlignmentDpWorkspace *workspace)
{
    std::unique_ptr<AlignmentDpWorkspace> ownWorkspace;
    if (!workspace) {
        ownWorkspace = std::make_unique<AlignmentDpWorkspace>();
        workspace = ownWorkspace.get();
    }
    AlignmentSearchResult result;
    result.tokenCount = int(request.tokens.size());
    result.eligibility = evidenceEligibilityOf(entry);
    // Only the paths picked are built; the others stay step chains in the workspace. The run
    // leaves out what cannot be picked; should a pick fall outside what it kept exactly, the
    // full run decides.
    for (const bool leadingOnly : {true, false}) {
        // The pointers below point into this list, so the paths to keep are built from the
        // workspace before it is run again.
        const std::vector<AlignmentDpCandidate> &candidates =
            runAlignmentDpCandidates(request, pack, clock, *workspace, leadingOnly);
        if (candidates.empty())
            return result;
        const double exactUpTo = workspace->exactUpTo();
        const AlignmentDpCandidate *best = &candidates.front();
        const AlignmentDpCandidate *runnerUp = pickRunnerUp(*workspace, candidates, *best);
        // Costs are only reliable up to exactUpTo. With a limit of 4.0, a runner-up at 3.5 stands
        // and one at 4.2 calls for the full run. Finding no runner-up proves nothing unless the
        // limit is infinite, since one may have been left out.
        bool exact = runnerUp ? runnerUp->cost <= exactUpTo : exactUpTo == std::numeric_limits<double>::infinity();
        AlignmentPath bestPath = workspace->path(*best);
        std::optional<AlignmentPath> runnerUpPath;
        if (runnerUp)
            runnerUpPath = workspace->path(*runnerUp);
        // At least 1, so an empty token list does not divide by zero.
        const double perToken = std::max<double>(double(request.tokens.size()), 1.0);
        // Twins this close differ only in whether the last words stand for the next unit. The
        // shorter one is taken, so the position does not move over a unit on a mere substitution.
        // With 10 tokens and costs of 6.0 and 6.4 the gap is 0.04 per token, which must be below
        // the margin.
        if (runnerUp && areSubstitutionTwins(bestPath, *runnerUpPath) &&
            runnerUp->cost / perToken - best->cost / perToken < policy.thresholds.ambiguityMargin) {
            const bool bestIsShorter = best->endUnit < runnerUp->endUnit;
            const AlignmentDpCandidate *longer = bestIsShorter ? runnerUp : best;
            if (!bestIsShorter) {
                best = runnerUp;
                bestPath = std::move(*runnerUpPath);
            }
            // The longer twin and its skip extensions are passed over, or it would come straight
            // back as the rival of the path it was just merged with.
            runnerUp = pickRunnerUp(*workspace, candidates, *best, longer);
            // Both picks must lie in the exact range: the first decided that there were twins, the
            // second names the new rival.
            exact = exact &&
                    (runnerUp ? runnerUp->cost <= exactUpTo : exactUpTo == std::numeric_limits<double>::infinity());
            // Clears the twin's path, moved from or not, so that it is not reported when no other
            // rival exists.
            runnerUpPath.reset();
            if (runnerUp)
                runnerUpPath = workspace->path(*runnerUp);
        }
        if (!exact)
            continue;
        // The best path ran up to the window's end while the script goes on, so the window rather
        // than the speech may have stopped it. A window ending with the script never counts as
        // exhausted.
        result.windowExhausted =
            request.windowEnd < request.units.size() && best->endUnit >= request.windowEnd && !request.tokens.isEmpty();
        result.best = std::move(bestPath);
        result.runnerUp = std::move(runnerUpPath);
        break;
    }
    return result;
}

// Sums the weights of the units read by the best path that have evidence behind them, and updates
// the ledger's map from unit to reading signature to evidence on the way. The order matters:
// readings that no longer hold are dropped first, then this entry's evidence is added, then the
// sum is taken.
double informationMassOf(ObservationLedger &ledger, const LedgerEntry &entry, const AlignmentSearchResult &result,
                         int minUnit, const QList<AlignmentToken> &tokens, const EvidenceRefSet &usedEvidence)
{
    EvidenceMap &map = ledger.mutableEvidenceMap();
    if (!result.best) {
        // Without a path no earlier reading is confirmed, so all gathered evidence goes.
        map.clear();
        return 0.0;
    }
    // unit -> signature of its reading in the best path, in step order.
    QHash<int, QString> current;
    QList<int> order;
    for (const AlignmentStep &step : result.best->steps) {
        if (!isReadOp(step.op) || step.unitIndex < minUnit)
            continue;
        // The signature holds the operation, the token positions and the tokens' kinds and keys.
        // The same word read at another token position is therefore a different reading and does
        // not inherit the earlier evidence.
        QString signature = alignmentOpName(step.op) + QLatin1Char('|') + QString::number(step.tokenStart) +
                            QLatin1Char('|') + QString::number(step.tokenEnd);
        for (int t = step.tokenStart; t < step.tokenEnd && t < tokens.size(); ++t)
            signature += QLatin1Char('|') + alignmentTokenKindName(tokens[t].kind) + QLatin1Char(':') + tokens[t].key;
        auto it = current.find(step.unitIndex);
        if (it == current.end()) {
            current.insert(step.unitIndex, signature);
            order.append(step.unitIndex);
        } else {
            // Several steps may read one unit; together they form its signature, and the unit
            // stays in `order` once, so its weight is not added twice.
            it.value() += QLatin1Char(';') + signature;
        }
    }
    // Keeps only units still read, each with just its current signature. Evidence thus builds up
    // only while successive searches agree, and a search elsewhere in the script wipes it. erase
    // returns the next iterator, hence no increment in the loop head.
    for (auto it = map.begin(); it != map.end();) {
        const auto signature = current.constFind(it.key());
        if (signature == current.constEnd()) {
            it = map.erase(it);
            continue;
        }
        for (auto s = it.value().begin(); s != it.value().end();) {
            if (s.key() != signature.value())
                s = it.value().erase(s);
            else
                ++s;
        }
        if (it.value().isEmpty())
            it = map.erase(it);
        else
            ++it;
    }
    const std::optional<EvidenceRef> ref = evidenceRefOf(entry);
    // An ineligible entry or a reference already used adds nothing here, but evidence stored by
    // earlier entries still counts below.
    if (result.eligibility == EvidenceEligibility::commitEligible && ref && !usedEvidence.contains(*ref)) {
        for (int unit : order)
            map[unit][current.value(unit)].insert(*ref);
    }
    double mass = 0.0;
    const QList<ScriptUnit> &units = ledger.compiledScript()->units;
    for (int unit : order) {
        const auto it = map.constFind(unit);
        if (it == map.constEnd())
            continue;
        const auto s = it.value().constFind(current.value(unit));
        // A unit counts once however many references support it: weight 0.8 with two references
        // adds 0.8.
        if (s != it.value().constEnd() && !s.value().isEmpty())
            mass += units[unit].weight;
    }
    return mass;
}

// Returns nothing when the ledger lacks a script, language pack or entry; a search that ran but
// found no path returns a result without best. Running out of budget on one hypothesis throws away
// the outcomes of those before it and leaves the ledger's last result as it was.
std::optional<AlignmentSearchResult> searchAlignment(ObservationLedger &ledger, const ComputeBudget &budget,
                                                     int minUnit, AlignmentMode mode, int windowEnd, int windowStart,
                                                     std::optional<int> anchorUnit, bool allowPartialAnchorRead,
                                                     const EvidenceRefSet &usedEvidence)
{
    if (!ledger.compiledScript() || !ledger.languagePack() || !ledger.lastEntry())
        return std::nullopt;
    const CompiledScript &script = *ledger.compiledScript();
    const AlignmentLanguagePack &pack = *ledger.languagePack();
    // A copy, so the loop does not depend on the ledger's own entry while the ledger is being
    // changed.
    const LedgerEntry entry = *ledger.lastEntry();
    const int unitCount = int(script.units.size());

    // An empty window passes this check, but not the next one in tracking mode, as no anchor fits
    // in it.
    if (windowStart < 0 || windowStart > windowEnd || windowEnd > unitCount)
        throw AlignmentArgumentError(QString(), QStringLiteral("alignment script window is outside the script."));
    if (mode == AlignmentMode::tracking && (!anchorUnit || *anchorUnit < windowStart || *anchorUnit >= windowEnd))
        throw AlignmentArgumentError(QString(),
                                     QStringLiteral("tracking mode requires an anchor inside the script window."));

    const QString stage = stageOf(mode);
    const int windowUnits = windowEnd - windowStart;
    const int hypothesisCount = int(entry.hypotheses.size());
    std::vector<HypothesisOutcome> outcomes;
    for (const SpeechHypothesis &hypothesis : entry.hypotheses) {
        if (hypothesis.kind == SpeechHypothesisKind::recognizedPhrase)
            continue;
        const QList<AlignmentToken> tokens = ledger.tokensFor(hypothesis.text);
        const int tokenCount = int(tokens.size());
        qint64 elapsed = budget.elapsedMicros();
        if (elapsed > budget.budgetMicros)
            throw AlignmentBudgetExceeded(budget.budgetMicros, elapsed, stage, windowUnits, tokenCount,
                                          hypothesisCount);
        elapsed = budget.elapsedMicros();
        const qint64 remaining = std::max<qint64>(budget.budgetMicros - elapsed, 0);
        // The check above lets a budget used up to the last microsecond pass; this one stops it,
        // so a run always starts with a positive budget.
        if (remaining == 0)
            throw AlignmentBudgetExceeded(budget.budgetMicros, elapsed, stage, windowUnits, tokenCount,
                                          hypothesisCount);

        AlignmentDpRequest request;
        request.units = script.units;
        request.tokens = tokens;
        request.windowStart = windowStart;
        request.windowEnd = windowEnd;
        request.mode = mode;
        request.anchorUnit = anchorUnit;
        request.allowPartialAnchorRead = allowPartialAnchorRead;
        // Time left, not the whole budget: after 12000 of 20000 µs the next hypothesis gets 8000.
        request.budgetMicros = remaining;
        try {
            outcomes.push_back(HypothesisOutcome{
                alignHypothesis(ledger.scoringPolicy(), entry, request, pack, *budget.clock, &ledger.dpWorkspace()),
                hypothesis, hypothesisPenalty(hypothesis)});
        } catch (const AlignmentBudgetExceeded &e) {
            throw completed(e, windowUnits, tokenCount, hypothesisCount);
        }
    }

    AlignmentSearchResult result;
    // With nothing but recognized phrases there is no outcome: an empty result is stored and the
    // evidence map stays untouched.
    if (!outcomes.empty()) {
        // Orders by score plus penalty, then rank, then kind. An alternate of rank 2 at 0.30
        // scores 0.32 and loses to a primary at 0.31.
        std::stable_sort(outcomes.begin(), outcomes.end(), [](const HypothesisOutcome &a, const HypothesisOutcome &b) {
            const double sa = a.result.bestScore() + a.penalty;
            const double sb = b.result.bestScore() + b.penalty;
            if (sa != sb)
                return sa < sb;
            if (a.hypothesis.rank != b.hypothesis.rank)
                return a.hypothesis.rank < b.hypothesis.rank;
            return int(a.hypothesis.kind) < int(b.hypothesis.kind);
        });
        const HypothesisOutcome &winner = outcomes.front();
        result.best = winner.result.best;

        double runnerUpScore = std::numeric_limits<double>::infinity();
        // The rival may come from any hypothesis, the winner's own included, but must end at
        // another unit than the best path: hypotheses that agree on the place do not compete. On
        // equal scores the better ranked outcome stays.
        for (const HypothesisOutcome &outcome : outcomes) {
            for (const std::optional<AlignmentPath> *candidate : {&outcome.result.best, &outcome.result.runnerUp}) {
                if (!*candidate || (result.best && (*candidate)->endUnit == result.best->endUnit))
                    continue;
                const double score = (*candidate)->cost / std::max(outcome.result.tokenCount, 1) + outcome.penalty;
                if (score < runnerUpScore) {
                    runnerUpScore = score;
                    result.runnerUp = *candidate;
                    // Path costs are totals, so the rival's own token count and penalty travel
                    // with it; the winner's would give a wrong score.
                    result.runnerUpTokenCount = outcome.result.tokenCount;
                    result.runnerUpHypothesisPenalty = outcome.penalty;
                }
            }
        }
        result.eligibility = winner.result.eligibility;
        result.windowExhausted = winner.result.windowExhausted;
        result.tokenCount = winner.result.tokenCount;
        result.bestHypothesisPenalty = winner.penalty;
        result.hypothesisKind = winner.hypothesis.kind;
        result.hypothesisRank = winner.hypothesis.rank;
        // The steps index into the winning hypothesis's tokens, so exactly that text has to be
        // tokenized here.
        result.informationMass = informationMassOf(ledger, entry, winner.result, minUnit,
                                                   ledger.tokensFor(winner.hypothesis.text), usedEvidence);
    }
    ledger.setLastSearchResult(result);
    return result;
}

// Whether the tokens from tokenOffset on begin with an exact reading of all units in [firstUnit,
// endUnit). Tokens left over afterwards are fine, and an empty range is always read.
bool exactReRead(const QList<ScriptUnit> &units, const AlignmentLanguagePack &pack, int firstUnit, int endUnit,
                 const QList<AlignmentToken> &tokens, int tokenOffset)
{
    const int tokenCount = int(tokens.size()) - tokenOffset;
    // Every token position reachable after the units so far. Alternatives of one and two tokens
    // lead from {0} to {1, 2}, and each is followed, since the shorter one may be the only one
    // that fits the next unit.
    QList<int> positions{0};
    for (int u = firstUnit; u < endUnit; ++u) {
        QList<int> next;
        for (int p : positions) {
            for (const Reading &alternative : units[u].alternatives) {
                const int n = int(alternative.size());
                if (p + n > tokenCount)
                    continue;
                bool equal = true;
                for (int j = 0; j < n && equal; ++j)
                    equal = isExactPair(pack, alternative[j], tokens[tokenOffset + p + j]);
                if (equal && !next.contains(p + n))
                    next.append(p + n);
            }
        }
        if (next.isEmpty())
            return false;
        positions = next;
    }
    return true;
}

// Finds the unit at which the observation starts, for readers who repeat text before the committed
// end. Three passes go from strict to lenient, each trying the longest repeat first; if none fits,
// the committed end is the anchor. The flag is true only when the speech begins inside the anchor
// unit.
TrackingAnchor trackingAnchor(const QList<ScriptUnit> &units, const AlignmentLanguagePack &pack, int committedUnitEnd,
                              int backWindowUnits, const QString &observationText)
{
    const int c = committedUnitEnd;
    const int back = std::min(backWindowUnits, c);
    const int from = c - back;
    if (c <= 0 || observationText.isEmpty())
        return TrackingAnchor{c, false};
    const QList<AlignmentToken> tokens = pack.tokenize(observationText);
    if (tokens.isEmpty())
        return TrackingAnchor{c, false};
    const int tokenCount = int(tokens.size());

    // With 20 committed and 5 units back, k runs from 5 to 1. Speech beginning with units 17 to 19
    // matches at k = 3 and gives anchor 17.
    for (int k = back; k >= 1; --k) {
        if (exactReRead(units, pack, c - k, c, tokens))
            return TrackingAnchor{c - k, false};
    }
    // The lenient passes need three tokens and two whole units re-read, because a short chance
    // match would pull the anchor back.
    if (tokenCount >= 3) {
        for (int k = back; k >= 2; --k) {
            const int u = c - k - 1;
            if (u < from)
                continue;
            for (const Reading &alternative : units[u].alternatives) {
                const int n = int(alternative.size());
                // Tries the tail of the unit before the repeat, longest first and never the whole
                // reading. For a three-token reading and j = 2, its last two tokens must equal
                // tokens 0 and 1, and the repeat must follow from token 2.
                for (int j = n - 1; j >= 1; --j) {
                    if (tokenCount - j < 2)
                        continue;
                    bool equal = true;
                    for (int i = 0; i < j && equal; ++i)
                        equal = isExactPair(pack, alternative[n - j + i], tokens[i]);
                    if (equal && exactReRead(units, pack, c - k, c, tokens, j))
                        return TrackingAnchor{u, true};
                }
            }
        }
        // Last pass: the first token matches nothing and is ignored, and the repeat must start at
        // the second.
        for (int k = back; k >= 2; --k) {
            if (exactReRead(units, pack, c - k, c, tokens, 1))
                return TrackingAnchor{c - k, false};
        }
    }
    return TrackingAnchor{c, false};
}

// Turns a half-open character range into a half-open unit range that includes partly covered
// units. {0, 0} stands for no unit at all.
std::pair<int, int> viewportUnitRange(const AlignmentViewport &viewport, const QList<ScriptUnit> &units)
{
    if (viewport.endCharIndex <= viewport.startCharIndex || units.isEmpty())
        return {0, 0};
    // Units are ordered and disjoint, so both ends are found by bisection.
    const auto first = std::partition_point(units.begin(), units.end(),
                                            [&](const ScriptUnit &u) { return u.end <= viewport.startCharIndex; });
    const auto afterLast = std::partition_point(units.begin(), units.end(),
                                                [&](const ScriptUnit &u) { return u.start < viewport.endCharIndex; });
    if (first == units.end() || afterLast == units.begin())
        return {0, 0};
    const int start = int(first - units.begin());
    const int end = int(afterLast - units.begin());
    // The viewport may lie in a gap between units. With units 0-5 and 6-10, characters 5 to 6 give
    // start 1 and end 1, hence nothing.
    if (start >= end)
        return {0, 0};
    return {start, end};
}

// Distinct keys of all hypotheses, recognized phrases included, without empty keys and stopwords.
// They stay in first-seen order, which later breaks ties between equally rare keys.
QStringList seedTokenKeys(ObservationLedger &ledger)
{
    QStringList keys;
    if (!ledger.lastEntry() || !ledger.languagePack())
        return keys;
    const AlignmentLanguagePack &pack = *ledger.languagePack();
    QSet<QString> seen;
    const QList<SpeechHypothesis> hypotheses = ledger.lastEntry()->hypotheses;
    for (const SpeechHypothesis &hypothesis : hypotheses) {
        for (const AlignmentToken &token : ledger.tokensFor(hypothesis.text)) {
            if (token.key.isEmpty() || pack.isStopword(token.surface.value_or(token.key)) || seen.contains(token.key))
                continue;
            seen.insert(token.key);
            keys.append(token.key);
        }
    }
    return keys;
}

QList<int> readingIndexSeeds(const ReadingIndex &index, const QStringList &keys, int start, int end)
{
    // The part of a key's unit list that falls in [start, end).
    struct KeyUnits {
        const QList<int> *list;
        qsizetype from;
        qsizetype count;
    };
    std::vector<KeyUnits> usable;
    for (const QString &key : keys) {
        const QList<int> *list = index.unitsFor(key);
        if (!list)
            continue;
        // Bisection needs the index lists in ascending order.
        const qsizetype from = std::lower_bound(list->begin(), list->end(), start) - list->begin();
        const qsizetype to = std::lower_bound(list->begin(), list->end(), end) - list->begin();
        const qsizetype count = to - from;
        // The count is taken within the range, so a word common in the whole script can still seed
        // if it is rare here; above 16 places it points nowhere.
        if (count == 0 || count > 16)
            continue;
        usable.push_back(KeyUnits{list, from, count});
    }
    // Rarest keys first; keys of equal count keep their first-seen order.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const KeyUnits &a, const KeyUnits &b) { return a.count < b.count; });
    QSet<int> seeds;
    for (const KeyUnits &key : usable) {
        // Checked before each key, and a key is added whole, so the result can exceed 32: 31 seeds
        // plus a key with 16 places give up to 47.
        if (seeds.size() >= 32)
            break;
        for (qsizetype i = 0; i < key.count; ++i)
            seeds.insert(key.list->at(key.from + i));
    }
    // QSet has no order, so the seeds are sorted before they are returned.
    QList<int> sorted(seeds.begin(), seeds.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Gives at most four windows in script order that neither overlap nor touch, all within the range
// clamped to the script.
QList<CandidateWindow> candidateWindows(const QList<int> &seeds, int start, int end, int unitCount)
{
    QList<CandidateWindow> windows;
    if (seeds.isEmpty() || unitCount <= 0)
        return windows;
    const int lo = std::clamp(start, 0, unitCount);
    const int hi = std::clamp(end, lo, unitCount);
    if (lo >= hi)
        return windows;
    QList<int> inRange;
    for (int seed : seeds) {
        if (seed >= lo && seed < hi)
            inRange.append(seed);
    }
    // Ascending order is what makes comparing with the last window alone enough for merging.
    std::sort(inRange.begin(), inRange.end());
    for (int seed : inRange) {
        const int windowStart = std::clamp(seed - 16, lo, hi);
        const int windowEnd = std::clamp(seed + 16, lo, hi);
        // Seed 40 gives 24 to 56 and seed 70 gives 54 to 86; they overlap and become 24 to 86 with
        // two seeds. Windows that merely touch are merged too.
        if (!windows.isEmpty() && windowStart <= windows.last().end) {
            windows.last().end = std::max(windows.last().end, windowEnd);
            windows.last().mergedSeedCount += 1;
        } else {
            windows.append(CandidateWindow{windowStart, windowEnd, 1});
        }
    }
    if (windows.size() > 4) {
        // Most seeds first; equal counts keep the earlier window.
        std::stable_sort(windows.begin(), windows.end(), [](const CandidateWindow &a, const CandidateWindow &b) {
            return a.mergedSeedCount > b.mergedSeedCount;
        });
        windows.resize(4);
        // Back to script order after the selection by seed count.
        std::sort(windows.begin(), windows.end(),
                  [](const CandidateWindow &a, const CandidateWindow &b) { return a.start < b.start; });
    }
    return windows;
}

// Searches all windows and picks the best place among them, or nothing when no window gave a path.
// Running out of budget in one window throws, and the paths already found are lost. Afterwards the
// ledger's last result and evidence map still belong to the last window searched, not to the
// winner.
std::optional<ManualViewportResult> searchManualViewport(ObservationLedger &ledger,
                                                         const QList<CandidateWindow> &windows,
                                                         const ComputeBudget &budget,
                                                         const EvidenceRefSet &usedEvidence)
{
    struct Record {
        AlignmentSearchResult result;
        AlignmentPath path;
        int tokenCount;
        CandidateWindow window;
    };
    const QString stage = QStringLiteral("reanchor");
    std::vector<Record> records;
    int completedWindows = 0;
    for (const CandidateWindow &window : windows) {
        const qint64 elapsed = budget.elapsedMicros();
        if (elapsed > budget.budgetMicros)
            throw AlignmentBudgetExceeded(budget.budgetMicros, elapsed, stage, window.end - window.start, std::nullopt,
                                          std::nullopt, completedWindows);
        std::optional<AlignmentSearchResult> result;
        try {
            result = searchAlignment(ledger, budget, window.start, AlignmentMode::reanchor, window.end, window.start,
                                     std::nullopt, false, usedEvidence);
        } catch (const AlignmentBudgetExceeded &e) {
            // Thrown anew to add how many windows were finished, which searchAlignment cannot
            // know.
            throw AlignmentBudgetExceeded(e.budgetMicros, e.elapsedMicros, stage, e.windowUnits, e.tokens,
                                          e.hypothesisCount, completedWindows);
        }
        ++completedWindows;
        if (!result)
            continue;
        if (result->best)
            records.push_back(Record{*result, *result->best, result->tokenCount, window});
        // A window's runner-up competes as well, since it may beat the best path of another
        // window.
        if (result->runnerUp)
            records.push_back(
                Record{*result, *result->runnerUp, result->runnerUpTokenCount.value_or(result->tokenCount), window});
    }
    if (records.empty())
        return std::nullopt;
    // Compares cost per token without penalties: 3 over 10 tokens beats 2 over 5.
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        return a.path.cost / std::max(a.tokenCount, 1) < b.path.cost / std::max(b.tokenCount, 1);
    });
    const Record &winner = records.front();
    AlignmentSearchResult out;
    out.best = winner.path;
    out.tokenCount = winner.tokenCount;
    // Mass, eligibility and hypothesis come from the search that produced the path, while path and
    // token count are the record's own.
    out.informationMass = winner.result.informationMass;
    out.eligibility = winner.result.eligibility;
    out.windowExhausted = winner.result.windowExhausted;
    out.bestHypothesisPenalty = winner.result.bestHypothesisPenalty;
    out.hypothesisKind = winner.result.hypothesisKind;
    out.hypothesisRank = winner.result.hypothesisRank;
    bool found = false;
    for (size_t i = 1; i < records.size(); ++i) {
        const Record &r = records[i];
        // The rival must differ in window, start or end; another reading of the same stretch in
        // the same window says nothing about where the reader is.
        if (r.window != winner.window || r.path.startUnit != winner.path.startUnit ||
            r.path.endUnit != winner.path.endUnit) {
            out.runnerUp = r.path;
            out.runnerUpTokenCount = r.tokenCount;
            out.runnerUpHypothesisPenalty = r.result.bestHypothesisPenalty;
            found = true;
            break;
        }
    }
    // No other place was recorded, so the winning search's own runner-up is passed on, if it had
    // one.
    if (!found) {
        out.runnerUp = winner.result.runnerUp;
        out.runnerUpTokenCount = winner.result.runnerUpTokenCount;
        out.runnerUpHypothesisPenalty = 0.0;
    }
    return ManualViewportResult{winner.window, out};
}
