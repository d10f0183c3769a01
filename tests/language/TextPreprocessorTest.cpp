/*
 * Checks the path from raw script text to words with offsets. Lines are cleaned and blank ones
 * removed, the remaining text is segmented, and the words must then match that cleaned text, not
 * the raw input. The tests cover the segmenter and the helpers for line breaks, code points and
 * lower case on their own before running the preprocessor as a whole. Most of them share one
 * segmenter, which has to be initialised before it returns words.
 */
#include "language/TextPreprocessor.h"
#include "language/ChineseWordSegmenter.h"
#include "language/ParagraphBreaks.h"
#include "language/TextRules.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

ChineseWordSegmenter &readySegmenter()
{
    static ChineseWordSegmenter segmenter;
    // This runs on each call although the object is shared, so initialising a segmenter again must
    // do no harm.
    segmenter.initChineseWordSegmenter();
    return segmenter;
}

QList<int> spacingPairs(const LineSpacingInfo &info)
{
    QList<int> values;
    for (const LineSpacing &line : info.lines)
        values << line.lineOrdinal << line.blankLinesBefore;
    return values;
}

// Every word matches its text and no offset splits a surrogate pair.
void expectContentInvariants(const ScriptContent &content)
{
    // Words must come in order without overlapping, but they may touch. The bounds are asserted
    // before the text is read at these offsets.
    int previousEnd = 0;
    for (qsizetype i = 0; i < content.words.size(); ++i) {
        const ScriptWord &word = content.words.at(i);
        ASSERT_LT(word.startCharIndex, word.endCharIndex);
        ASSERT_GE(word.startCharIndex, previousEnd);
        ASSERT_LE(word.endCharIndex, content.rawText.size());
        EXPECT_EQ(content.rawText.mid(word.startCharIndex, word.endCharIndex - word.startCharIndex), word.text);
        EXPECT_EQ(word.wordIndex, i);
        EXPECT_EQ(word.paragraphIndex, content.rawText.left(word.startCharIndex).count(QLatin1Char('\n')));
        for (int offset : {word.startCharIndex, word.endCharIndex}) {
            // At the very start or end of the text there is no pair to split, and at(offset) would
            // be out of range at the end.
            if (offset > 0 && offset < content.rawText.size()) {
                EXPECT_FALSE(content.rawText.at(offset - 1).isHighSurrogate() &&
                             content.rawText.at(offset).isLowSurrogate());
            }
        }
        previousEnd = word.endCharIndex;
    }
}

} // namespace

