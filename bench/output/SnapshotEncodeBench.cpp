// Cost of one output snapshot: build it from the display state and encode it to the bytes that
// cross the channel, for Latin and CJK scripts of growing length.
#include "core/MessageCodec.h"
#include "core/MethodChannel.h"
#include "output/OutputSnapshotWriter.h"
#include "support/BenchScripts.h"

#include <benchmark/benchmark.h>

namespace {
void encodeSnapshot(benchmark::State &state, bool cjk)
{
    OutputSnapshotSource source;
    source.displayText = repeatedSpeechText(state.range(0), cjk);
    source.speechLanguage = cjk ? QStringLiteral("ja-JP") : QStringLiteral("en-US");
    source.isListening = true;
    source.focus = {state.range(0) / 2, state.range(0) / 2 + 10, state.range(0) / 2 + 40, state.range(0)};
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto snapshot = buildOutputSnapshot(source, QStringLiteral("uuid-1"), QStringLiteral("Talk"), 1, {});
        const QByteArray message =
            MethodChannel::encodeCall({QStringLiteral("snapshot"), outputSnapshotToMap(snapshot)});
        bytes = message.size();
        benchmark::DoNotOptimize(message.constData());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["textBytes"] = double(source.displayText.toUtf8().size());
}

void SnapshotEncodeLatin(benchmark::State &state)
{
    encodeSnapshot(state, false);
}
void SnapshotEncodeCjk(benchmark::State &state)
{
    encodeSnapshot(state, true);
}
} // namespace

BENCHMARK(SnapshotEncodeLatin)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SnapshotEncodeCjk)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
