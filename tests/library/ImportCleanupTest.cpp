/*
 * Checks the text clean-up applied to imported documents by feeding literal strings to it and
 * comparing whole results. The small steps are pinned first (trimming, normalising, joining
 * hyphenated words, merging lines, spotting bullets, page numbers and repeated headers), then
 * cleanPlainText and cleanPdfPages show their combined effect under a preset. The presets are
 * constants shared by the tests, and no test changes them or leaves state for another, so the
 * order of running does not matter. The radical test is the exception to literal data: it reads
 * its expected values from a Unicode table on disk.
 */
#include "library/documents/ImportCleanup.h"
#include "library/documents/UnifiedIdeographs.h"

#include "support/library/DocumentFixtures.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char *name;
    QString input;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it, a failing parameterised case would be shown as raw bytes instead of by its
// name.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

const ImportCleanupOptions txtPreset = cleanupPresetFor(DocumentImportFormat::txt);
const ImportCleanupOptions markdownPreset = cleanupPresetFor(DocumentImportFormat::markdown);
const ImportCleanupOptions pdfPreset = cleanupPresetFor(DocumentImportFormat::pdf);

} // namespace

TEST(ImportCleanup, PresetsPerFormat)
{
    // The four flags are matched by position, so reordering the members of ImportCleanupOptions
    // changes what these lines check without a compile error. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(txtPreset, (ImportCleanupOptions{true, true, false, false}));
    EXPECT_EQ(cleanupPresetFor(DocumentImportFormat::docx), txtPreset);
    EXPECT_EQ(markdownPreset, (ImportCleanupOptions{false, false, false, false}));
    EXPECT_EQ(pdfPreset, (ImportCleanupOptions{true, true, true, true}));
}

TEST(ImportCleanup, TrimUsesTheWholeWhiteSpaceList)
{
    // QString::trimmed() could not stand in here: it does not count U+FEFF as white space and
    // would stop at it, leaving the rest of the leading run in place.
    EXPECT_EQ(trimImportedText(QStringLiteral("\u00A0\u3000\uFEFF\u0085 word\u2028\u202F\t")), QStringLiteral("word"));
    // Trimming leaves U+200B alone, but normalizeImportedText removes it, as the next test shows.
    EXPECT_EQ(trimImportedText(QStringLiteral("\u200Bword")), QStringLiteral("\u200Bword")); // not white space
}

TEST(ImportCleanup, NormalizeLineEndsSpacesInvisiblesAndLigatures)
{
    // A \r\n pair must become one \n, not two, or every line of a Windows file would be followed
    // by a blank one and read as its own paragraph.
    EXPECT_EQ(normalizeImportedText(QStringLiteral("\uFEFFa\r\nb\rc\u00A0d\u3000e\tf")),
              QStringLiteral("a\nb\nc d e f"));
    // These characters vanish with nothing put in their place; a space instead would cut the words
    // in two.
    EXPECT_EQ(normalizeImportedText(QStringLiteral("in\u200Bvis\u200Ci\u200Dble so\u00ADft")),
              QStringLiteral("invisible soft"));
    // The text can grow: 13 characters go in and 22 come out, since U+FB03 alone becomes three
    // letters. U+FB05 and U+FB06 both give "st".
    EXPECT_EQ(normalizeImportedText(QStringLiteral("\uFB00 \uFB01 \uFB02 \uFB03 \uFB04 \uFB05 \uFB06")),
              QStringLiteral("ff fi fl ffi ffl st st"));
}

