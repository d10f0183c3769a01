// The Japanese pack with the app's full lexicon: compiling a long script,
// tokenising one recogniser hypothesis, and loading the lexicon (read and
// decoded on a pool thread, then the pack's first lookup builds its reading set).
#include "core/Log.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include "language/wire/LanguagePackWire.h"
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString assetBase = QStringLiteral(JAPANESE_BUILD_ASSET_BASE_DIR);

std::optional<JapaneseLexicon> loadLexicon()
{
    JapaneseDictProvider provider(fileAssetReader(assetBase));
    provider.loadJapaneseLexicon().waitForFinished();
    return japaneseLexiconForPack(provider);
}

const JapaneseLanguagePack &fullPack()
{
    static const JapaneseLanguagePack pack({}, builtInJapaneseKanjiReadings(), loadLexicon());
    return pack;
}

// The three fixture scripts, repeated under numbered chapter titles until the
// display text holds at least `length` characters.
QString longScript(int length)
{
    QString base;
    for (const QString &name : QDir(QStringLiteral(JAPANESE_FIXTURE_DIR)).entryList({QStringLiteral("*.txt")})) {
        QFile file(QStringLiteral(JAPANESE_FIXTURE_DIR "/") + name);
        if (file.open(QIODevice::ReadOnly))
            base += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    QString text;
    for (int round = 1; text.size() < length && !base.isEmpty(); ++round)
        text += QStringLiteral("第%1章\n").arg(round) + base;
    return text;
}

void BM_CompileJapaneseScript50k(benchmark::State &state)
{
    const JapaneseLanguagePack &pack = fullPack();
    if (!pack.lexicon()) {
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
        return;
    }
    // Preprocessing drops blank lines: cut its display text to 50,000 characters and prepare that.
    TextPreprocessor &preprocessor = textPreprocessorProvider();
    const QString display = preprocessor.preprocessScriptText(longScript(52000)).content.rawText.left(50000);
    const ScriptContent content = preprocessor.preprocessScriptText(display).content;
    int units = 0;
    for (auto _ : state) {
        const CompiledScript script = compileScriptForAlignment(content, pack);
        units = int(script.units.size());
        benchmark::DoNotOptimize(script.units.data());
    }
    state.counters["chars"] = double(content.rawText.size());
    state.counters["units"] = units;
}
BENCHMARK(BM_CompileJapaneseScript50k)->Unit(benchmark::kMillisecond);

void BM_TokenizeJapaneseHypothesis(benchmark::State &state)
{
    const JapaneseLanguagePack &pack = fullPack();
    if (!pack.lexicon()) {
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
        return;
    }
    const QString hypothesis = QStringLiteral(
        "明日は西から低い気圧が近づくため東京を含む関東地方では昼過ぎから雨が降るでしょう降水確率は70パーセント");
    int tokens = 0;
    for (auto _ : state) {
        const QList<AlignmentToken> result = pack.tokenize(hypothesis);
        tokens = int(result.size());
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["tokens"] = tokens;
}
BENCHMARK(BM_TokenizeJapaneseHypothesis)->Unit(benchmark::kMicrosecond);

// The provider reads and decodes on a pool thread; this thread only waits for the future.
void BM_LoadJapaneseLexicon(benchmark::State &state)
{
    int words = 0;
    for (auto _ : state)
        words = int(loadLexicon().value_or(JapaneseLexicon()).words().size());
    if (words == 0)
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
    state.counters["words"] = words;
}
BENCHMARK(BM_LoadJapaneseLexicon)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The first lookup in the alignment worker over the lexicon it was handed: the lexicon crosses
// in its compact form, the reading set with it, so nothing is built.
void BM_FirstLookupBuildsReadingSet(benchmark::State &state)
{
    const std::optional<JapaneseLexicon> lexicon = fullPack().lexicon();
    if (!lexicon) {
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
        return;
    }
    int readings = 0;
    for (auto _ : state) {
        const JapaneseLexicon copy = japaneseLexiconFromWire(japaneseLexiconToWire(*lexicon));
        const JapaneseLanguagePack pack({}, builtInJapaneseKanjiReadings(), copy);
        pack.tokenize(QStringLiteral("とうきょう"));
        readings = int(pack.tokenizer().lexiconReadingSet().size());
    }
    state.counters["readingSet"] = readings;
}
BENCHMARK(BM_FirstLookupBuildsReadingSet)->Unit(benchmark::kMillisecond)->Iterations(5);

// A new pack over the app's dictionary again (the next script load): the reading set is reused.
void BM_NewPackOverLoadedLexicon(benchmark::State &state)
{
    const std::optional<JapaneseLexicon> lexicon = fullPack().lexicon();
    if (!lexicon) {
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
        return;
    }
    fullPack().tokenize(QStringLiteral("とうきょう"));
    for (auto _ : state) {
        const JapaneseLanguagePack pack({}, builtInJapaneseKanjiReadings(), lexicon);
        benchmark::DoNotOptimize(pack.tokenize(QStringLiteral("とうきょう")).size());
    }
}
BENCHMARK(BM_NewPackOverLoadedLexicon)->Unit(benchmark::kMicrosecond);

} // namespace
