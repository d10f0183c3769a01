/*
 * Checks how the Japanese pack turns script text into units with readings, and which scripts it
 * accepts. Without a lexicon the units follow the script's words, and kanji are first rewritten to
 * kana by the readings map. With a lexicon, words that touch are joined into runs and cut again by
 * lexicon entries. The tests render units as text, with the start offset after @, a bar between
 * alternatives and a space between tokens.
 */
#include "support/language/JapaneseTestSupport.h"

#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"

#include <gtest/gtest.h>

namespace {

ScriptContent preprocessed(const QString &text)
{
    return textPreprocessorProvider().preprocessScriptText(text).content;
}

// One word per call, at offset 0, as the preprocessor would hand it over.
ScriptContent oneWord(const QString &text)
{
    // The end is counted in UTF-16 units, as offsets in a QString are, so a character such as 𠀋
    // counts as two.
    return ScriptContent{text, {ScriptWord{text, 0, int(text.size()), 0, 0}}, {int(text.size())}};
}

} // namespace

TEST(JapaneseReadingsTest, ScriptWordReadings)
{
    const JapaneseLanguagePack plain({}, builtInReadings());
    const JapaneseLanguagePack withLexicon({}, builtInReadings(), smallLexicon());
    // The rows hold references to the packs above, which must therefore live as long as the table.
    const struct {
        const JapaneseLanguagePack &pack;
        const char *word;
        const char *readings;
    } cases[] = {
        {plain, "は", "は|わ"},
        {plain, " へ ", "へ|え"},
        {plain, "を", "を|お"},
        {plain, "2024", "NUM_2 NUM_0 NUM_2 NUM_4|に ぜろ に よん"},
        {plain, "日本語", "に ほ ん ご"},
        {plain, "明日の東京", "あ し た の と う き ょ う"},
        {plain, "カレー", "か れ ー"},
        {plain, "一", "NUM_1|一"},
        {plain, "", ""},
        // Lexicon entries of two readings or more give up to four one-token alternatives.
        {withLexicon, "一", "NUM_1|いち|いつ|ひと|かず"},
        {withLexicon, "日本", "にっぽん|にほん"},
        {withLexicon, "語", "ご|かたる"},
        // One reading: the tokeniser finds the same word.
        {withLexicon, "東京", "とうきょう"},
        {withLexicon, "日本語", "にっぽん ご"},
    };
    // In the table, 日本語 depends on the pack: the readings map gives one token per kana, while the
    // lexicon cuts it into 日本 and 語 and takes the first reading of each, にっぽん and ご. For 一 the
    // number key comes on top of the four lexicon readings.
    for (const auto &c : cases)
        EXPECT_EQ(render(japaneseReadingsFor(c.pack, u(c.word))), u(c.readings)) << c.word;

    // Particles are text tokens, digits number and kana tokens, all carrying the written word.
    const QList<Reading> particle = japaneseReadingsFor(plain, u("は"));
    EXPECT_EQ(particle.at(1).at(0).kind, AlignmentTokenKind::text);
    EXPECT_EQ(particle.at(1).at(0).sourceText, u("は"));
    const QList<Reading> digits = japaneseReadingsFor(plain, u("42"));
    EXPECT_EQ(digits.at(0).at(1).kind, AlignmentTokenKind::number);
    EXPECT_EQ(digits.at(1).at(1).kind, AlignmentTokenKind::phonetic);
    EXPECT_EQ(digits.at(1).at(1).sourceText, u("42"));
    const Reading kana = japaneseTokenizerReading(plain, u("カレー"));
    EXPECT_EQ(kana.at(0).kind, AlignmentTokenKind::phonetic);
    // Here the source is the single written character behind the token, not the whole word as in
    // the readings above.
    EXPECT_EQ(kana.at(0).sourceText, u("カ"));
}

TEST(JapaneseReadingsTest, KanjiReadingsRewriteLongestKeyFirst)
{
    const JapaneseLanguagePack pack({}, builtInReadings());
    // If 日本 were replaced first, 日本語 would become にほん語 and its last kanji would stay unread.
    EXPECT_EQ(pack.applyKanjiReadings(u("日本語と日本と皆さん")), u("にほんごとにほんとみなさん"));
    // 𠀋 takes two UTF-16 units and has no reading, so the rewrite must pass over it without
    // splitting the pair.
    EXPECT_EQ(pack.applyKanjiReadings(u("𠀋日本")), u("𠀋にほん"));
    EXPECT_EQ(JapaneseLanguagePack().applyKanjiReadings(u("日本語")), u("日本語"));
    // An empty key in a decoded map must not stall the rewrite.
    JapaneseKanjiReadings withEmpty = builtInReadings();
    withEmpty.insert(QString(), u("x"));
    EXPECT_EQ(JapaneseLanguagePack({}, withEmpty).applyKanjiReadings(u("今日")), u("きょう"));
}

