/*
 * Times the text side of the prompter on a generated script: highlight ranges and spans, a full
 * layout in the layout cache, and the reading-position lookup in a cache already filled. The focus
 * comes from midFocus() throughout, so about half the text lies before it. LayoutBench gives the
 * two cache benchmarks their styled text and their own cache; the application must exist before it
 * is built.
 */
#include "PrompterBenchSupport.h"

#include "support/FakeClock.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/scroll/ScriptTextLayoutCache.h"

#include <benchmark/benchmark.h>

namespace {

// For 1000 characters the focus is 500, 512, 540 of 1000. The text needs at least 80 characters,
// or the far end would pass its length.
VisualFocusState midFocus(const ScriptContent &content)
{
    const qint64 n = content.rawText.size();
    return VisualFocusState{n / 2, n / 2 + 12, n / 2 + 40, n};
}

void DisplayRangesAndSpans(benchmark::State &state)
{
    const ScriptContent content = benchContent(int(state.range(0)));
    const VisualFocusState focus = midFocus(content);
    const PrompterTextStyle base;
    for (auto _ : state) {
        // The ranges are computed here for their own cost; the spans below are built from the
        // focus, not from them.
        const DisplayRanges ranges =
            computeDisplayRanges(focus, QStringLiteral("en-US"), content.rawText, content.rawText.size());
        const QList<StyledSpan> spans = buildHighlightSpans(base, content, focus, true, QStringLiteral("en-US"));
        const QList<StyledParagraph> paragraphs = splitSpansIntoParagraphs(content, spans);
        benchmark::DoNotOptimize(ranges);
        benchmark::DoNotOptimize(paragraphs.size());
    }
    state.counters["paragraphs"] = double(content.paragraphBreaks.size());
}
BENCHMARK(DisplayRangesAndSpans)->Arg(20000)->Unit(benchmark::kMicrosecond);

HighlightedText benchRoot(const ScriptContent &content)
{
    PrompterTextStyle style;
    style.fontSize = 32;
    return HighlightedText{content.rawText, style,
                           buildHighlightSpans(style, content, midFocus(content), true, QStringLiteral("en-US"))};
}

// The generated script, styled at 32 px, and an empty layout cache.
struct LayoutBench {
    // The root is built from the content, so content has to stay declared before root.
    explicit LayoutBench(int words) : content(benchContent(words)), root(benchRoot(content)) {}
    ScriptContent content;
    HighlightedText root;
    ScriptTextLayoutCache cache{std::make_shared<FakeClock>(), std::make_shared<ScriptLayoutDiagnostics>()};
    // Declared last, so it is destroyed first and standard error is back before the other members
    // go.
    QuietLogs quiet;
};

void ScriptTextLayoutCacheBuild(benchmark::State &state)
{
    ensureGuiApplication();
    LayoutBench bench(int(state.range(0)));
    // Counts up to give the keys "1", "2", "3"; a repeated key could be answered from the cache
    // and leave no layout to time.
    int key = 0;
    for (auto _ : state) {
        // A new layout key each time, as after a resize or a style change.
        bench.cache.layoutScriptText(bench.root, QString::number(++key), 1000);
        benchmark::DoNotOptimize(bench.cache.textLayout()->height());
    }
    state.counters["characters"] = double(bench.content.rawText.size());
}
BENCHMARK(ScriptTextLayoutCacheBuild)->Arg(20000)->Unit(benchmark::kMillisecond);

void EstimateReadingY(benchmark::State &state)
{
    ensureGuiApplication();
    LayoutBench bench(int(state.range(0)));
    const QString key = QStringLiteral("key");
    // This untimed call fills the cache for the key, so the loop times lookups and not the layout.
    bench.cache.estimateReadingY(bench.root, key, 0, 1000);
    const qint64 n = bench.content.rawText.size();
    qint64 anchor = n / 2;
    for (auto _ : state) {
        // Steps through the second half, then falls back to a third: with 1000 characters 500, 507
        // up to 997, then 333. The anchor changes on each pass, so the same question is not asked
        // twice running.
        anchor = anchor + 7 < n ? anchor + 7 : n / 3;
        benchmark::DoNotOptimize(bench.cache.estimateReadingY(bench.root, key, anchor, 1000));
    }
}
BENCHMARK(EstimateReadingY)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
