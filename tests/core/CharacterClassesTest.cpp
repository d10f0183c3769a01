// The character classes against Unicode's own data files (Blocks.txt, DerivedAge.txt) and Qt's
// character properties.
#include "core/CharacterClasses.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The ranges of a data file of the Unicode Character Database ("first..last; value"), keyed by
// their first code point.
struct DataRange {
    // Inclusive, as in the data files.
    char32_t last;
    QString value;
};
// A missing file is reported as a failure, and the empty map returned then makes valueAt give an
// empty text for every code point.
QMap<char32_t, DataRange> unicodeData(const QString &name)
{
    QFile file(QStringLiteral("/usr/share/unicode/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "install unicode-data (scripts/install-deps.sh)";
        return {};
    }
    QMap<char32_t, DataRange> ranges;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Drops the comment that starts at '#', which may be the whole line or follow the data.
        const QByteArray line = raw.first(raw.contains('#') ? raw.indexOf('#') : raw.size()).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(';');
        // Splitting "4E00..9FFF" at the dots gives "4E00", an empty part and "9FFF", so first and
        // last are the two ends. A line with a single code point gives one part, which serves as
        // both.
        const QList<QByteArray> range = fields.at(0).trimmed().split('.');
        ranges.insert(range.first().toUInt(nullptr, 16),
                      {char32_t(range.last().toUInt(nullptr, 16)), QString::fromUtf8(fields.at(1).trimmed())});
    }
    return ranges;
}

// The value of the range holding c, or an empty text.
QString valueAt(const QMap<char32_t, DataRange> &ranges, char32_t c)
{
    // upperBound finds the first range that starts after c, so the one before it is the only range
    // that can hold c. For 4E05 that is the range from 4E00. The check against last then rules out
    // a c in a gap between ranges.
    auto it = ranges.upperBound(c);
    if (it == ranges.begin())
        return {};
    --it;
    return c <= it->last ? it->value : QString();
}

} // namespace

TEST(CharacterClasses, NamedBlocksAreUnicodesBlocks)
{
    const QMap<char32_t, DataRange> blocks = unicodeData(QStringLiteral("Blocks.txt"));
    const struct {
        CodePointRange range;
        const char *block;
    } named[] = {
        {cjkUnifiedIdeographsBlock, "CJK Unified Ideographs"},
        {cjkExtensionABlock, "CJK Unified Ideographs Extension A"},
        {cjkCompatibilityIdeographsBlock, "CJK Compatibility Ideographs"},
        {cjkCompatibilityIdeographsSupplementBlock, "CJK Compatibility Ideographs Supplement"},
        {hiraganaBlock, "Hiragana"},
        {katakanaBlock, "Katakana"},
        {katakanaPhoneticExtensionsBlock, "Katakana Phonetic Extensions"},
    };
    for (const auto &n : named) {
        ASSERT_TRUE(blocks.contains(n.range.first)) << n.block;
        EXPECT_EQ(blocks.value(n.range.first).value, QString::fromLatin1(n.block));
        EXPECT_EQ(blocks.value(n.range.first).last, n.range.last) << n.block;
    }
}

