/*
 * Times how a Chinese script is compiled for alignment, how one recognised phrase is tokenised and
 * how a window of units is priced against heard tokens. Scripts are generated and preprocessed
 * before the timed loops, so only the language pack and compiler are measured. The two compile
 * runs use the same text and differ in the pack: one makes a new pack with a numbered type name
 * for each iteration, the other reuses the shared default pack.
 */
#include "support/BenchScripts.h"

#include "language/ChineseLanguagePack.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "support/PriceWindow.h"

#include <benchmark/benchmark.h>

namespace {

ScriptContent chineseContent(int characters)
{
    // Static, so the segmenter is built once and outlives each preprocessor that is given it.
    static ChineseWordSegmenter segmenter;
    TextPreprocessor preprocessor(segmenter);
    return preprocessor.preprocessScriptText(chineseBenchScript(characters)).content;
}

// A pack type of its own per run, so every compile misses the reading-index cache.
class ColdPack : public ChineseLanguagePack
{
public:
    explicit ColdPack(int serial) : m_serial(serial) {}
    QString typeName() const override { return QStringLiteral("ColdPack%1").arg(m_serial); }

private:
    int m_serial;
};

void BM_CompileChinese50kCold(benchmark::State &state)
{
    const ScriptContent content = chineseContent(50000);
    int serial = 0;
    for (auto _ : state) {
        const ColdPack pack(serial++);
        benchmark::DoNotOptimize(compileScriptForAlignment(content, pack));
    }
}
BENCHMARK(BM_CompileChinese50kCold)->Unit(benchmark::kMillisecond);

void BM_CompileChinese50kCached(benchmark::State &state)
{
    const ScriptContent content = chineseContent(50000);
    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    // An untimed first compile fills the reading-index cache, so the first measured iteration
    // costs the same as later ones.
    compileScriptForAlignment(content, pack);
    for (auto _ : state)
        benchmark::DoNotOptimize(compileScriptForAlignment(content, pack));
}
BENCHMARK(BM_CompileChinese50kCached)->Unit(benchmark::kMillisecond);

void BM_TokenizeHypothesis30Tokens(benchmark::State &state)
{
    // Mixes Chinese with a year, a decimal percentage and English words, so one call goes through
    // several kinds of token.
    const QString hypothesis =
        QStringLiteral("各位朋友们大家好今天我们讨论人工智能技术在2024年的发展 3.5% 增长 hello world");
    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.tokenize(hypothesis));
}
BENCHMARK(BM_TokenizeHypothesis30Tokens)->Unit(benchmark::kMicrosecond);

// Every substitution, skip and insertion price a DP over a 160-unit window asks for.
void BM_Price160UnitWindow(benchmark::State &state)
{
    const ScriptContent content = chineseContent(4000);
    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    const CompiledScript script = compileScriptForAlignment(content, pack);
    // Takes the first 160 units; mid() returns fewer if the script compiles to fewer.
    const QList<ScriptUnit> window = script.units.mid(0, 160);
    const QList<AlignmentToken> heard =
        pack.tokenize(QStringLiteral("各位朋友们大家好今天我们讨论人工智能技术在2024年的发展增长"));
    for (auto _ : state)
        benchmark::DoNotOptimize(priceWindow(pack, window, heard));
}
BENCHMARK(BM_Price160UnitWindow)->Unit(benchmark::kMillisecond);

} // namespace