TEST(ImportCleanup, RadicalsAndCompatibilityIdeographsBecomeUnifiedIdeographs)
{
    // Kangxi radicals (示 文 大 一), supplement radicals (长 门 龟, 𠘨 outside the BMP),
    // compatibility ideographs (豈, and 丽 outside the BMP); 﨑 is itself unified and stays.
    EXPECT_EQ(normalizeImportedText(QStringLiteral("演\u2F70\u2F42稿 \u2F24家\u2F00起 \u2ED3\u2ED4\u2EF3 \u2E87")),
              QStringLiteral("演示文稿 大家一起 长门龟 \U00020628"));
    // Lengths in UTF-16 units change both ways: U+2F800 takes two units and becomes one, while
    // U+2E87 above takes one and becomes two. The mapping therefore has to work on code points.
    // U+FA11 shows that lying in the compatibility block is not reason enough to replace a
    // character.
    EXPECT_EQ(normalizeImportedText(QStringLiteral("\uF900 \U0002F800 \uFA11")),
              QStringLiteral("\u8C48 \u4E3D \uFA11"));
}

TEST(ImportCleanup, RadicalEquivalentsFollowUnicodeData)
{
    // Every radical of U+2E80..U+2FDF maps as Unicode's EquivalentUnifiedIdeograph.txt says.
    QFile data(QStringLiteral("/usr/share/unicode/EquivalentUnifiedIdeograph.txt"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly)) << "install unicode-data (scripts/install-deps.sh)";
    QHash<char32_t, char32_t> expected;
    for (const QByteArray &raw : data.readAll().split('\n')) {
        const QByteArray line = raw.left(raw.indexOf('#')).trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(';');
        // A range such as "2E80..2E82" splits at the dots into "2E80", an empty part and "2E82",
        // so the first and last parts are its ends. A single code point gives one part, which
        // serves as both.
        const QList<QByteArray> range = fields.at(0).trimmed().split('.');
        const char32_t first = range.first().toUInt(nullptr, 16);
        const char32_t last = range.last().toUInt(nullptr, 16);
        for (char32_t c = first; c <= last; ++c)
            expected.insert(c, fields.at(1).trimmed().toUInt(nullptr, 16));
    }
    // The walk includes code points the table does not list, such as the unassigned U+2E9A. For
    // those value() returns 0, so unifiedIdeographFor must return 0 as well.
    for (char32_t c = 0x2E80; c <= 0x2FDF; ++c)
        EXPECT_EQ(unifiedIdeographFor(c), expected.value(c)) << std::hex << unsigned(c);
}

// Each parameterised suite needs its own fixture class, so that this one and MergeLines can share
// TextCase yet run different lists of values.
class JoinHyphenation : public testing::TestWithParam<TextCase>
{
};
TEST_P(JoinHyphenation, Cases)
{
    EXPECT_EQ(joinHyphenatedWords(GetParam().input), GetParam().expected);
}
// The hyphen goes when an ASCII letter stands before it and, past one line break and any spaces,
// another letter follows. A true compound cannot be told from a split word, so "well-\nknown"
// loses its hyphen too. In "blankLineOfSpaces" the skipping of white space must not run over the
// second line break.
INSTANTIATE_TEST_SUITE_P(
    ImportCleanup, JoinHyphenation,
    testing::Values(TextCase{"spacesAfterBreak", QStringLiteral("exam-\n  ple"), QStringLiteral("example")},
                    TextCase{"compound", QStringLiteral("well-\nknown"), QStringLiteral("wellknown")},
                    TextCase{"noBreakSpaceAfterBreak", QStringLiteral("ex-\n\u00A0ample"), QStringLiteral("example")},
                    // A blank line ends the paragraph: the hyphen stays.
                    TextCase{"blankLine", QStringLiteral("word-\n\nNext"), QStringLiteral("word-\n\nNext")},
                    TextCase{"blankLineOfSpaces", QStringLiteral("ex-\n \n\u00A0ample"),
                             QStringLiteral("ex-\n \n\u00A0ample")},
                    TextCase{"digitAfter", QStringLiteral("page-\n2"), QStringLiteral("page-\n2")},
                    TextCase{"nonAsciiBefore", QStringLiteral("é-\nx"), QStringLiteral("é-\nx")},
                    TextCase{"noBreak", QStringLiteral("well-known"), QStringLiteral("well-known")}));

