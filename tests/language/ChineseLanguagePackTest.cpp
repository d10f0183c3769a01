/*
 * Checks the Chinese language pack from its pinyin table up to the finished pack. Text is
 * tokenized into pinyin syllables, digits and symbols, and written words are expanded into the
 * alternative ways they may be spoken. The confusion and substitution costs then compare the two
 * sides, so both must use the same spellings, such as NUM_5 or SYM_CUR_¥. The last tests cover the
 * failure path of compileUnits and the answers the pack gives through the shared interface.
 */
#include "language/ChineseLanguagePack.h"
#include "language/LanguageArgumentError.h"
#include "language/PinyinTable.h"

#include <gtest/gtest.h>

namespace {

// Reduces tokens to their keys so that a whole tokenization can be compared in one step; kinds and
// surfaces are checked separately.
QStringList keys(const QList<AlignmentToken> &tokens)
{
    QStringList result;
    for (const AlignmentToken &token : tokens)
        result << token.key;
    return result;
}

// Joins the token values with spaces, giving each reading a compact form such as "ba dian".
QString values(const Reading &reading)
{
    QStringList result;
    for (const ReadingToken &token : reading)
        result << token.value;
    return result.join(' ');
}

// Goes through the default pack and keeps the order of the readings, so the tables below fix their
// order as well as their content.
QStringList alternatives(const QString &word)
{
    QStringList result;
    for (const Reading &reading : ChineseLanguagePack::defaultPack().readingsFor(word))
        result << values(reading);
    return result;
}

ReadingToken readingToken(const QString &value, AlignmentTokenKind kind = AlignmentTokenKind::phonetic)
{
    return ReadingToken{value, kind, std::nullopt};
}

AlignmentToken alignmentToken(const QString &key, AlignmentTokenKind kind = AlignmentTokenKind::phonetic)
{
    return AlignmentToken{key, kind, std::nullopt};
}

} // namespace

TEST(PinyinTableTest, GeneratedFromUnihan)
{
    EXPECT_STREQ(pinyinSyllableFor(u'中'), "zhong");
    EXPECT_STREQ(pinyinSyllableFor(u'了'), "le");
    // The vowel ü is written as v, so 女 is "nv". Spoken and written sides must share this spelling
    // to match.
    EXPECT_STREQ(pinyinSyllableFor(u'女'), "nv");
    EXPECT_STREQ(pinyinSyllableFor(u'两'), "liang");
    EXPECT_STREQ(pinyinSyllableFor(u'〇'), "ling");
    // A character without a reading gives an empty string rather than a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(pinyinSyllableFor(u'a'), "");
    EXPECT_STREQ(pinyinSyllableFor(0x9FFF), "");
    EXPECT_TRUE(QString::fromLatin1(pinyinTableVersion()).startsWith("unihan-"));
}

