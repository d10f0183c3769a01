// Cost of turning the display state into the snapshot writer's source on every reading-position
// change of a long script (one paragraph per 45 characters): it runs before every coordinator
// update, so it shares that update's 20 µs budget.
#include "output/DisplayStateSnapshotSource.h"

#include <benchmark/benchmark.h>

namespace {
void SnapshotSourceSameScript(benchmark::State &state)
{
    const int length = int(state.range(0));
    PrompterDisplayState display;
    display.text = QString(length, QChar(0x4eca));
    ScriptContent content;
    content.rawText = display.text;
    LineSpacingInfo spacing;
    for (int i = 0; i < length / 45; ++i) {
        content.paragraphBreaks.append((i + 1) * 45);
        spacing.lines.append({i, i % 3 == 0 ? 1 : 0});
    }
    display.content = content;
    display.lineSpacing = spacing;
    OutputSnapshotSourceBuilder sources;
    qint64 position = 0;
    for (auto _ : state) {
        display.focus.lockedCharIndex = ++position % length;
        const OutputSnapshotSource source = sources.build(display);
        benchmark::DoNotOptimize(&source);
    }
}
} // namespace

BENCHMARK(SnapshotSourceSameScript)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
