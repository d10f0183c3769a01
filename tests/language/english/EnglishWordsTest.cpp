/*
 * Checks the English word functions against tables of inputs and expected results. Text is split
 * into folded, expanded words that keep source offsets; a word is pronounced from a lexicon entry
 * or, failing that, from keys built on its spelling. The confusion cost compares such
 * pronunciations and returns a price for a near miss, or no value when the two tokens are
 * unrelated. Its prices come from the pack's configuration, which is why the calls take a pack.
 * The table loops use EXPECT and print the input, so one bad row does not hide the others.
 */
#include "EnglishTestSupport.h"

#include "language/english/EnglishLanguagePack.h"
#include "language/english/EnglishWords.h"

#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8 because the tables hold é, ’ and ß; fromLatin1 would turn each of their bytes
// into a character of its own.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList textsOf(const QList<EnglishWordSpan> &spans)
{
    QStringList texts;
    for (const EnglishWordSpan &span : spans)
        texts.append(span.text);
    return texts;
}

} // namespace

TEST(EnglishWordSplitterTest, ExpandsContractionsAndFoldsLatin1)
{
    const QList<EnglishWordSpan> spans = splitEnglishWords(QStringLiteral("I'm here, don't"));
    ASSERT_EQ(textsOf(spans), QStringList({"i", "am", "here", "do", "not"}));
    // Both words of I'm carry the offsets of the whole match.
    EXPECT_EQ(spans.at(0).startChar, 0);
    EXPECT_EQ(spans.at(0).endChar, 3);
    EXPECT_EQ(spans.at(1).startChar, 0);
    EXPECT_EQ(spans.at(1).endChar, 3);
    EXPECT_EQ(spans.at(3).startChar, 10);

    // A contraction is expanded only with a word in front: 's and n't alone stay whole. The ending
    // 's is not expanded after a name, so John's stays one word while it’s becomes it is. A run of
    // apostrophes counts as a word, a run of hyphens does not.
    const struct {
        const char *text;
        QStringList words;
    } cases[] = {
        {"Café", {"cafe"}},
        {"Œuvre", {"oeuvre"}},
        {"rock’n’roll", {"rock'n'roll"}},
        {"John's", {"john's"}},
        {"let's", {"let", "us"}},
        {"he'd", {"he", "would"}},
        {"it’s", {"it", "is"}},
        {"'s", {"'s"}},
        {"n't", {"n't"}},
        {"can't won't ain't cannot", {"can", "not", "will", "not", "is", "not", "can", "not"}},
        {"gonna wanna", {"going", "to", "want", "to"}},
        {"they're we've you'll", {"they", "are", "we", "have", "you", "will"}},
        {"Straße Þorn", {"strasse", "thorn"}},
        {"'''  ---", {"'''"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textsOf(splitEnglishWords(utf8(c.text))), c.words) << c.text;
}

TEST(EnglishWordSplitterTest, FoldLatin1LeavesAsciiAndUnknownCharactersAlone)
{
    const QString ascii = QStringLiteral("plain text");
    EXPECT_EQ(foldLatin1(ascii), ascii);
    // Folding can lengthen the text: these 10 characters become 14, so an offset in the folded
    // text is not an offset in the source.
    EXPECT_EQ(foldLatin1(utf8("àæçðñøþßœ字")), utf8("aaecdnothssoe字"));
}

TEST(EnglishPronunciationTest, PhoneticKeysFollowSoundAlikeRules)
{
    // Runs of vowels shrink to a single a, so queen gives kwan. Endings are dropped with care:
    // cats loses its s and jumped its ed, but bus keeps the s and gives bas. For box and boxes the
    // same key, bak, is expected.
    const struct {
        const char *word;
        const char *key;
    } cases[] = {
        {"knight", "nat"},    {"phone", "fan"},      {"write", "rat"},    {"which", "wach"}, {"station", "stashan"},
        {"vision", "vazhan"}, {"picture", "pachar"}, {"bridge", "braj"},  {"city", "saty"},  {"fancy", "fansy"},
        {"box", "bak"},       {"boxes", "bak"},      {"jumped", "jamp"},  {"cats", "cat"},   {"bus", "bas"},
        {"tree", "tra"},      {"coffee", "cafa"},    {"letter", "latar"}, {"queen", "kwan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(englishPhoneticKey(QString::fromLatin1(c.word)), QString::fromLatin1(c.key)) << c.word;
    EXPECT_EQ(englishPhoneticKey(QStringLiteral("night")), englishPhoneticKey(QStringLiteral("nite")));
    EXPECT_EQ(englishPhoneticKey(QStringLiteral("photo")), englishPhoneticKey(QStringLiteral("foto")));
}

TEST(EnglishPronunciationTest, SoundexAndSkeleton)
{
    // PFISTER gives P123 because the F keeps its own digit after the P, and ASHCRAFT gives A226
    // because the H between S and C lets both count as 2. Short codes are filled with zeros; text
    // without letters gives an empty code.
    const struct {
        const char *text;
        const char *code;
    } cases[] = {
        {"PFISTER", "P123"}, {"ASHCRAFT", "A226"}, {"ROBERT", "R163"}, {"RUPERT", "R163"},
        {"Tymczak", "T522"}, {"a", "A000"},        {"2024", ""},       {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(soundexCode(QString::fromLatin1(c.text)), QString::fromLatin1(c.code)) << c.text;
    EXPECT_EQ(consonantSkeleton(QStringLiteral("stashan")), QStringLiteral("stshn"));
    // A vowel at the start is kept and double consonants are not merged.
    EXPECT_EQ(consonantSkeleton(QStringLiteral("apple")), QStringLiteral("appl"));
    EXPECT_EQ(consonantSkeleton(QString()), QString());
}

TEST(EnglishPronunciationTest, LexiconFirstThenSpellingKeys)
{
    const EnglishPronouncer none;
    // The parts are the phonetic key, then the Soundex code and the skeleton, both taken from that
    // key and not from the spelling: n300 belongs to nat, while knight itself would start with k.
    EXPECT_EQ(pronounceEnglishWord(none, QStringLiteral("knight")), QStringLiteral("nat|n300|nt"));
    EXPECT_EQ(pronounceEnglishWord(none, QStringLiteral("Station")), QStringLiteral("stashan|s325|stshn"));
    // Digits pass through the key and the skeleton but have no Soundex code, which leaves the
    // middle part empty.
    EXPECT_EQ(pronounceEnglishWord(none, QStringLiteral("2024")), QStringLiteral("2024||2024"));
    EXPECT_EQ(pronounceEnglishWord(none, QString()), QString());
    EXPECT_EQ(pronounceEnglishWord(none, QStringLiteral("''")), QString());

    const EnglishPronouncer lexicon(
        {{QStringLiteral("johns"), QStringLiteral("JH AA1 N Z")}, {QStringLiteral("empty"), QString()}},
        QStringLiteral("v"));
    // A possessive is looked up without its apostrophe; an empty entry falls back.
    EXPECT_EQ(pronounceEnglishWord(lexicon, QStringLiteral("john's")), QStringLiteral("JH AA1 N Z"));
    // The bar joins the spelling keys and does not occur in lexicon phones, so finding it shows
    // that the fallback answered.
    EXPECT_TRUE(pronounceEnglishWord(lexicon, QStringLiteral("empty")).contains(QLatin1Char('|')));

    // The lone apostrophe has an empty pronunciation and gives no token. The index is a character
    // offset: knight's starts at 2, after the apostrophe and the space.
    const QList<TokenizedWord> words = pronounceEnglishWords(none, QStringLiteral("' knight's 'n"));
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words.at(0).surface, QStringLiteral("knight's"));
    EXPECT_EQ(words.at(0).index, 2);
    EXPECT_EQ(words.at(1).surface, QStringLiteral("'n"));
}

TEST(EnglishConfusionCostTest, PricesNearSoundsStressAndSpelling)
{
    const EnglishLanguagePack pack;
    const auto phonetic = [](const char *value, std::optional<QString> source = std::nullopt) {
        return ReadingToken{QString::fromLatin1(value), AlignmentTokenKind::phonetic, source};
    };
    const auto heard = [](const char *key, AlignmentTokenKind kind = AlignmentTokenKind::phonetic,
                          std::optional<QString> surface = std::nullopt) {
        return AlignmentToken{QString::fromLatin1(key), kind, surface};
    };
    // One confusable phone costs 0.2, any other single edit 0.3, a difference in stress alone
    // 0.08. Two edits are priced at 0.4 for the five phones of S T R IY1 T, but not for three. The
    // phone test answers before the spelling test, so cat and cut cost 0.3 with phones and 0.25 as
    // text keys.
    const struct {
        ReadingToken reading;
        AlignmentToken token;
        std::optional<double> cost;
    } cases[] = {
        {phonetic("B AE1 T"), heard("P AE1 T"), 0.2},
        {phonetic("K AE1 T"), heard("K AE1 P"), 0.3},
        {phonetic("R EH1 K ER0 D"), heard("R EH0 K ER1 D"), 0.08},
        {phonetic("K AE1 T"), heard("K AE1 T S"), 0.3},
        {phonetic("S T R IY1 T"), heard("S T R AY1 K"), 0.4},
        {phonetic(" K AE1 T "), heard("K AE1 T"), 0.0},
        // Three phones two edits apart go on to the spelling test, which finds nothing.
        {phonetic("K AE1 T"), heard("D AO1 G"), std::nullopt},
        // Letter names are lower case and never equal lexicon phones; only the
        // spelling test (one edit on the raw values) relates them.
        {phonetic("b iy"), heard("B IY1"), 0.25},
        {ReadingToken{"kalar|k460|klr", AlignmentTokenKind::text, QStringLiteral("colour")},
         heard("kalar|k460|klr", AlignmentTokenKind::text, QStringLiteral("color")), 0.0},
        {ReadingToken{"kalar|k460|klr", AlignmentTokenKind::text, QStringLiteral("colour")},
         heard("kalar2|k460|klr", AlignmentTokenKind::text, QStringLiteral("color")), 0.25},
        {phonetic("K AE1 T", QStringLiteral("cat")),
         heard("K AH1 T", AlignmentTokenKind::phonetic, QStringLiteral("cut")), 0.3},
        {ReadingToken{"cat|c300|ct", AlignmentTokenKind::text, std::nullopt},
         heard("cut|c300|ct", AlignmentTokenKind::text, std::nullopt), 0.25},
        {ReadingToken{"at|a300|at", AlignmentTokenKind::text, QStringLiteral("at")},
         heard("it|i300|it", AlignmentTokenKind::text, QStringLiteral("it")), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto cost = englishConfusionCost(pack, c.reading, c.token);
        EXPECT_EQ(cost.has_value(), c.cost.has_value())
            << c.reading.value.toStdString() << " / " << c.token.key.toStdString();
        // A failed EXPECT above does not stop the loop, so both values must be present before they
        // are read.
        if (cost && c.cost) {
            EXPECT_DOUBLE_EQ(*cost, *c.cost) << c.reading.value.toStdString() << " / " << c.token.key.toStdString();
        }
    }

    // Long pronunciations are priced the same way.
    QString longA;
    for (int i = 0; i < 40; ++i)
        longA += QStringLiteral("K AE1 T ");
    QString longB = longA;
    // Each group is 8 characters long, so this turns the K of the last group into G, one
    // confusable phone out of 120.
    longB.replace(longB.size() - 8, 1, QLatin1Char('G'));
    EXPECT_DOUBLE_EQ(*englishConfusionCost(pack, ReadingToken{longA, AlignmentTokenKind::phonetic, {}},
                                           AlignmentToken{longB, AlignmentTokenKind::phonetic, {}}),
                     0.2);

    AlignmentCostConfig config;
    config.nearSoundCost = 0.15;
    const EnglishLanguagePack tuned(config);
    EXPECT_DOUBLE_EQ(*englishConfusionCost(tuned, phonetic("B AE1 T"), heard("P AE1 T")), 0.15);
    // Through the pack's substitution cost, a spelling miss is priced the same way.
    EXPECT_DOUBLE_EQ(
        pack.substitutionCost(ReadingToken{"kalar|k460|klr", AlignmentTokenKind::text, QStringLiteral("colour")},
                              heard("kalr|k460|klr", AlignmentTokenKind::text, QStringLiteral("color"))),
        0.25);
}

TEST(EnglishConfusionCostTest, PhoneHelpers)
{
    EXPECT_TRUE(isConfusablePhonePair(QStringLiteral("DH"), QStringLiteral("TH")));
    EXPECT_TRUE(isConfusablePhonePair(QStringLiteral("AA"), QStringLiteral("AH")));
    // Equal phones are not a confusable pair, so a caller has to test for equality separately.
    EXPECT_FALSE(isConfusablePhonePair(QStringLiteral("B"), QStringLiteral("B")));
    EXPECT_FALSE(isConfusablePhonePair(QStringLiteral("B"), QStringLiteral("T")));
    EXPECT_FALSE(isConfusablePhonePair(QStringLiteral("b"), QStringLiteral("p")));
    EXPECT_EQ(stripStressDigits(QStringLiteral("AE1")), QStringLiteral("AE"));
    // The distance counts whole phones, not letters: AE is one step, and exchanging the outer
    // phones of S IH T takes two.
    EXPECT_EQ(editDistance({"K", "AE", "T"}, {"K", "AE", "T", "S"}), 1);
    EXPECT_EQ(editDistance({}, {"A", "B"}), 2);
    EXPECT_EQ(editDistance({"S", "IH", "T"}, {"T", "IH", "S"}), 2);
}
