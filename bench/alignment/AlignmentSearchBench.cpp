// Speed of the alignment DP and of one hypothesis search.
#include "../../tests/alignment/TestPack.h"
#include "alignment/HypothesisSearch.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

// A script of `words` units drawn from a syllable-like vocabulary of 400 keys, one or
// two tokens per reading, some units with a second reading.
QString syntheticScript(int words, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    QStringList out;
    for (int i = 0; i < words; ++i) {
        QString word = QStringLiteral("s%1").arg(rng() % 400);
        if (rng() % 3 == 0)
            word += QStringLiteral("_s%1").arg(rng() % 400);
        if (rng() % 5 == 0)
            word += QStringLiteral("|s%1").arg(rng() % 400);
        out << word;
    }
    return out.join(QLatin1Char(' '));
}

// What a recogniser heard of units [from, from + count): the primary readings with
// every seventh token misheard.
QString heardFrom(const QList<ScriptUnit> &units, int from, int tokens)
{
    QStringList out;
    for (int u = from; u < units.size() && out.size() < tokens; ++u) {
        for (const ReadingToken &t : units[u].alternatives.first()) {
            if (out.size() >= tokens)
                break;
            out << (out.size() % 7 == 6 ? QStringLiteral("zz") : t.value);
        }
    }
    return out.join(QLatin1Char(' '));
}

void runDp(benchmark::State &state, AlignmentMode mode, int windowUnits, int tokens)
{
    TestPack pack;
    const QList<ScriptUnit> units = makeUnits(syntheticScript(2000));
    AlignmentDpRequest request;
    request.units = units;
    request.windowStart = 1000 - (mode == AlignmentMode::tracking ? 32 : 32);
    request.windowEnd = request.windowStart + windowUnits;
    request.mode = mode;
    if (mode == AlignmentMode::tracking)
        request.anchorUnit = 1000;
    request.tokens = makeTokens(heardFrom(units, 1000, tokens));
    request.budgetMicros = 1000000000;
    AlignmentDpWorkspace workspace;
    for (auto _ : state) {
        // A new hypothesis every time: the memoised prices start empty.
        request.tokens.detach();
        request.tokens.first().surface = QString::number(state.iterations());
        benchmark::DoNotOptimize(runAlignmentDp(request, pack, steadyAlignmentClock(), &workspace));
    }
}

void BM_DpTracking160x30(benchmark::State &state) { runDp(state, AlignmentMode::tracking, 160, 30); }
void BM_DpReanchor288x30(benchmark::State &state) { runDp(state, AlignmentMode::reanchor, 288, 30); }
void BM_DpStress288x64(benchmark::State &state) { runDp(state, AlignmentMode::reanchor, 288, 64); }

void BM_SearchOn20000Words(benchmark::State &state)
{
    LedgerFixture f;
    f.load(syntheticScript(20000));
    const int c = 12000;
    for (auto _ : state) {
        state.PauseTiming();
        f.hear(heardFrom(f.script->units, c, 20) + QStringLiteral(" t%1").arg(f.sampleEnd));
        state.ResumeTiming();
        const ComputeBudget budget(1000000000);
        benchmark::DoNotOptimize(
            searchAlignment(f.ledger, budget, c, AlignmentMode::tracking, c + 128, c - 32, c, false, {}));
    }
}

} // namespace

BENCHMARK(BM_DpTracking160x30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DpReanchor288x30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DpStress288x64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchOn20000Words)->Unit(benchmark::kMicrosecond);
