#include "alignment/FarReanchor.h"

#include "alignment/JumpChecks.h"
#include "language/AlignmentLanguagePack.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// A word pair found at more places than this is too common to point anywhere.
constexpr int maxPairOccurrences = 16;
constexpr qsizetype maxWalkedOccurrences = 256;
// A far target is looked for in the newest speech: what a quick decode window holds.
constexpr int maxFarTokens = 16;
// Slack around a seeded stretch, in units.
constexpr int seedMargin = 4;
// A window's audio may begin inside a word: so many leading tokens may be left out as such.
constexpr int maxCutLeadTokens = 2;
// A second observation agrees only within this much newer audio (or so many events).
constexpr double agreementAudioSeconds = 8.0;
constexpr qint64 agreementEvents = 8;

bool holdsKey(const QList<int> &units, int unit)
{
    return std::binary_search(units.begin(), units.end(), unit);
}

bool isStop(const AlignmentLanguagePack &pack, const AlignmentToken &token)
{
    return pack.isStopword(token.surface.value_or(token.key));
}

// Where token i and token i + 1 are read together: one unit holding both, or two
// neighbours. Empty when the pair is too common to seed anything.
std::vector<PairHit> pairHits(const ReadingIndex &index, const AlignmentToken &a, const AlignmentToken &b, int i,
                              bool primary)
{
    std::vector<PairHit> hits;
    const QList<int> *first = index.unitsFor(a.key);
    const QList<int> *second = index.unitsFor(b.key);
    // Both words everywhere: the pair can hardly be rare, and walking it costs.
    if (!first || !second || std::min(first->size(), second->size()) > maxWalkedOccurrences)
        return hits;
    if (first->size() <= second->size()) {
        for (int u : *first) {
            if (holdsKey(*second, u) || holdsKey(*second, u + 1))
                hits.push_back(PairHit{u, i, primary});
            if (hits.size() > size_t(maxPairOccurrences))
                return {};
        }
    } else {
        for (int v : *second) {
            if (holdsKey(*first, v))
                hits.push_back(PairHit{v, i, primary});
            else if (holdsKey(*first, v - 1))
                hits.push_back(PairHit{v - 1, i, primary});
            if (hits.size() > size_t(maxPairOccurrences))
                return {};
        }
    }
    return hits;
}

bool overlaps(const CandidateWindow &a, const CandidateWindow &b)
{
    return a.start < b.end && b.start < a.end;
}

// Token pairs of the observation found inside `window` and nowhere in [localFrom, localTo):
// what points at the window and not at the text around the committed position.
int distinctPairsIn(const std::vector<PairHit> &hits, const CandidateWindow &window, int localFrom, int localTo)
{
    QSet<int> inside;
    QSet<int> local;
    for (const PairHit &hit : hits) {
        if (hit.unit >= window.start && hit.unit < window.end)
            inside.insert(hit.token);
        if (hit.unit >= localFrom && hit.unit < localTo)
            local.insert(hit.token);
    }
    return int((inside - local).size());
}

bool withinAgreementReach(const EvidenceRef &earlier, const EvidenceRef &later)
{
    if (earlier.kind == EvidenceRef::Kind::rangedAudio)
        return double(later.sampleEnd - earlier.sampleEnd) <= earlier.sampleRateHz * agreementAudioSeconds;
    return later.streamSequence - earlier.streamSequence <= agreementEvents;
}

// The path reads the newest words: what follows its last read is at most a fifth of
// the tokens, or a word cut off at the window's end.
bool readsLastTokens(const AlignmentPath &path, int tokenCount)
{
    int lastRead = 0;
    for (const AlignmentStep &step : path.steps) {
        if (isReadOp(step.op))
            lastRead = std::max(lastRead, step.tokenEnd);
    }
    return tokenCount - lastRead <= std::max(3, tokenCount / 5);
}

int countMatchSteps(const AlignmentPath &path)
{
    return int(std::count_if(path.steps.begin(), path.steps.end(),
                             [](const AlignmentStep &step) { return step.op == AlignmentOp::match; }));
}

} // namespace

