// The English pack with the full pronunciation dictionary: compiling a long
// script cold, tokenising a recognised sentence, and pricing a DP window.
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "support/PriceWindow.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Times three jobs of the English pack on generated or fixed text. Each benchmark first calls
// skipWithoutLexicon(), which loads the dictionary on first use and ends the run if it is absent
// or empty. Script text is drawn from a word list, preprocessed into content and compiled into
// units, and the pricing benchmark sets a window of those units against the tokens of a heard
// sentence. The compile benchmark makes a new pack for each pass, while the other two reuse one
// pack throughout.
const std::optional<EnglishLexicon> &fullLexicon()
{
    static const std::optional<EnglishLexicon> lexicon = [] {
        CmuDictProvider provider(fileAssetReader(QStringLiteral(ENGLISH_BUILD_ASSET_BASE_DIR)));
        // Blocks until the load has ended, so the provider is ready when the lexicon is built from
        // it. The static runs this once per process, before any timed loop.
        provider.loadCmuDict().waitForFinished();
        return englishLexiconForPack(provider);
    }();
    return lexicon;
}

// Returns true when the caller must return without entering its loop; the error is then already
// set on the state.
bool skipWithoutLexicon(benchmark::State &state)
{
    // The optional is tested first, since entries() may be reached only through a lexicon that
    // exists.
    if (fullLexicon() && !fullLexicon()->entries().isEmpty())
        return false;
    state.SkipWithError("the generated dictionary is not in the build tree");
    return true;
}

// Presenter prose with the numbers, amounts, abbreviations and names the rules read.
QString englishScript(int words)
{
    static const QStringList vocabulary =
        QStringLiteral(
            "good evening everyone and thank you for coming tonight we will talk about how our small team built "
            "a product that people actually use every day in 2024 we grew from 12 customers to 1,500 and revenue "
            "reached $2.5 million which is a 37.5% increase Dr. Smith from example.com joined us on March 5 at 9:30 "
            "to lead the research on speech recognition and voice following the 3/4 of our users who read scripts "
            "live said the teleprompter felt natural I'm gonna show you version2 of saveAsPdf the HTML export and "
            "the U.S.A. rollout plan see Fig. 3 and chapter XIV for details it weighs 5kg and costs about $1,000 "
            "twenty-five partners the 21st century needs tools that listen we can't wait to hear what you think")
            .split(QLatin1Char(' '));
    // The fixed seed gives the same text for the same word count on every call, which keeps runs
    // comparable. Words are drawn one by one, so neighbours in the list, such as "$2.5" and
    // "million", seldom stay together.
    std::mt19937 rng(5);
    QString text;
    for (int i = 0; i < words; ++i) {
        text += vocabulary.at(int(rng() % vocabulary.size()));
        // Every 19th word ends a line: the first breaks come after i = 18 and i = 37.
        text += (i % 19 == 18) ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

ScriptContent englishContent(int words)
{
    // The preprocessor is built on a segmenter even for English text. It is static, so one object
    // serves all calls, including those the benchmark library makes while it settles the iteration
    // count.
    static ChineseWordSegmenter segmenter;
    segmenter.initChineseWordSegmenter();
    const TextPreprocessor preprocessor(segmenter);
    return preprocessor.preprocessScriptText(englishScript(words)).content;
}

// A pack type of its own per run, so every compile misses the reading-index cache.
class ColdEnglishPack : public EnglishLanguagePack
{
public:
    ColdEnglishPack(int serial, std::optional<EnglishLexicon> lexicon)
        : EnglishLanguagePack({}, std::move(lexicon)), m_serial(serial)
    {
    }
    QString typeName() const override { return QStringLiteral("ColdEnglishPack%1").arg(m_serial); }

private:
    int m_serial;
};

void BM_CompileEnglish20kWordsCold(benchmark::State &state)
{
    if (skipWithoutLexicon(state))
        return;
    const ScriptContent content = englishContent(20000);
    int serial = 0;
    for (auto _ : state) {
        // Making the pack, with its own copy of the optional lexicon, falls inside the timed part
        // along with the compile.
        const ColdEnglishPack pack(serial++, fullLexicon());
        benchmark::DoNotOptimize(compileScriptForAlignment(content, pack));
    }
    // Reports the words the preprocessor found, not the 20,000 that were asked for.
    state.counters["words"] = double(content.words.size());
}
BENCHMARK(BM_CompileEnglish20kWordsCold)->Unit(benchmark::kMillisecond);

void BM_TokenizeEnglishHypothesis30Words(benchmark::State &state)
{
    if (skipWithoutLexicon(state))
        return;
    const EnglishLanguagePack pack({}, fullLexicon());
    // Mixes written and spoken numbers, such as "twelve", "1,500", "$2.5 million" and "twenty 5",
    // so the number handling is part of what is timed.
    const QString hypothesis =
        QStringLiteral("good evening everyone I'm gonna show you how we grew from twelve customers to 1,500 and "
                       "reached $2.5 million on March fifth at nine thirty with twenty 5 partners");
    // This call comes before the loop, so work the pack may do only on its first call is not
    // timed.
    state.counters["tokens"] = double(pack.tokenize(hypothesis).size());
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.tokenize(hypothesis));
}
BENCHMARK(BM_TokenizeEnglishHypothesis30Words)->Unit(benchmark::kMicrosecond);

// Every substitution, skip and insertion price a DP over a 160-unit window asks for.
void BM_PriceEnglish160UnitWindow(benchmark::State &state)
{
    if (skipWithoutLexicon(state))
        return;
    const EnglishLanguagePack pack({}, fullLexicon());
    const CompiledScript script = compileScriptForAlignment(englishContent(400), pack);
    // mid() returns fewer units without an error if the script is shorter than 160, so the 400
    // words above must compile to at least that many for the window to be full.
    const QList<ScriptUnit> window = script.units.mid(0, 160);
    const QList<AlignmentToken> heard = pack.tokenize(
        QStringLiteral("good evening everyone thank you for coming tonight we will talk about how our small team "
                       "built a product that people use every day in 2024"));
    for (auto _ : state)
        benchmark::DoNotOptimize(priceWindow(pack, window, heard));
}
BENCHMARK(BM_PriceEnglish160UnitWindow)->Unit(benchmark::kMillisecond);

} // namespace
