/*
 * Times script preprocessing as a whole, word segmentation on its own and the building of a
 * reading index. Texts and units are made before the loops, and the text benchmarks share one
 * segmenter. The segmentation runs take the text line by line, while the preprocessing runs hand
 * it over in one piece.
 */
#include "support/BenchScripts.h"

#include "core/Log.h"
#include "language/ChineseWordSegmenter.h"
#include "language/CompiledScript.h"
#include "language/TextPreprocessor.h"

#include <benchmark/benchmark.h>

namespace {

// Initialisation is requested at each access, so the segmenter is ready whichever benchmark runs
// first.
ChineseWordSegmenter &segmenter()
{
    static ChineseWordSegmenter instance;
    instance.initChineseWordSegmenter();
    return instance;
}

void BM_PreprocessEnglish20kWords(benchmark::State &state)
{
    const QString text = englishBenchScript(20000);
    TextPreprocessor preprocessor(segmenter());
    for (auto _ : state)
        benchmark::DoNotOptimize(preprocessor.preprocessScriptText(text));
}
BENCHMARK(BM_PreprocessEnglish20kWords)->Unit(benchmark::kMillisecond);

void BM_PreprocessChinese50kChars(benchmark::State &state)
{
    const QString text = chineseBenchScript(50000);
    TextPreprocessor preprocessor(segmenter());
    for (auto _ : state)
        benchmark::DoNotOptimize(preprocessor.preprocessScriptText(text));
}
BENCHMARK(BM_PreprocessChinese50kChars)->Unit(benchmark::kMillisecond);

void BM_SegmentEnglish20kWords(benchmark::State &state)
{
    const QStringList lines = englishBenchScript(20000).split(QLatin1Char('\n'));
    for (auto _ : state) {
        // The list is const, so the range loop does not detach and copy it.
        for (const QString &line : lines)
            benchmark::DoNotOptimize(segmenter().segmentChineseText(line));
    }
}
BENCHMARK(BM_SegmentEnglish20kWords)->Unit(benchmark::kMillisecond);

void BM_SegmentChinese50kChars(benchmark::State &state)
{
    const QStringList lines = chineseBenchScript(50000).split(QLatin1Char('\n'));
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(segmenter().segmentChineseText(line));
    }
}
BENCHMARK(BM_SegmentChinese50kChars)->Unit(benchmark::kMillisecond);

void BM_BuildReadingIndex(benchmark::State &state)
{
    // 20,000 units of three alternatives over a vocabulary of 2,000 values.
    QList<ScriptUnit> units;
    // Units are one position long with a gap of one: unit 3 covers 6 to 7. The first tokens of
    // unit 0 are k0, k13 and k26, those of unit 1 k7, k20 and k33. As 7 and 2000 share no factor,
    // each k value turns up in 30 units, while each of the ten NUM values turns up in 2000.
    for (int i = 0; i < 20000; ++i) {
        ScriptUnit unit;
        unit.index = i;
        unit.start = i * 2;
        unit.end = i * 2 + 1;
        for (int a = 0; a < 3; ++a)
            unit.alternatives.append(
                {ReadingToken{QStringLiteral("k%1").arg((i * 7 + a * 13) % 2000), AlignmentTokenKind::phonetic,
                              std::nullopt},
                 ReadingToken{QStringLiteral("NUM_%1").arg(i % 10), AlignmentTokenKind::number, std::nullopt}});
        units.append(unit);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReadingIndex(units));
}
BENCHMARK(BM_BuildReadingIndex)->Unit(benchmark::kMillisecond);

// Logging would dominate the figures.
const bool silenced = [] {
    // The lambda runs during static initialisation, so the empty sink is in place before a
    // benchmark starts. The bool only gives the initialiser something to set.
    debugLogSink = [](const QString &) {};
    return true;
}();

} // namespace