FarSeeds farSeedWindows(ObservationLedger &ledger, int localFrom, int localTo, int maxWindows)
{
    FarSeeds seeds;
    QList<FarSeedWindow> &windows = seeds.windows;
    std::vector<PairHit> &hits = seeds.hits;
    const std::shared_ptr<const CompiledScript> script = ledger.compiledScript();
    const std::shared_ptr<const AlignmentLanguagePack> pack = ledger.languagePack();
    if (!script || !pack || !ledger.lastEntry() || !script->readingIndex || script->units.isEmpty())
        return seeds;
    const int n = int(script->units.size());
    const QList<SpeechHypothesis> hypotheses = ledger.lastEntry()->hypotheses;

    int longest = 0;
    for (const SpeechHypothesis &hypothesis : hypotheses) {
        if (hypothesis.kind == SpeechHypothesisKind::recognizedPhrase)
            continue;
        const QList<AlignmentToken> tokens = ledger.tokensFor(hypothesis.text);
        longest = std::max(longest, int(tokens.size()));
        const int newest = std::max(0, int(tokens.size()) - maxFarTokens);
        if (hypothesis.kind == SpeechHypothesisKind::primary)
            seeds.newestFrom = newest;
        for (int i = newest; i + 1 < tokens.size(); ++i) {
            const AlignmentToken &a = tokens[i];
            const AlignmentToken &b = tokens[i + 1];
            if (a.key.isEmpty() || b.key.isEmpty() || (isStop(*pack, a) && isStop(*pack, b)))
                continue;
            const std::vector<PairHit> found =
                pairHits(*script->readingIndex, a, b, i, hypothesis.kind == SpeechHypothesisKind::primary);
            hits.insert(hits.end(), found.begin(), found.end());
        }
    }
    if (hits.empty())
        return seeds;
    std::sort(hits.begin(), hits.end(), [](const PairHit &x, const PairHit &y) {
        return x.unit != y.unit ? x.unit < y.unit : x.token < y.token;
    });

    // Every stretch of hits one observation long, scored by the distinct pairs it holds.
    struct Stretch {
        int support = 0;
        size_t first = 0;
        size_t last = 0;
    };
    std::vector<Stretch> stretches;
    const int span = longest + 2 * seedMargin;
    std::vector<size_t> seenFrom(size_t(longest) + 1, size_t(-1));
    for (size_t s = 0; s < hits.size(); ++s) {
        if (s > 0 && hits[s].unit == hits[s - 1].unit)
            continue;
        int support = 0;
        size_t e = s;
        for (; e < hits.size() && hits[e].unit <= hits[s].unit + span; ++e) {
            size_t &seen = seenFrom[size_t(hits[e].token)];
            if (seen != s) {
                seen = s;
                ++support;
            }
        }
        if (support >= farSeedMinPairs)
            stretches.push_back(Stretch{support, s, e - 1});
    }
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const Stretch &x, const Stretch &y) { return x.support > y.support; });
    for (const Stretch &stretch : stretches) {
        if (windows.size() >= maxWindows)
            break;
        const PairHit &first = hits[stretch.first];
        const PairHit &last = hits[stretch.last];
        // The words before the first pair and after the last one, in units at the
        // script's own tokens per unit there.
        int readingTokens = 0;
        for (int u = first.unit; u <= last.unit; ++u)
            readingTokens += int(script->units[u].alternatives.first().size());
        const double perUnit = std::max(1.0, double(readingTokens) / double(last.unit - first.unit + 1));
        const CandidateWindow window{
            std::clamp(first.unit - int(std::ceil(first.token / perUnit)) - seedMargin, 0, n),
            std::clamp(last.unit + int(std::ceil((longest - last.token) / perUnit)) + seedMargin, 0, n),
            stretch.support};
        int firstToken = longest;
        for (size_t h = stretch.first; h <= stretch.last; ++h) {
            if (hits[h].primary)
                firstToken = std::min(firstToken, hits[h].token);
        }
        if (window.start < window.end && std::none_of(windows.begin(), windows.end(), [&](const FarSeedWindow &w) {
                return overlaps(w.window, window);
            }))
            windows.append(FarSeedWindow{window, firstToken == longest ? seeds.newestFrom : firstToken,
                                         distinctPairsIn(hits, window, localFrom, localTo)});
    }
    return seeds;
}