TEST(CharacterClasses, HanAndKanaFollowTheBlocks)
{
    const QMap<char32_t, DataRange> blocks = unicodeData(QStringLiteral("Blocks.txt"));
    // The names are listed in full because a test for the prefix CJK would also take in blocks
    // such as CJK Symbols and Punctuation.
    const QStringList bmpHan{QStringLiteral("CJK Unified Ideographs"),
                             QStringLiteral("CJK Unified Ideographs Extension A"),
                             QStringLiteral("CJK Compatibility Ideographs")};
    const QStringList kana{QStringLiteral("Hiragana"), QStringLiteral("Katakana"),
                           QStringLiteral("Katakana Phonetic Extensions")};
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const QString block = valueAt(blocks, c);
        // ASSERT stops at the first wrong code point; EXPECT could print a failure for each of
        // more than a million.
        ASSERT_EQ(isBmpHanIdeograph(c), bmpHan.contains(block)) << std::hex << unsigned(c);
        ASSERT_EQ(isCjkUnifiedIdeograph(c), block == bmpHan.first()) << std::hex << unsigned(c);
        ASSERT_EQ(isKana(c), kana.contains(block)) << std::hex << unsigned(c);
        ASSERT_EQ(isHiraganaOrKatakanaBlock(c), block == kana.at(0) || block == kana.at(1)) << std::hex << unsigned(c);
        // Plane 2: every CJK block and nothing else; code points in no block may go either way.
        const bool cjkOrNone = block.isEmpty() || block.startsWith(QLatin1String("CJK"));
        if (c >= 0x20000 && c <= 0x2FFFF && !block.isEmpty()) {
            ASSERT_EQ(isSupplementaryHanIdeograph(c), block.startsWith(QLatin1String("CJK")))
                << std::hex << unsigned(c);
        }
        // These two checks go one way only and cover all planes: whatever the class or the range
        // takes in must be in a CJK block or in no block. They do not require every such code
        // point to be taken in.
        ASSERT_TRUE(!isSupplementaryHanIdeograph(c) || cjkOrNone) << std::hex << unsigned(c);
        ASSERT_TRUE(!ideographicPlanesRange.contains(c) || cjkOrNone) << std::hex << unsigned(c);
    }
}

TEST(CharacterClasses, TheUnifiedRepertoireIsTheIdeographsOfUnicode11)
{
    const QMap<char32_t, DataRange> ages = unicodeData(QStringLiteral("DerivedAge.txt"));
    // The age compared is Unicode 1.1. The block itself reaches further than the repertoire: 9FA5
    // has that age, while 9FA6 was added later and must be left out.
    for (char32_t c = cjkUnifiedIdeographsBlock.first; c <= cjkUnifiedIdeographsBlock.last; ++c)
        ASSERT_EQ(unifiedRepertoireIdeographs.contains(c), valueAt(ages, c) == QLatin1String("1.1"))
            << std::hex << unsigned(c);
}

TEST(CharacterClasses, AsciiClassesAreQtsClassesBelow128)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Qt's properties cover all of Unicode, so digits and letters of other scripts are true
        // there and must be false here.
        const bool ascii = c < 0x80;
        ASSERT_EQ(isAsciiDigit(c), ascii && QChar::isDigit(c)) << unsigned(c);
        ASSERT_EQ(isAsciiLetter(c), ascii && QChar::isLetter(c)) << unsigned(c);
        ASSERT_EQ(isAsciiUpper(c), ascii && QChar::isUpper(c)) << unsigned(c);
        ASSERT_EQ(isAsciiLower(c), ascii && QChar::isLower(c)) << unsigned(c);
    }
    EXPECT_TRUE(isAsciiDigits(u"0123456789"));
    // An empty text is not a number, and full-width digits, spaces and signs do not count as
    // digits.
    for (const char16_t *text : {u"", u"12a", u"１２", u"1 2", u"-1"})
        EXPECT_FALSE(isAsciiDigits(text)) << QString::fromUtf16(text).toStdString();
}

TEST(CharacterClasses, RegexClassRangeMatchesExactlyTheRange)
{
    const QRegularExpression pattern(QStringLiteral("^[%1]$").arg(regexClassRange(unifiedRepertoireIdeographs)));
    ASSERT_TRUE(pattern.isValid());
    // Takes both ends of the range, a value inside it and the neighbour just outside each end. All
    // of them fit in one UTF-16 unit, so the cast loses nothing.
    for (char32_t c : {0x4DFFu, 0x4E00u, 0x7000u, 0x9FA5u, 0x9FA6u})
        EXPECT_EQ(pattern.match(QString(QChar(char16_t(c)))).hasMatch(), unifiedRepertoireIdeographs.contains(c))
            << std::hex << unsigned(c);
}