TEST(ImportCleanup, BulletLines)
{
    // White space must follow the marker, and a no-break space counts. Numbers may have several
    // digits, as in "12)", but a letter marker is a single letter.
    for (const char *bullet : {"- item", "* item", "# Heading", "> quote", "• item", "▪ item", "◦ item", "● item",
                               "1. item", "12) item", "a) item", "B. item", "-\u00A0item"})
        EXPECT_TRUE(isBulletLine(QString::fromUtf8(bullet))) << bullet;
    // "1." has nothing after the marker, "1.5" has no space after the dot, and the full-width
    // digit shows that only ASCII digits number an item.
    for (const char *plain : {"1.", "-item", "ab) item", "１. item", "text - more", "1.5 million"})
        EXPECT_FALSE(isBulletLine(QString::fromUtf8(plain))) << plain;
}

TEST(ImportCleanup, SplitCleanLinesCollapsesSpaceRunsAndTrims)
{
    // The blank line survives as an empty entry, so paragraph breaks are still visible in the
    // list. QString() compares equal to any empty string, null or not.
    EXPECT_EQ(splitCleanLines(QStringLiteral("  a   b \n\n\u3000c")),
              (QStringList{QStringLiteral("a b"), QString(), QStringLiteral("c")}));
}

class MergeLines : public testing::TestWithParam<TextCase>
{
};
TEST_P(MergeLines, Cases)
{
    EXPECT_EQ(mergeLinesIntoParagraphs(GetParam().input), GetParam().expected);
}
// A bullet or heading starts a new line, but an ordinary line after it is taken as its
// continuation: "wraps on" joins "- one", and "more" joins "# Heading". It takes a blank line to
// end a heading.
INSTANTIATE_TEST_SUITE_P(
    ImportCleanup, MergeLines,
    testing::Values(
        TextCase{"wrappedThenParagraph", QStringLiteral("Hello\nworld\n\nSecond para"),
                 QStringLiteral("Hello world\n\nSecond para")},
        TextCase{"bulletsKeepLines", QStringLiteral("- one\n- two\n1. three\na) four\n• five"),
                 QStringLiteral("- one\n- two\n1. three\na) four\n• five")},
        TextCase{"continuationJoinsItem", QStringLiteral("Intro\n- one\nwraps on\n- two"),
                 QStringLiteral("Intro\n- one wraps on\n- two")},
        TextCase{"bareNumberIsNoBullet", QStringLiteral("Chapter\n1.\nText"), QStringLiteral("Chapter 1. Text")},
        TextCase{"blankRunsBecomeOne", QStringLiteral("\n\na\n\n\n\nb\n\n"), QStringLiteral("a\n\nb")},
        TextCase{"headingStartsLine", QStringLiteral("text\n# Heading\nmore"), QStringLiteral("text\n# Heading more")},
        // Chinese and Japanese lines join without a space; a side in another script, or
        // Korean, which spaces its words, keeps the space.
        TextCase{"chineseJoinsWithoutSpace", QStringLiteral("今天我站在讲台\n上，想和大家\n一起回顾。"),
                 QStringLiteral("今天我站在讲台上，想和大家一起回顾。")},
        TextCase{"japaneseAndFullwidth", QStringLiteral("日本語の\nテキスト（\n注）"),
                 QStringLiteral("日本語のテキスト（注）")},
        TextCase{"mixedScriptsKeepSpace", QStringLiteral("收入增长\nQ3 revenue\n增长"),
                 QStringLiteral("收入增长 Q3 revenue 增长")},
        TextCase{"koreanKeepsSpace", QStringLiteral("한국어\n문장"), QStringLiteral("한국어 문장")}));