FarSearchResult searchFarReanchor(AlignmentEngine &engine, const ComputeBudget &budget, qint64 slowestSearchMicros)
{
    FarSearchResult out;
    const int c = engine.committedUnitEnd;
    const int localFrom = std::max(c - engine.backWindowUnits, 0);
    const int localTo = std::min(c + engine.forwardWindowUnits, engine.unitCount());
    const FarSeeds seeds = farSeedWindows(*engine.ledger, localFrom, localTo);
    QList<FarSeedWindow> windows;
    for (const CandidateWindow &carried : engine.farSearchCarry)
        windows.append(
            FarSeedWindow{carried, seeds.newestFrom, distinctPairsIn(seeds.hits, carried, localFrom, localTo)});
    QHash<int, bool> leadReads;
    for (FarSeedWindow seed : seeds.windows) {
        out.seedCount += seed.window.mergedSeedCount;
        // A window the text around the committed position explains as well is no target
        // (below), so it is not aligned at all.
        if (seed.distinctPairs < farSeedMinPairs ||
            std::any_of(windows.begin(), windows.end(),
                        [&](const FarSeedWindow &w) { return overlaps(w.window, seed.window); }))
            continue;
        // Words before the seeded speech are left out only when they are what the reader
        // said at the committed position, or a word or two cut at the window's start, or
        // older than the newest speech.
        if (seed.firstToken > seeds.newestFrom + maxCutLeadTokens) {
            auto known = leadReads.constFind(seed.firstToken);
            if (known == leadReads.constEnd())
                known = leadReads.insert(seed.firstToken, leadReadsAtCommitted(engine, budget, seed.firstToken));
            if (!known.value())
                seed.firstToken = seeds.newestFrom;
        }
        windows.append(seed);
    }
    out.candidateWindowCount = int(windows.size());

    std::vector<WindowSearchRecord> records;
    qint64 slowest = slowestSearchMicros;
    for (qsizetype k = 0; k < windows.size(); ++k) {
        // A window that might not finish within the budget waits for the next observation.
        const qint64 before = budget.elapsedMicros();
        if (budget.budgetMicros - before < 2 * slowest) {
            for (qsizetype rest = k; rest < windows.size(); ++rest)
                out.unsearched.append(windows[rest].window);
            break;
        }
        const CandidateWindow &window = windows[k].window;
        std::optional<AlignmentSearchResult> result;
        try {
            result =
                searchAlignment(*engine.ledger, budget, window.start, AlignmentMode::reanchor, window.end, window.start,
                                std::nullopt, false, engine.usedEvidence, TokenSpan{windows[k].firstToken});
        } catch (const AlignmentBudgetExceeded &) {
            for (qsizetype rest = k; rest < windows.size(); ++rest)
                out.unsearched.append(windows[rest].window);
            break;
        }
        slowest = std::max(slowest, budget.elapsedMicros() - before);
        if (result)
            addWindowRecords(records, *result, window);
    }
    std::optional<ManualViewportResult> best = bestAcrossWindows(records);
    const auto seedOf = [&](const CandidateWindow &window) {
        for (const FarSeedWindow &w : windows) {
            if (w.window == window)
                return w;
        }
        return FarSeedWindow{};
    };
    const auto firstTokenOf = [&](const CandidateWindow &window) { return seedOf(window).firstToken; };
    // A place only the text around the committed position also holds the words of is no
    // place to jump to (a phrase the script repeats).
    if (best && seedOf(best->window).distinctPairs < farSeedMinPairs)
        best.reset();
    if (best && firstTokenOf(best->window) > 0 && budget.budgetMicros - budget.elapsedMicros() < 2 * slowest) {
        best.reset(); // no time to compare it with the text at hand: nothing to trust yet
    } else if (best && firstTokenOf(best->window) > 0) {
        // Speech cut to its newest words is aligned around the committed position as
        // well, so that a phrase the reader may simply be going on with stays ambiguous.
        // The reader going on from the committed position says the tail within the few
        // units after it.
        const int tailTokens = best->result.tokenCount;
        const FarSeedWindow local{
            CandidateWindow{localFrom, std::min(c + tailTokens + 2 * seedMargin, engine.unitCount()), 0},
            firstTokenOf(best->window), 0};
        try {
            if (const auto result = searchAlignment(*engine.ledger, budget, local.window.start, AlignmentMode::reanchor,
                                                    local.window.end, local.window.start, std::nullopt, false,
                                                    engine.usedEvidence, TokenSpan{local.firstToken})) {
                addWindowRecords(records, *result, local.window);
                windows.append(local);
                best = bestAcrossWindows(records);
            }
        } catch (const AlignmentBudgetExceeded &) {
            best.reset(); // not compared with the text at hand: nothing to trust
        }
    }
    if (best) {
        out.result = best->result;
        out.window = best->window;
        out.firstToken = firstTokenOf(best->window);
    }
    return out;
}