TEST(TokenizeChineseTest, Table)
{
    // Currency and percent signs count only when they touch the number, so "$ 5" and "5 %" keep
    // just the digit and a lone "$" gives nothing. Numbers are split into single digits, and a
    // comma between digits is dropped whether or not the grouping is regular.
    const QList<std::pair<QString, QStringList>> cases{
        {"$5", {"SYM_CUR_$", "NUM_5"}},
        {QStringLiteral("￥5"), {QStringLiteral("SYM_CUR_¥"), "NUM_5"}},
        {"$", {}},
        {"$ 5", {"NUM_5"}},
        {"1,000", {"NUM_1", "NUM_0", "NUM_0", "NUM_0"}},
        {"12,34", {"NUM_1", "NUM_2", "NUM_3", "NUM_4"}},
        {"3.14%", {"NUM_3", "SYM_POINT", "NUM_1", "NUM_4", "SYM_PERCENT"}},
        {"12:30", {"NUM_1", "NUM_2", "SYM_COLON", "NUM_3", "NUM_0"}},
        {"5 %", {"NUM_5"}},
        {"abc123", {"abc", "NUM_1", "NUM_2", "NUM_3"}},
        {"don't", {"don't"}},
        {"'", {"'"}},
        {QStringLiteral("Hello世界"), {"hello", "shi", "jie"}},
        {QStringLiteral("１２かなㄅ") + QChar(0xD840) + QChar(0xDC00), {}},
        {QStringLiteral("\u212A"), {"k"}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(keys(tokenizeChinese(text)), expected) << text.toStdString();

    const QList<AlignmentToken> money = tokenizeChinese(QStringLiteral("￥5"));
    // The key is normalised to the half-width sign while the surface keeps the character as
    // written.
    EXPECT_EQ(money[0].surface, QStringLiteral("￥"));
    EXPECT_EQ(money[0].kind, AlignmentTokenKind::number);
    const QList<AlignmentToken> grouped = tokenizeChinese("1,000");
    // A digit split from a grouped number carries the whole number as its surface, not just its
    // own character.
    EXPECT_EQ(grouped[3].surface, "1,000");
    const QList<AlignmentToken> mixed = tokenizeChinese(QStringLiteral("Hello世界"));
    EXPECT_EQ(mixed[0].kind, AlignmentTokenKind::text);
    EXPECT_EQ(mixed[0].surface, "Hello");
    EXPECT_EQ(mixed[1].kind, AlignmentTokenKind::phonetic);
    EXPECT_EQ(mixed[1].surface, QStringLiteral("世"));
}

TEST(ChineseReadingsTest, SpecialReadings)
{
    // The written form usually comes first, then the spoken ones. 12:30 can end in "san shi fen",
    // "ban" for half past, or "san shi" alone. 8:00 drops the minutes, and 8:05 needs "ling"
    // before the 5. 2024 is read digit by digit and as a cardinal, while 1,000 is read only as a
    // cardinal and 007 only digit by digit.
    const QList<std::pair<QString, QStringList>> cases{
        {"12:30",
         {"NUM_1 NUM_2 SYM_COLON NUM_3 NUM_0", "shi er dian san shi fen", "shi er dian ban", "shi er dian san shi"}},
        {"8:00", {"NUM_8 SYM_COLON NUM_0 NUM_0", "ba dian"}},
        {"8:05", {"NUM_8 SYM_COLON NUM_0 NUM_5", "ba dian ling wu fen", "ba dian ling wu"}},
        {"2024", {"NUM_2 NUM_0 NUM_2 NUM_4", "er ling er si", "er qian ling er shi si"}},
        {"1,000", {"NUM_1 NUM_0 NUM_0 NUM_0", "yi qian"}},
        {"007", {"NUM_0 NUM_0 NUM_7", "ling ling qi"}},
        {"50%", {"NUM_5 NUM_0 SYM_PERCENT", "bai fen zhi wu shi"}},
        {QStringLiteral("¥100"),
         {QStringLiteral("SYM_CUR_¥ NUM_1 NUM_0 NUM_0"), "yi bai yuan", "yi bai kuai", "NUM_1 NUM_0 NUM_0 yuan"}},
        {"5kg", {"NUM_5 kg", "wu qian ke", "wu gong jin"}},
        {"5ab", {"NUM_5 ab", "wu ab"}},
        {"3D", {"NUM_3 d", "san d"}},
        {"3.5", {"NUM_3 SYM_POINT NUM_5", "san dian wu"}},
        {QStringLiteral("两百"), {"er bai", "NUM_2 NUM_0 NUM_0"}},
        {QStringLiteral("二〇二四"), {"er ling er si", "NUM_2 NUM_0 NUM_2 NUM_4"}},
        {"NASA", {"nasa", "n a s a"}},
        {"U.S.A.", {"usa", "u s a"}},
        {QStringLiteral("你好"), {"ni hao"}},
        {"A3B", {"a NUM_3 b"}},
    };
    for (const auto &[word, expected] : cases)
        EXPECT_EQ(alternatives(word), expected) << word.toStdString();

    const QList<Reading> liang = chineseReadingsFor(QStringLiteral("两百"));
    // The leading 2 is kept as a number token "er", although 两 is pronounced "liang". The number
    // kind is what later lets it match a spoken "liang" at no cost.
    EXPECT_EQ(liang[0][0].kind, AlignmentTokenKind::number);
    EXPECT_EQ(liang[0][1].kind, AlignmentTokenKind::phonetic);
    const Reading plain = chineseReadingsFor(QStringLiteral("你好")).first();
    // Source text is left unset for plain Chinese words and pure digits, but Latin letters in a
    // mixed word keep theirs with the original case, so "A" survives beside the value "a".
    EXPECT_FALSE(plain[0].sourceText.has_value());
    const Reading mixed = chineseReadingsFor("A3B").first();
    EXPECT_EQ(mixed[0].kind, AlignmentTokenKind::text);
    EXPECT_EQ(mixed[0].sourceText, "A");
    const Reading digits = chinesePrimaryReading("42");
    EXPECT_EQ(values(digits), "NUM_4 NUM_2");
    EXPECT_FALSE(digits[0].sourceText.has_value());
}

TEST(ChineseCostsTest, ConfusionAndSubstitution)
{
    const AlignmentCostConfig config;
    // One difference, such as zh/z, sh/s or a final n/ng, costs 0.2. "lan" and "nang" differ in
    // both initial and final and cost 0.35, less than twice the single price. Identical syllables
    // cost 0.0.
    const QList<std::tuple<const char *, const char *, double>> near{
        {"zhang", "zang", 0.2}, {"xin", "xing", 0.2}, {"lan", "nang", 0.35},
        {"shi", "si", 0.2},     {"an", "ang", 0.2},   {"ni", "ni", 0.0},
    };
    for (const auto &[a, b, cost] : near)
        EXPECT_EQ(chineseConfusionCost(readingToken(a), alignmentToken(b), config), cost) << a << " " << b;
    // An unrelated pair gives no value at all, which is distinct from a cost of 0.0.
    EXPECT_FALSE(chineseConfusionCost(readingToken("fan"), alignmentToken("huan"), config).has_value());

    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    // This pack makes the match free, while the shared form tested with TablePack charges 0.1 for
    // the same tokens. The number kind is still required, as the next check shows.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(readingToken("er", AlignmentTokenKind::number), alignmentToken("liang")),
                     0.0);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(readingToken("er"), alignmentToken("liang")), 1.0);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(readingToken("NUMX_5", AlignmentTokenKind::number),
                                           alignmentToken("five", AlignmentTokenKind::text)),
                     0.1);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(readingToken("zhang"), alignmentToken("zang")), 0.2);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(readingToken("lan"), alignmentToken("nang")), 0.35);
    EXPECT_TRUE(pack.isStopword(QStringLiteral("的")));
    EXPECT_TRUE(pack.mergesWords());
}