TEST(JapaneseReadingsTest, CompileWithoutLexiconUsesScriptWords)
{
    const JapaneseLanguagePack pack({}, builtInReadings());
    const QList<ScriptUnit> units = pack.compileUnits(oneWord(u("日本語")));
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(render(units.at(0).alternatives), u("に ほ ん ご"));
    // Offsets refer to the script, so the end is 3 for the three kanji although the reading has
    // four kana.
    EXPECT_EQ(units.at(0).end, 3);

    // Seventeen kana: the word is split in halves by code point.
    const QString long17 = u("あいうえおかきくけこさしすせそたち");
    // Half of 17 rounds down to 8, so the first unit has eight kana and the second has nine,
    // starting at offset 8.
    EXPECT_EQ(render(pack.compileUnits(oneWord(long17))),
              QStringList({u("あいうえおかきく@0:あ い う え お か き く"),
                           u("けこさしすせそたち@8:け こ さ し す せ そ た ち")}));

    // One character whose only reading is too long stops the compile.
    JapaneseKanjiReadings longReading;
    // The 17 kana are too many for one unit, and a single character cannot be halved, so the
    // compile has to report an error.
    longReading.insert(u("字"), long17);
    const JapaneseLanguagePack tooLong({}, longReading);
    EXPECT_EQ(argumentErrorOf([&] { tooLong.compileUnits(oneWord(u("字"))); }),
              u("A single code point has an unsupported reading."));
}

TEST(JapaneseReadingsTest, CompileWithLexiconCutsLexiconWords)
{
    const JapaneseLanguagePack pack({}, builtInReadings(), smallLexicon());
    // Words that touch form one run, so 東京タワー matches across the segmenter's cut.
    const QString text = u("東京タワーは、一 2024 です");
    // The offsets leave gaps at 6, 8 and 13, where the comma and the spaces stand; these gaps end
    // the runs. は touches タワー and so belongs to the first run.
    ScriptContent content{text,
                          {ScriptWord{u("東京"), 0, 2, 0, 0}, ScriptWord{u("タワー"), 2, 5, 0, 1},
                           ScriptWord{u("は"), 5, 6, 0, 2}, ScriptWord{u("一"), 7, 8, 0, 3},
                           ScriptWord{u("2024"), 9, 13, 0, 4}, ScriptWord{u("です"), 14, 16, 0, 5}},
                          {16}};
    const QList<ScriptUnit> units = pack.compileUnits(content);
    // です is not matched as a lexicon word here, so it falls apart into one unit per character.
    EXPECT_EQ(render(units),
              QStringList({u("東京タワー@0:とうきょうたわー"), u("は@5:は|わ"), u("一@7:NUM_1|いち|いつ|ひと|かず"),
                           u("2024@9:NUM_2 NUM_0 NUM_2 NUM_4|に ぜろ に よん"), u("で@14:で"), u("す@15:す")}));
    EXPECT_DOUBLE_EQ(units.at(1).weight, 0.35); // a particle
    EXPECT_DOUBLE_EQ(units.at(3).weight, 1.0);

    // A digit run too long for one unit is halved until it fits.
    const QList<ScriptUnit> digits = pack.compileUnits(oneWord(u("12345678901234567890")));
    // Twenty digits give two units of ten, and the second one starts at offset 10.
    EXPECT_EQ(digits.size(), 2);
    EXPECT_EQ(digits.at(1).source, u("1234567890"));
    EXPECT_EQ(digits.at(1).start, 10);

    // Without words the whole text is one run; punctuation alone gives nothing.
    EXPECT_EQ(render(pack.compileUnits(ScriptContent{u("日本"), {}, {}})), QStringList({u("日本@0:にっぽん|にほん")}));
    EXPECT_TRUE(pack.compileUnits(ScriptContent{u("。、！"), {}, {}}).isEmpty());

    // The empty lexicon matches nothing: one unit per character, kanji read as themselves.
    const JapaneseLanguagePack empty({}, builtInReadings(), JapaneseLexicon::none());
    EXPECT_EQ(render(empty.compileUnits(oneWord(u("日本語")))),
              QStringList({u("日@0:日"), u("本@1:本"), u("語@2:語")}));
    // An empty lexicon is not the same as no lexicon: the entry 日本語 in the readings map, which is
    // enough for a pack without a lexicon, does not count here.
    EXPECT_FALSE(empty.supportsScript(u("日本語")));
}

