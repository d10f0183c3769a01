// Cost of reading one output snapshot off the channel, for Latin and CJK scripts of growing length:
// "Repeated" as a channel handler decodes a new reading position whose script text is the one of
// the position before (its decoder hands out the text it kept), "Codec" as the codec alone decodes
// every message (what a snapshot with a changed text costs).
#include "core/MessageCodec.h"
#include "core/MethodChannel.h"
#include "output/OutputSnapshotWriter.h"
#include "support/BenchScripts.h"

#include <benchmark/benchmark.h>

namespace {
void decodeSnapshot(benchmark::State &state, bool cjk, bool repeated)
{
    OutputSnapshotSource source;
    source.displayText = repeatedSpeechText(state.range(0), cjk);
    source.speechLanguage = cjk ? QStringLiteral("ja-JP") : QStringLiteral("en-US");
    source.isListening = true;
    // Two positions taking turns, as consecutive snapshots of one script.
    QList<QByteArray> messages;
    for (qint64 sequence : {1, 2}) {
        const qint64 at = state.range(0) / 2 + sequence * 7;
        source.focus = {at, at + 10, at + 40, state.range(0)};
        const auto snapshot =
            buildOutputSnapshot(source, QStringLiteral("uuid-1"), QStringLiteral("Talk"), sequence, {});
        messages.append(MethodChannel::encodeCall({QStringLiteral("snapshot"), outputSnapshotToMap(snapshot)}));
    }
    MessageDecoder decoder;
    qsizetype turn = 0;
    for (auto _ : state) {
        const QByteArray &message = messages[turn++ % 2];
        const auto call = repeated ? MethodChannel::decodeCall(message, decoder) : MethodChannel::decodeCall(message);
        benchmark::DoNotOptimize(call->arguments.constData());
    }
}

void SnapshotDecodeRepeatedLatin(benchmark::State &state)
{
    decodeSnapshot(state, false, true);
}
void SnapshotDecodeCodecLatin(benchmark::State &state)
{
    decodeSnapshot(state, false, false);
}
void SnapshotDecodeRepeatedCjk(benchmark::State &state)
{
    decodeSnapshot(state, true, true);
}
void SnapshotDecodeCodecCjk(benchmark::State &state)
{
    decodeSnapshot(state, true, false);
}
} // namespace

BENCHMARK(SnapshotDecodeRepeatedLatin)->Arg(20000)->Arg(128000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SnapshotDecodeCodecLatin)->Arg(20000)->Arg(128000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SnapshotDecodeRepeatedCjk)->Arg(20000)->Arg(128000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SnapshotDecodeCodecCjk)->Arg(20000)->Arg(128000)->Unit(benchmark::kMicrosecond);