TEST(ChineseWordSegmenterTest, SegmentsLikeTheWordListSays)
{
    const ChineseWordSegmenter &segmenter = readySegmenter();
    // The size of the word list is pinned, so adding or removing a word means changing this
    // number.
    EXPECT_EQ(segmenter.dictionary().size(), 480);
    // 尚未结婚 is one word by itself, but after 和 the word 和尚 is taken first and 未结婚 is left. Segments
    // come back in lower case, 3.14 splits at the dot, and $ stays with its number.
    const QList<std::pair<QString, QStringList>> cases{
        {"人工智能技术", {"人工智能技术"}},
        {"人工智能发展", {"人工智能", "发展"}},
        {"尚未结婚", {"尚未结婚"}},
        {"结过婚", {"结过婚"}},
        {"和尚未结婚", {"和尚", "未结婚"}},
        {"猫", {"猫"}},
        {"Hello, World!", {"hello", "world"}},
        {"it's", {"it", "s"}},
        {"3.14", {"3", "14"}},
        {"$5", {"$5"}},
        {"第一 step 给出", {"第一", "step", "给", "出"}},
        {"", {}},
        {QStringLiteral(" ，。!  "), {}},
        {QStringLiteral("a😀b"), {QStringLiteral("a😀b")}},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(segmenter.segmentChineseText(line), expected) << line.toStdString();
}

TEST(ChineseWordSegmenterTest, NotReadyGivesNothingAndFailureIsSwallowed)
{
    ChineseWordSegmenter segmenter([]() -> QSet<QString> { throw std::runtime_error("no words"); });
    // Before initialisation even Latin text gives no words. A loader that throws leaves the
    // segmenter in the same state, so callers learn of the failure from ready(), not from an
    // exception.
    EXPECT_TRUE(segmenter.segmentChineseText("你好 world").isEmpty());
    segmenter.initChineseWordSegmenter();
    EXPECT_FALSE(segmenter.ready());
    EXPECT_TRUE(segmenter.segmentChineseText("你好 world").isEmpty());
}

TEST(ParagraphBreaksTest, Table)
{
    EXPECT_EQ(paragraphBreaksFromText(""), QList<int>{});
    // A break is the offset after a line break, and the end of the text is added as the last one.
    // When the text ends in a line break both are the same offset, so ab with a final break gives
    // 3 once.
    EXPECT_EQ(paragraphBreaksFromText("ab\ncd"), (QList<int>{3, 5}));
    EXPECT_EQ(paragraphBreaksFromText("ab\ncde\nf"), (QList<int>{3, 7, 8}));
    EXPECT_EQ(paragraphBreaksFromText("ab\n"), (QList<int>{3}));
}

TEST(TextPreprocessorTest, LineEndingsBlankLinesAndSpacing)
{
    TextPreprocessor preprocessor(readySegmenter());
    const PreprocessedScript result = preprocessor.preprocessScriptText("a\r\n\r\nb\rc");
    EXPECT_EQ(result.content.rawText, "a\nb\nc");
    EXPECT_EQ(spacingPairs(result.lineSpacing), (QList<int>{0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(result.content.paragraphBreaks, (QList<int>{2, 4, 5}));
    ASSERT_EQ(result.content.words.size(), 3);
    EXPECT_EQ(result.content.words[2], (ScriptWord{"c", 4, 5, 2, 2}));

    const PreprocessedScript trailing = preprocessor.preprocessScriptText("x\n\n\n\n");
    // Blank lines after the last text are dropped without being counted, since no line follows to
    // carry the number.
    EXPECT_EQ(spacingPairs(trailing.lineSpacing), (QList<int>{0, 0}));

    for (const QString &empty : {QString(), QStringLiteral(" \t\r\n\u3000\u00A0\n\uFEFF")}) {
        const PreprocessedScript nothing = preprocessor.preprocessScriptText(empty);
        EXPECT_TRUE(nothing.content.rawText.isEmpty());
        EXPECT_TRUE(nothing.content.words.isEmpty());
        EXPECT_TRUE(nothing.content.paragraphBreaks.isEmpty());
        EXPECT_TRUE(nothing.lineSpacing.lines.isEmpty());
    }
}

TEST(TextPreprocessorTest, EdgeWhiteSpaceIndentationAndSoftHyphens)
{
    TextPreprocessor preprocessor(readySegmenter());
    // Tabs are removed at the outer edges only, and the trimming stops at the first other
    // character. The spaces inside the edge tabs stay, and a tab behind a leading space is kept.
    EXPECT_EQ(buildLineInfos("\t  word\t").first().text, "  word");
    EXPECT_EQ(buildLineInfos("word \t").first().text, "word ");
    EXPECT_EQ(buildLineInfos(" \tword").first().text, " \tword");

    const PreprocessedScript indented = preprocessor.preprocessScriptText("first\n  Hello");
    EXPECT_EQ(indented.content.rawText, "first\n  Hello");
    ASSERT_EQ(indented.content.words.size(), 2);
    // Kept indentation counts towards offsets: the line starts at 6 and Hello at 8. The word has
    // its source case, although the segmenter returns lower case.
    EXPECT_EQ(indented.content.words[1], (ScriptWord{"Hello", 8, 13, 1, 1}));

    const PreprocessedScript hyphen = preprocessor.preprocessScriptText(QStringLiteral("pre\u00ADsent it"));
    EXPECT_EQ(hyphen.content.rawText, "present it");
    // The soft hyphen is removed before words are cut, so it does not split present into two
    // words.
    ASSERT_EQ(hyphen.content.words.size(), 2);
    EXPECT_EQ(hyphen.content.words[0].text, "present");
}

TEST(TextPreprocessorTest, FallbackWhenSegmenterFails)
{
    ChineseWordSegmenter broken([]() -> QSet<QString> { throw std::runtime_error("no words"); });
    TextPreprocessor preprocessor(broken);
    const PreprocessedScript result = preprocessor.preprocessScriptText("ab\nc d");
    QStringList texts;
    for (const ScriptWord &word : result.content.words)
        texts << word.text;
    // With no segmenter the text falls back to one word per code point, and white space gives
    // none.
    EXPECT_EQ(texts, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitCodePoints(QStringLiteral("😀\u0085x")), (QStringList{QStringLiteral("😀"), "x"}));
}

TEST(TextPreprocessorTest, ValidationCountsErrors)
{
    TextPreprocessor preprocessor(readySegmenter());
    // The first word is right. The second says zz where the text has bc, the third ends at 9 in a
    // text of 4, and the fourth is empty. Checking goes on after an error, so the message counts
    // 3.
    const QList<ScriptWord> words{{"ab", 0, 2, 0, 0}, {"zz", 1, 3, 0, 1}, {"x", 3, 9, 0, 2}, {"y", 2, 2, 0, 3}};
    try {
        preprocessor.validateScriptWords("abcd", words);
        FAIL() << "expected a validation failure";
    } catch (const ScriptWordValidationError &error) {
        EXPECT_EQ(error.message(), "字符索引验证失败：发现 3 个错误");
    }
    EXPECT_NO_THROW(preprocessor.validateScriptWords("abcd", {{"bc", 1, 3, 0, 0}}));
}

TEST(TextPreprocessorTest, HardTextKeepsInvariants)
{
    TextPreprocessor preprocessor(readySegmenter());
    const QList<QString> inputs{
        QStringLiteral("İstanbul İİ Ödeme"),
        QStringLiteral("emoji 😀👍🏽 family 👨‍👩‍👧 text"),
        QString(QChar(0xD800)) + QStringLiteral("abc") + QChar(0xDC00) + QStringLiteral(" 你好") + QChar(0xDBFF),
        QStringLiteral("cafe\u0301 na\u0308ive"),
        QStringLiteral("שלום עולם مرحبا بالعالم"),
        QStringLiteral("ǅemal ΣΑΣ ẞ straße"),
    };
    for (const QString &input : inputs) {
        const PreprocessedScript result = preprocessor.preprocessScriptText(input);
        expectContentInvariants(result.content);
    }
    // The full lower case of İ is two UTF-16 units long. Offsets taken from such a text would be
    // off by one in the source, so the exact word is checked here.
    const PreprocessedScript dotted = preprocessor.preprocessScriptText(QStringLiteral("İstanbul"));
    ASSERT_EQ(dotted.content.words.size(), 1);
    EXPECT_EQ(dotted.content.words[0].text, QStringLiteral("İstanbul"));
}

TEST(TextPreprocessorTest, LongSingleLine)
{
    TextPreprocessor preprocessor(readySegmenter());
    QString line;
    // One round adds 13 UTF-16 units, so the loop ends after 76,924 rounds with 1,000,012. More
    // than 150,000 words then means about two per round, and the last word ends before the final
    // comma and space.
    while (line.size() < 1'000'000)
        line += QStringLiteral("word 人工智能😀, ");
    const PreprocessedScript result = preprocessor.preprocessScriptText(line);
    EXPECT_GT(result.content.words.size(), 150'000);
    EXPECT_EQ(result.content.words.last().endCharIndex, result.content.rawText.size() - 2);
}

// The length-keeping fold lowers every code point whose lower case has as many UTF-16 units, and
// only those; already lower text comes back without a copy.
TEST(LowerKeepingLengthTest, LowersEveryCodePointThatKeepsItsLength)
{
    using namespace Qt::StringLiterals;
    // Every letter with a case lies below U+20000.
    for (char32_t code = 0; code < 0x20000; ++code) {
        if (QChar::isSurrogate(code))
            continue;
        const char32_t lowered = QChar::toLower(code);
        // A lower case that needs a different number of UTF-16 units would move the offsets behind
        // it, so such a code point is expected to stay as it is.
        const char32_t expected =
            QChar::requiresSurrogates(lowered) == QChar::requiresSurrogates(code) ? lowered : code;
        // The leading A always has to change, so the fold is at work even when the code point has
        // no case. The b shows that what follows stays in place.
        const QString text = u"A"_s + QString::fromUcs4(&code, 1) + u"b"_s;
        ASSERT_EQ(lowerKeepingLength(text), u"a"_s + QString::fromUcs4(&expected, 1) + u"b"_s) << int(code);
    }
    // A lone surrogate stays as it is.
    EXPECT_EQ(lowerKeepingLength(QString(QChar(0xD800)) + u"X"_s), QString(QChar(0xD800)) + u"x"_s);
    const QString lower = u"already lower 已经 ́"_s;
    // Equal data pointers prove that the string was returned shared. constData is used because it
    // does not detach.
    EXPECT_EQ(lowerKeepingLength(lower).constData(), lower.constData());
}
