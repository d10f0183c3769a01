// The editor's statistics (characters, lines, reading time) of mixed Chinese, Japanese and
// English text, as they are recomputed while the user types. Target: 100 KB within 4 ms.
#include "library/ScriptStats.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace {
QString mixedText(qsizetype bytes)
{
    const QString paragraph =
        QStringLiteral("大家好，今天我们来聊一聊语音跟随的提词器。It follows the speaker's voice, line by line, "
                       "and keeps the spoken words in the reading band. 日本語のテキストも読みます。 "
                       "Numbers like 2026 and e-mail addresses don't break it.\n");
    QString text;
    while (text.toUtf8().size() < bytes)
        text += paragraph;
    return text;
}

void BM_EditorStatistics(benchmark::State &state)
{
    const QString text = mixedText(state.range(0));
    for (auto _ : state) {
        QList<ScriptStatItem> items = editorStatItems(text, AppUiLanguage::english);
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_EditorStatistics)->Arg(10 * 1024)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
