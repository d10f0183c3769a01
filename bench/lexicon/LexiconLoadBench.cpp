// Loading the generated lexicons: the read and decode run on a pool thread,
// as in the app; the benchmark waits for the load's future.
#include "core/Log.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"

#include <benchmark/benchmark.h>

namespace {

const QString assetBase = QStringLiteral(LEXICON_BUILD_ASSET_BASE_DIR);

void BM_LoadCmuDict(benchmark::State &state)
{
    int words = 0;
    for (auto _ : state) {
        CmuDictProvider provider(fileAssetReader(assetBase));
        provider.loadCmuDict().waitForFinished();
        words = englishLexiconFromDict(provider).entries().size();
    }
    if (words == 0)
        state.SkipWithError("cmudict.json missing or empty: build lexicon_assets");
    state.counters["words"] = words;
}
BENCHMARK(BM_LoadCmuDict)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadJapaneseLexicon(benchmark::State &state)
{
    int words = 0;
    int kanji = 0;
    for (auto _ : state) {
        JapaneseDictProvider provider(fileAssetReader(assetBase));
        provider.loadJapaneseLexicon().waitForFinished();
        const JapaneseLexicon lexicon = japaneseLexiconFromDict(provider);
        words = lexicon.words().size();
        kanji = lexicon.kanji().size();
    }
    if (words == 0)
        state.SkipWithError("japanese_lexicon.json missing or empty: build lexicon_assets");
    state.counters["words"] = words;
    state.counters["kanji"] = kanji;
}
BENCHMARK(BM_LoadJapaneseLexicon)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
