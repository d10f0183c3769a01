// Loading the generated lexicons as the app does: the compact form the build writes beside
// each JSON, read and checked on a pool thread; the benchmark waits for the load's future.
// "bytes" is what the loaded tables hold in memory (the JSON forms decoded into maps of
// strings took about 25 MB for English and 136 MB for Japanese).
#include "core/Log.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"

#include <benchmark/benchmark.h>

namespace {

const QString assetBase = QStringLiteral(LEXICON_BUILD_ASSET_BASE_DIR);

AssetReader appReader(const char *assetKey, const char *compactKey)
{
    return compactFormFirst(fileAssetReader(assetBase), QString::fromLatin1(assetKey), QString::fromLatin1(compactKey));
}

void BM_LoadCmuDict(benchmark::State &state)
{
    qsizetype words = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        CmuDictProvider provider(appReader(CmuDictProvider::assetKey, CmuDictProvider::compactAssetKey));
        provider.loadCmuDict().waitForFinished();
        const EnglishLexicon lexicon = englishLexiconFromDict(provider);
        words = lexicon.entries().size();
        bytes = lexicon.entries().bytes().size();
    }
    if (words == 0)
        state.SkipWithError("cmudict.lex missing or empty: build lexicon_assets");
    state.counters["words"] = double(words);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LoadCmuDict)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadJapaneseLexicon(benchmark::State &state)
{
    qsizetype words = 0;
    qsizetype kanji = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        JapaneseDictProvider provider(appReader(JapaneseDictProvider::assetKey, JapaneseDictProvider::compactAssetKey));
        provider.loadJapaneseLexicon().waitForFinished();
        const JapaneseLexicon lexicon = japaneseLexiconFromDict(provider);
        words = lexicon.words().size();
        kanji = lexicon.kanji().size();
        bytes = lexicon.words().bytes().size() + lexicon.kanji().bytes().size() + lexicon.wordReadings().bytes().size();
    }
    if (words == 0)
        state.SkipWithError("japanese_lexicon.lex missing or empty: build lexicon_assets");
    state.counters["words"] = double(words);
    state.counters["kanji"] = double(kanji);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LoadJapaneseLexicon)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