bool leadReadsAtCommitted(AlignmentEngine &engine, const ComputeBudget &budget, int tokenCount)
{
    if (tokenCount <= 0)
        return true;
    const int c = engine.committedUnitEnd;
    const int from = std::max(c - engine.backWindowUnits, 0);
    const int to = std::min(c + seedMargin, engine.unitCount());
    if (from >= to)
        return false;
    const std::optional<AlignmentSearchResult> lead =
        searchAlignment(*engine.ledger, budget, from, AlignmentMode::reanchor, to, from, std::nullopt, false, {},
                        TokenSpan{0, tokenCount});
    return lead && lead->best && lead->bestQualityCost() <= engine.decisionPolicy.thresholds.maxMeanCost;
}

FarTargetGateResult farTargetGate(const AlignmentEngine &engine, const AlignmentSearchResult &result)
{
    const AlignmentPath &p = *result.best;
    const int c = engine.committedUnitEnd;
    FarTargetGateResult gate;
    gate.pending = engine.pendingFarJump;
    const QSet<int> read = readUnitsOf(p);
    gate.readUnits = int(read.size());
    gate.requiredReadUnits = std::max(3, requiredReadUnits(std::abs(p.startUnit - c), true));
    const std::optional<EvidenceRef> &e = engine.ledger->lastEvidenceRef();
    // Three exact matches make a target worth remembering; the two agreeing observations
    // together must read as many units as the gap asks for.
    if (!e || gate.readUnits < 3 || countMatchSteps(p) < 3 || !readsLastTokens(p, result.tokenCount))
        return gate;
    const std::optional<PendingJump> &q = engine.pendingFarJump;
    const bool agrees = q && sameEvidenceStream(q->evidence, e) && q->startUnit - 2 <= p.startUnit &&
                        p.startUnit <= q->endUnit + 2 && p.endUnit >= q->endUnit - 1 &&
                        p.endUnit <= q->endUnit + std::max(8, int(q->readUnits.size()) + 2);
    if (agrees && !isNewerEvidence(q->evidence, e))
        return gate; // the same audio again: the earlier observation still waits for newer
    gate.passed =
        agrees && withinAgreementReach(q->evidence, *e) && int((read | q->readUnits).size()) >= gate.requiredReadUnits;
    gate.pending = PendingJump{p.startUnit, p.endUnit, agrees ? q->supportCount + 1 : 1, *e, read};
    return gate;
}

bool farTargetHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget,
                   int firstToken)
{
    const AlignmentPath &p = *result.best;
    const int c = engine.committedUnitEnd;
    if (engine.holdsStopwordOnlyJumps()) {
        const QList<ScriptUnit> &units = engine.units();
        const bool content = std::any_of(p.steps.begin(), p.steps.end(), [&](const AlignmentStep &step) {
            return step.op == AlignmentOp::match && !engine.languagePack->isStopword(units[step.unitIndex].source);
        });
        if (!content)
            return true;
    }
    // Ahead: the text between the committed position and the target; behind: the text
    // just read. Either explaining the speech as well means the reader has not moved.
    const int from = std::max({c - engine.backWindowUnits, 0, p.startUnit < c ? p.endUnit : 0});
    const int to = p.startUnit >= c ? std::min(p.startUnit, c + 256) : c;
    return behindRegionExplainsSpeech(engine, from, to, result, budget, TokenSpan{firstToken});
}
