/*
 * Checks the conversion between numbers and number words in English and Chinese, in both
 * directions. The readers return digits as text, the cardinal parser returns an integer, and the
 * spelling functions produce words. Input that is malformed, ambiguous or out of range yields an
 * empty optional, so the tables cover rejected phrases as closely as accepted ones.
 */
#include "language/NumberWordReader.h"

#include <gtest/gtest.h>

using namespace NumberWordReader;

namespace {

// Splits a phrase into the word list the readers expect; skipping empty parts keeps repeated
// spaces from becoming empty words.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(NumberWordReaderTest, ReadEnglishNumberWords)
{
    // Results are strings so that leading zeros survive, as in "07" and "00". Two-part years join
    // their halves: nineteen and eighty four give 1984, and a single digit is padded, so "nineteen
    // five" is 1905. "and" is skipped between numbers but is no number alone. A null expectation
    // marks a phrase that must be rejected.
    const QList<std::pair<const char *, const char *>> cases{
        {"one hundred twenty three", "123"},
        {"twenty one", "21"},
        {"one hundred and five", "105"},
        {"nineteen hundred", "1900"},
        {"twelve hundred", "1200"},
        {"nineteen eighty four", "1984"},
        {"nineteen oh five", "1905"},
        {"nineteen five", "1905"},
        {"twenty twenty", "2020"},
        {"twenty oh oh", nullptr},
        {"four two", "42"},
        {"one and two", "12"},
        {"oh seven", "07"},
        {"zero zero", "00"},
        {"One", "1"},
        {"twenty five hundred", nullptr},
        {"a hundred", nullptr},
        {"five twenty", nullptr},
        {"ten twenty", nullptr},
        {"and", nullptr},
        {"twenty hundred", "2000"},
    };
    for (const auto &[input, expected] : cases) {
        const auto result = readEnglishNumberWords(words(input));
        if (expected)
            EXPECT_EQ(result, QString::fromLatin1(expected)) << input;
        else
            EXPECT_FALSE(result.has_value()) << input;
    }
}

TEST(NumberWordReaderTest, CardinalsAndYears)
{
    EXPECT_EQ(parseEnglishCardinal(words("one thousand twenty")), 1020);
    // Zero may not follow a scale word, a scale word needs a number before it, and scales must
    // descend, so a million cannot come after a thousand.
    EXPECT_FALSE(parseEnglishCardinal(words("one thousand zero")).has_value());
    EXPECT_FALSE(parseEnglishCardinal(words("thousand")).has_value());
    EXPECT_EQ(parseEnglishCardinal(words("one million one thousand")), 1001000);
    EXPECT_FALSE(parseEnglishCardinal(words("one thousand one million")).has_value());
    EXPECT_EQ(parseEnglishCardinal(words("nine hundred ninety nine billion nine hundred ninety nine million nine "
                                         "hundred ninety nine thousand nine hundred ninety nine")),
              999999999999LL);
    EXPECT_EQ(spellEnglishNumber(1020)->join(' '), "one thousand twenty");
    // Spelling stops below 10^12, matching the largest cardinal parsed above, 999,999,999,999.
    EXPECT_FALSE(spellEnglishNumber(1000000000000LL).has_value());
    // 1099 and 2100 lie just outside the accepted years. 2000 is refused although it lies between
    // them, while 2005 works with "oh" filling the empty tens place.
    EXPECT_FALSE(spellEnglishYear(1099).has_value());
    EXPECT_FALSE(spellEnglishYear(2100).has_value());
    EXPECT_FALSE(spellEnglishYear(2000).has_value());
    EXPECT_EQ(spellEnglishYear(2005)->join(' '), "twenty oh five");
    EXPECT_EQ(spellEnglishYear(1100)->join(' '), "eleven hundred");
    EXPECT_EQ(spellEnglishYear(2015)->join(' '), "twenty fifteen");
    EXPECT_TRUE(isEnglishNumberWord("Hundred"));
    EXPECT_FALSE(isEnglishNumberWord("and"));
}

TEST(NumberWordReaderTest, ChineseNumerals)
{
    // Units multiply what precedes them: 一亿五千万 is 100,000,000 + 5,000 * 10,000 = 150,000,000.
    // Strings without units are read digit by digit, with 幺 as 1. 一百二 is rejected rather than
    // guessed as 120 or 102.
    const QList<std::pair<const char16_t *, const char *>> cases{
        {u"一百二十五", "125"}, {u"十五", "15"},       {u"一十五", "15"},      {u"两百", "200"},
        {u"二百", "200"},       {u"两千二百", "2200"}, {u"一万零五", "10005"}, {u"一亿五千万", "150000000"},
        {u"一百二", nullptr},   {u"零十", nullptr},    {u"十百", nullptr},     {u"二三十", nullptr},
        {u"一万亿", nullptr},   {u"〇", "0"},          {u"十", "10"},          {u"十万", "100000"},
        {u"个", nullptr},       {u"二零二四", "2024"}, {u"幺二三", "123"},     {u"", nullptr},
        {u"二〇二四", "2024"},
    };
    for (const auto &[input, expected] : cases) {
        const auto result = parseChineseNumeral(QString::fromUtf16(input));
        if (expected)
            EXPECT_EQ(result, QString::fromLatin1(expected)) << QString::fromUtf16(input).toStdString();
        else
            EXPECT_FALSE(result.has_value()) << QString::fromUtf16(input).toStdString();
    }
}

TEST(NumberWordReaderTest, SpellChinese)
{
    EXPECT_EQ(spellChineseNumber(10), QStringLiteral("十"));
    EXPECT_EQ(spellChineseNumber(20000), QStringLiteral("二万"));
    // The flag replaces 二 with 两 before 百, 千 and 万, but 22 keeps 二 both before 十 and in the ones
    // place.
    EXPECT_EQ(spellChineseNumber(20000, true), QStringLiteral("两万"));
    EXPECT_EQ(spellChineseNumber(2200, true), QStringLiteral("两千两百"));
    EXPECT_EQ(spellChineseNumber(22, true), QStringLiteral("二十二"));
    // A run of empty places is spoken as a single 零, however long it is.
    EXPECT_EQ(spellChineseNumber(100000005), QStringLiteral("一亿零五"));
    // 10 alone is 十, but after a hundred the leading 一 is required, giving 一百一十.
    EXPECT_EQ(spellChineseNumber(110), QStringLiteral("一百一十"));
    EXPECT_EQ(spellChineseNumber(1005), QStringLiteral("一千零五"));
    EXPECT_EQ(spellChineseNumber(1050), QStringLiteral("一千零五十"));
    EXPECT_EQ(spellChineseNumber(0), QStringLiteral("零"));
    EXPECT_FALSE(spellChineseNumber(1000000000000LL).has_value());
    EXPECT_FALSE(spellChineseNumber(-1).has_value());
}
