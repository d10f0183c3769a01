// Speed of the alignment DP, one hypothesis search and one decision on a compiled
// Chinese script of about 20,000 units.
#include "alignment/HypothesisSearch.h"
#include "support/alignment/FollowSimulator.h"

#include <benchmark/benchmark.h>

namespace {

// The quality fixtures repeated until the script holds at least 20,000 units.
AlignmentPipeline &bigScript()
{
    // Built once and shared by all benchmarks here, so the observations and anchors that one of
    // them adds are still in the engine when the next one runs.
    static std::unique_ptr<AlignmentPipeline> pipeline = [] {
        const QString one = followsim::readFixture(QStringLiteral("annual_review.txt")) + QLatin1Char('\n') +
                            followsim::readFixture(QStringLiteral("evening_news.txt")) + QLatin1Char('\n') +
                            followsim::readFixture(QStringLiteral("science_lecture.txt")) + QLatin1Char('\n');
        QString text;
        // The length is measured in characters, not units, and grows by whole copies of the three
        // fixtures, so the text ends at or somewhat above 36,000 characters.
        while (text.size() < 36000)
            text += one;
        auto p = AlignmentPipeline::create(text, std::make_shared<ChineseLanguagePack>());
        p->beginSession(QStringLiteral("bench"));
        return p;
    }();
    return *pipeline;
}

// What a recogniser heard of the script from unit `from` on: `tokens` tokens of the
// script text, with every seventh character misheard.
QString heardFrom(int from, int tokens)
{
    // Counts each character of a unit's source as one token and may stop in the middle of a unit.
    // Near the end of the script the text can be shorter than asked for.
    AlignmentPipeline &p = bigScript();
    const QList<ScriptUnit> &units = p.engine().units();
    QString text;
    int count = 0;
    for (int u = from; u < units.size() && count < tokens; ++u) {
        for (QChar c : units[u].source) {
            if (count >= tokens)
                break;
            // Positions 6, 13, 20 and so on are replaced, so 20 tokens contain 2 errors and 30
            // tokens contain 4.
            text += count % 7 == 6 ? QChar(u'啊') : c;
            ++count;
        }
    }
    return text;
}

// Times the DP alone on a window that starts 32 units behind unit 12,000. With 160 units it runs
// from 11,968 to 12,128, with 288 units to 12,256. The heard text starts exactly at the anchor, so
// the right answer lies inside the window.
void runDp(benchmark::State &state, AlignmentMode mode, int windowUnits, int tokens)
{
    AlignmentPipeline &p = bigScript();
    const AlignmentLanguagePack &pack = *p.engine().languagePack;
    const int anchor = 12000;
    AlignmentDpRequest request;
    request.units = p.engine().units();
    request.windowStart = anchor - 32;
    request.windowEnd = request.windowStart + windowUnits;
    request.mode = mode;
    // Only tracking is given a known position; a re-anchor has to find its place within the window
    // without one.
    if (mode == AlignmentMode::tracking)
        request.anchorUnit = anchor;
    request.tokens = pack.tokenize(heardFrom(anchor, tokens));
    // A budget of 1,000 seconds never runs out here, so the full computation is measured and not
    // one cut short.
    request.budgetMicros = 1000000000;
    // The workspace lives outside the loop, so the iterations share it rather than each setting up
    // a new one.
    AlignmentDpWorkspace workspace;
    for (auto _ : state) {
        // A fresh workspace price cache each time, as for a new hypothesis.
        request.tokens.detach();
        request.tokens.first().surface = QString::number(state.iterations());
        benchmark::DoNotOptimize(runAlignmentDp(request, pack, systemClock(), &workspace));
    }
    state.counters["units"] = windowUnits;
    // Taken from the tokenizer's result, which can differ from the number of characters requested.
    state.counters["tokens"] = double(request.tokens.size());
}

void BM_DpTracking160x30(benchmark::State &state)
{
    runDp(state, AlignmentMode::tracking, 160, 30);
}
void BM_DpReanchor288x30(benchmark::State &state)
{
    runDp(state, AlignmentMode::reanchor, 288, 30);
}
void BM_DpStress288x64(benchmark::State &state)
{
    runDp(state, AlignmentMode::reanchor, 288, 64);
}

// The audio window covers at most the last 48,000 samples and is clamped at zero: an end of 16,000
// gives 0 to 16,000, an end of 64,000 gives 16,000 to 64,000. With ends 16,000 apart, successive
// windows overlap as they do in live recognition.
SpeechObservation observationOf(const QString &text, qint64 end)
{
    SpeechObservation o;
    o.text = text;
    o.source = SpeechResultSource::sherpa;
    o.audioWindowStartSample = std::max<qint64>(0, end - 48000);
    o.audioWindowEndSample = end;
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    o.observationOrigin = SpeechObservationOrigin::active;
    return o;
}

void BM_SearchOn20000Units(benchmark::State &state)
{
    AlignmentPipeline &p = bigScript();
    AlignmentEngine &engine = p.engine();
    const int c = 12000;
    qint64 end = 0;
    for (auto _ : state) {
        // The search reads its evidence from the ledger, so a new observation has to be ingested
        // before each one. That step is paused out of the timing.
        state.PauseTiming();
        end += 16000;
        engine.ledger->ingestObservation(observationOf(heardFrom(c, 20), end), 0);
        state.ResumeTiming();
        const ComputeBudget budget(1000000000);
        // The bounds span the same 160 units as the tracking DP benchmark, 32 behind and 128
        // ahead, so the two results can be set side by side.
        benchmark::DoNotOptimize(searchAlignment(*engine.ledger, budget, c, AlignmentMode::tracking, c + 128, c - 32, c,
                                                 false, engine.usedEvidence));
    }
    state.counters["scriptUnits"] = engine.unitCount();
}

// One whole decision, tracking (text just ahead of the committed position) or
// re-anchoring (text far ahead, so tracking fails and the forward search runs).
void runDecision(benchmark::State &state, int aheadUnits)
{
    AlignmentPipeline &p = bigScript();
    AlignmentEngine &engine = p.engine();
    const qint64 anchorChar = engine.units()[12000].start;
    qint64 end = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the committed position back to unit 12,000 before every decision. Without this, an
        // earlier decision could have moved it, and the distance to the heard text would no longer
        // be aheadUnits.
        engineApplyManualAnchor(engine, anchorChar);
        end += 16000;
        // The heard text starts at unit 12,002 for the tracking case and at 12,150 for the
        // re-anchoring one.
        const SpeechObservation o = observationOf(heardFrom(12000 + aheadUnits, 20), end);
        engine.ledger->ingestObservation(o, 0);
        state.ResumeTiming();
        // Unlike the DP and search benchmarks, this uses the default budget, so the time includes
        // whatever limit that budget puts on a decision.
        benchmark::DoNotOptimize(decideAlignment(engine, defaultComputeBudgetMicros, o, std::nullopt, std::nullopt));
    }
}

void BM_DecisionTracking(benchmark::State &state)
{
    runDecision(state, 2);
}
void BM_DecisionReanchor(benchmark::State &state)
{
    runDecision(state, 150);
}

} // namespace

// The DP benchmarks use only the script's units and the language pack, so observations left in the
// shared ledger do not affect them. The search and decision benchmarks do add to that ledger.
BENCHMARK(BM_DpTracking160x30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DpReanchor288x30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DpStress288x64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchOn20000Units)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecisionTracking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecisionReanchor)->Unit(benchmark::kMicrosecond);