TEST(ImportCleanup, TidyLines)
{
    EXPECT_EQ(tidyLines(QStringLiteral("\n  \n a \n\n \n b\n\n")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(tidyLines(QStringLiteral(" \n\u3000\n\t")), QString());
}

TEST(ImportCleanup, CleanPlainTextByPreset)
{
    // With txtPreset, "wor-" and "ld" close up to "world", that line joins "Hello", and the two
    // blank lines shrink to one. Markdown has all four flags off and still loses the U+FEFF, the
    // \r characters and the surplus blank line, so those steps do not depend on the flags.
    const QString text = QStringLiteral("\uFEFFHello\r\nwor-\r\nld  and   more\r\n\r\n\r\nSecond");
    EXPECT_EQ(cleanPlainText(text, txtPreset), QStringLiteral("Hello world and more\n\nSecond"));
    // Markdown keeps line breaks and runs of spaces inside lines.
    EXPECT_EQ(cleanPlainText(text, markdownPreset), QStringLiteral("Hello\nwor-\nld  and   more\n\nSecond"));
}

TEST(ImportCleanup, PageNumberLines)
{
    // "Page" matches in any case and with or without a space. Hyphens, en dashes and em dashes may
    // surround the number, and a closing dash is not required.
    for (const char *line : {"12", "Page 3", "page3", "PAGE 7", "- 2 -", "— 4 —", "–5–", "-- 6"})
        EXPECT_TRUE(isPageNumberLine(QString::fromUtf8(line))) << line;
    for (const char *line : {"Page 3 of 10", "3 of 10", "１２", "Chapter 2", ""})
        EXPECT_FALSE(isPageNumberLine(QString::fromUtf8(line))) << line;
}

namespace {
// Returns its argument unchanged. It gives a braced list a type, and the parentheses of the call
// shield the list's commas from EXPECT_EQ, which braces alone would not do.
QList<QStringList> pagesOf(const QList<QStringList> &pages)
{
    return pages;
}
} // namespace

TEST(ImportCleanup, RepeatedHeadersAndFootersOnThreeOrMorePages)
{
    const QString header = QStringLiteral("Annual Report");
    const QString footer = QStringLiteral("Confidential draft");
    // On the second page a blank line follows the footer and must not hide it. Both blank lines of
    // that page stay in the result.
    const QList<QStringList> pages = pagesOf({
        {header, QStringLiteral("Body one."), footer},
        {header, QStringLiteral("Body two."), QString(), footer, QString()},
        {header, QStringLiteral("Body three."), footer},
    });
    EXPECT_EQ(removeRepeatedHeadersFooters(pages), pagesOf({{QStringLiteral("Body one.")},
                                                            {QStringLiteral("Body two."), QString(), QString()},
                                                            {QStringLiteral("Body three.")}}));
}

TEST(ImportCleanup, HeaderRulesKeepWhatIsNotRepeatedEnough)
{
    const QString header = QStringLiteral("Annual Report");
    // Two pages: each line counts only twice, which is not enough.
    const QList<QStringList> twoPages = pagesOf({{header, QStringLiteral("One.")}, {header, QStringLiteral("Two.")}});
    EXPECT_EQ(removeRepeatedHeadersFooters(twoPages), twoPages);
    // A line ending with a full stop is never a header.
    const QString sentence = QStringLiteral("Same sentence.");
    // The sentence is on three pages, enough for a header, so the full stop alone is what saves
    // it.
    const QList<QStringList> sentences =
        pagesOf({{sentence, QStringLiteral("a")}, {sentence, QStringLiteral("b")}, {sentence, QStringLiteral("c")}});
    EXPECT_EQ(removeRepeatedHeadersFooters(sentences), sentences);
    // One page: unchanged.
    const QList<QStringList> onePage = pagesOf({{header, QStringLiteral("x"), header}});
    EXPECT_EQ(removeRepeatedHeadersFooters(onePage), onePage);
}

TEST(ImportCleanup, HeaderTextIsRemovedAnywhereUpToTwicePerPage)
{
    const QString tag = QStringLiteral("DRAFT");
    const QString body = QStringLiteral("a body line that is far too long to be taken for a header");
    const QString end = QStringLiteral("The end.");
    // The body line and "The end." are on all three pages as well, but the first is too long for a
    // header and the second ends with a full stop.
    const QList<QStringList> pages = pagesOf({
        {tag, body, end},
        {tag, body, end},
        {body, tag, QStringLiteral("middle"), tag, tag, end},
    });
    const QList<QStringList> cleaned = removeRepeatedHeadersFooters(pages);
    EXPECT_EQ(cleaned.at(0), (QStringList{body, end}));
    // The third page holds the tag at positions 1, 3 and 4. The first two are removed and the last
    // stays, just before the end line.
    EXPECT_EQ(cleaned.at(2), (QStringList{body, QStringLiteral("middle"), tag, end}));
}

TEST(ImportCleanup, CleanPdfPagesJoinsPagesAsParagraphs)
{
    // The "ACME" lines and the page numbers have to go before pages are joined, or "hyphen-" would
    // meet "ACME" instead of "ated text". "Last page." starts a new paragraph because a capital
    // follows a plain word.
    const QStringList pages{
        QStringLiteral("ACME\nThe first page wraps\nhere and hyphen-"),
        QStringLiteral("ACME\nated text\n12"),
        QStringLiteral("ACME\nLast page.\n- 3 -"),
    };
    EXPECT_EQ(cleanPdfPages(pages, pdfPreset),
              QStringLiteral("The first page wraps here and hyphenated text\n\nLast page."));
    // Without the PDF options nothing is stripped.
    EXPECT_EQ(cleanPdfPages({QStringLiteral("12")}, txtPreset), QStringLiteral("12"));
}

TEST(ImportCleanup, AParagraphRunsOnAcrossAPageBreakOnlyWhenItPlainlyDoes)
{
    // Pages join when the first does not end a sentence and the second starts in lower case, or
    // the first ends with a comma, or Chinese text meets Chinese text, which then gets no space.
    // The end of a sentence is also seen behind a closing quotation mark, and a bullet never joins
    // the text before it.
    struct Case {
        const char *name;
        QString first;
        QString second;
        QString expected;
    } cases[] = {
        {"lowerCase", "We invested in the manufacturing", "improvements, and more.",
         "We invested in the manufacturing improvements, and more."},
        {"afterAComma", "Thanks to our partners,", "Contoso and Fabrikam.",
         "Thanks to our partners, Contoso and Fabrikam."},
        {"chinese", "我们今年的收入", "增长了百分之十二。", "我们今年的收入增长了百分之十二。"},
        {"sentenceEnds", "The year ended well.", "next year starts.", "The year ended well.\n\nnext year starts."},
        {"closingQuote", "He said \u201cstop.\u201d", "and left.", "He said \u201cstop.\u201d\n\nand left."},
        {"chineseSentenceEnds", "收入增长了。", "成本保持稳定。", "收入增长了。\n\n成本保持稳定。"},
        {"capitalAfterAWord", "- Second point", "Costs stayed flat.", "- Second point\n\nCosts stayed flat."},
        {"bulletStarts", "Our goals", "- grow", "Our goals\n\n- grow"},
        // Only the last paragraph of the page and the first of the next are joined.
        {"paragraphsAround", "Intro.\n\nThe manufacturing", "improvements.\n\nNext.",
         "Intro.\n\nThe manufacturing improvements.\n\nNext."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanPdfPages({c.first, c.second}, pdfPreset), c.expected) << c.name;
    // Markdown's preset merges no lines, so pages stay apart.
    EXPECT_EQ(cleanPdfPages({QStringLiteral("a"), QStringLiteral("b")}, markdownPreset), QStringLiteral("a\n\nb"));
}