TEST(JapaneseReadingsTest, WholeScriptThroughTheCompiler)
{
    const JapaneseLanguagePack pack({}, builtInReadings(), smallLexicon());
    const ScriptContent content = preprocessed(u("皆さん、今日は東京タワーへ行きます。\n[拍手]\n2024年です。"));
    const CompiledScript compiled = compileScriptForAlignment(content, pack);
    QStringList sources;
    for (const ScriptUnit &unit : compiled.units)
        sources.append(unit.source);
    EXPECT_TRUE(sources.contains(u("東京タワー"))) << sources.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sources.contains(u("2024")));
    // The bracketed stage direction is left out of the units.
    EXPECT_FALSE(sources.contains(u("拍")));
    // The index finds units by their reading; in this script きょう is how 今日 is read.
    EXPECT_NE(compiled.readingIndex->unitsFor(u("きょう")), nullptr);
}

TEST(JapaneseReadingsTest, SupportChecks)
{
    const JapaneseLanguagePack plain({}, builtInReadings());
    const JapaneseLanguagePack withLexicon({}, builtInReadings(), smallLexicon());
    const JapaneseLanguagePack emptyLexicon({}, builtInReadings(), JapaneseLexicon::none());
    // Without a lexicon, kanji left over after the rewrite make the script unsupported: 日本人 still
    // contains 人. With one, knowing the word is not enough, and each kanji must be known by
    // itself. Kana, Latin letters, digits and empty text are accepted by the plain pack.
    const struct {
        const JapaneseLanguagePack &pack;
        const char *text;
        bool supported;
    } cases[] = {
        {plain, "", true},
        {plain, "こんにちは、カタカナとabc 123", true},
        {plain, "日本語の音声です", true},
        {plain, "日本語の猫", false},
        {plain, "日本人", false},
        {plain, "𠀋", false},
        {withLexicon, "東京の日本語", true},
        {withLexicon, "猫", false},
        {withLexicon, "今日", false}, // 今 is no kanji key and no single-character word
        {emptyLexicon, "ひらがな", true},
        {emptyLexicon, "日本語", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.pack.supportsScript(u(c.text)), c.supported) << c.text;

    JapaneseKanjiReadings singleKanji;
    singleKanji.insert(u("猫"), u("ねこ"));
    // A readings entry for a single kanji does count beside a lexicon, unlike the longer key 日本語
    // above.
    EXPECT_TRUE(JapaneseLanguagePack({}, singleKanji, JapaneseLexicon::none()).supportsScript(u("猫")));

    const QList<ScriptUnit> units{ScriptUnit{0, u("東京"), 0, 2, {}, 1.0}, ScriptUnit{1, u("猫"), 2, 3, {}, 1.0}};
    // The answer depends on the source text, as both units have no alternatives, and one
    // unreadable unit is enough to refuse the list.
    EXPECT_FALSE(withLexicon.supportsUnits(units));
    EXPECT_TRUE(withLexicon.supportsUnits(units.mid(0, 1)));
    EXPECT_TRUE(withLexicon.supportsUnits({}));
}

TEST(JapaneseReadingsTest, PackAnswers)
{
    const JapaneseLanguagePack plain;
    EXPECT_EQ(plain.wireKind(), u("ja"));
    EXPECT_FALSE(plain.mergesWords());
    EXPECT_EQ(plain.maxReadingAlternatives(), 4);
    // Three cases have to stay distinct: a pack without a lexicon reports a fixed version, a pack
    // with one reports that lexicon's version, and the empty lexicon reports none.
    EXPECT_EQ(plain.lexiconVersion(), u("unidic-lite-ja-1.0+kanjidic2-2026-10"));
    EXPECT_EQ(JapaneseLanguagePack({}, {}, smallLexicon()).lexiconVersion(), u("test-ja"));
    EXPECT_EQ(JapaneseLanguagePack({}, {}, JapaneseLexicon::none()).lexiconVersion(), u("none"));
    EXPECT_TRUE(plain.isStopword(u("は")));
    EXPECT_FALSE(plain.isStopword(u("東京")));
    // Compares addresses: packs without a lexicon use one shared tokeniser instead of building
    // their own.
    EXPECT_EQ(&japaneseTokenizerFor(plain), &JapaneseTokenizer::withoutLexicon());
}

TEST(JapaneseReadingsTest, ScriptWithoutReadableWords)
{
    const JapaneseLanguagePack pack({}, builtInReadings(), smallLexicon());
    // Bracketed text in either width and plain blanks leave no words to read; the compile must
    // still return instead of throwing.
    for (const char *text : {"[拍手]", "（東京）", "  "}) {
        const ScriptContent content = preprocessed(u(text));
        EXPECT_NO_THROW(compileScriptForAlignment(content, pack)) << text;
    }
}