namespace {

// A pack whose every reading is too long, for the single-code-point failure.
class LongReadingPack : public ChineseLanguagePack
{
public:
    QList<Reading> readingsFor(const QString &) const override
    {
        // Seventeen tokens is one more than the longest reading the shared collection accepts.
        return {Reading(17, ReadingToken{QStringLiteral("x"), AlignmentTokenKind::phonetic, std::nullopt})};
    }
};

} // namespace

TEST(ChineseCompileUnitsTest, TooLongReadingsStopTheCompile)
{
    const LongReadingPack pack;
    // The script is one character long, so the word cannot be split into shorter ones and the
    // error passes out of compileUnits.
    ScriptContent content{QStringLiteral("猫"), {{QStringLiteral("猫"), 0, 1, 0, 0}}, {1}};
    try {
        pack.compileUnits(content);
        FAIL() << "expected an argument error";
    } catch (const LanguageArgumentError &error) {
        EXPECT_EQ(error.message(), "A single code point has an unsupported reading.");
    }
}

TEST(ChineseLanguagePackTest, ContractAnswers)
{
    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    EXPECT_EQ(pack.wireKind(), "zh");
    EXPECT_EQ(pack.maxReadingAlternatives(), 4);
    // The lexicon version is the pinyin table's version, so the two change together.
    EXPECT_EQ(pack.lexiconVersion(), QString::fromLatin1(pinyinTableVersion()));
    EXPECT_TRUE(pack.supportsScript(QStringLiteral("任何文本 any text")));

    const ScriptUnit good{0, QStringLiteral("猫"), 0, 1, {pack.readingsFor(QStringLiteral("猫"))}, 1.0};
    EXPECT_TRUE(pack.supportsUnits({good}));
    // Each bad unit is a copy of the good one with a single field spoiled: no alternatives, or a
    // weight that is not a number. One such unit is enough to reject the whole list, even beside a
    // good one.
    ScriptUnit noReading = good;
    noReading.alternatives.clear();
    ScriptUnit badWeight = good;
    badWeight.weight = std::nan("");
    EXPECT_FALSE(pack.supportsUnits({good, noReading}));
    EXPECT_FALSE(pack.supportsUnits({badWeight}));

    // A clock time fills the pack's cap of four readings.
    QList<UnitDraft> drafts;
    pack.collectUnitReadings(QStringLiteral("12:30"), 0, drafts);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts[0].alternatives.size(), 4);
    // A clock time contains digits but is not marked numeric, unlike a bare number such as "42".
    EXPECT_FALSE(drafts[0].isNumeric);
}
