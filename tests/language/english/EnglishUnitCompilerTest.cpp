/*
 * Checks how the words of an English script become units with alternative readings and text
 * positions. contentOf builds the script content by hand, englishJoinedWords first merges words
 * that the reading rules need whole, and compileUnits then turns the result into units.
 * addDateOrdinalReadings adds ordinal readings to a day number after a month. The golden test runs
 * the full path, from a script file through preprocessing and compilation, and compares the
 * outcome with a stored text.
 */
#include "EnglishTestSupport.h"

#include "language/ChineseWordSegmenter.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/english/EnglishUnitCompiler.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Locates the given words in order, as preprocessing does.
ScriptContent contentOf(const QString &rawText, const QStringList &words)
{
    ScriptContent content;
    content.rawText = rawText;
    // Searching on from the end of the previous word gives repeated words their own positions, as
    // with the two 5s in "No. 5 and no. 5". The words therefore have to be listed in text order.
    int cursor = 0;
    for (const QString &word : words) {
        const int start = int(rawText.indexOf(word, cursor));
        EXPECT_GE(start, 0) << word.toStdString();
        // A word's paragraph number is the count of line breaks before it, starting at 0.
        const int paragraph = int(rawText.left(start).count(QLatin1Char('\n')));
        content.words.append(ScriptWord{word, start, start + int(word.size()), paragraph, int(content.words.size())});
        cursor = start + int(word.size());
    }
    // Breaks are stored as the offset just after each newline, and the end of the text closes the
    // last paragraph. "March\n5" gives 6 and 7.
    for (int i = 0; i < rawText.size(); ++i) {
        if (rawText.at(i) == QLatin1Char('\n'))
            content.paragraphBreaks.append(i + 1);
    }
    // Text that ends in a newline already has its length as the last break, so it must not be
    // added twice.
    if (!rawText.isEmpty() && (content.paragraphBreaks.isEmpty() || content.paragraphBreaks.last() != rawText.size()))
        content.paragraphBreaks.append(int(rawText.size()));
    return content;
}

QStringList textsOf(const QList<ScriptWord> &words)
{
    QStringList texts;
    for (const ScriptWord &word : words)
        texts.append(word.text);
    return texts;
}

EnglishLanguagePack legibleEnglishPack()
{
    return EnglishLanguagePack({}, EnglishLexicon(QStringLiteral("test-lexicon"), legiblePronouncer().entries()));
}

QStringList readingsOf(const ScriptUnit &unit)
{
    QStringList readings;
    for (const Reading &reading : unit.alternatives)
        readings.append(renderReading(reading));
    return readings;
}

// Gives the first unit with this source, or null. The pointer leads into the caller's list, so
// that list has to outlive it.
const ScriptUnit *unitWithSource(const QList<ScriptUnit> &units, const QString &source)
{
    for (const ScriptUnit &unit : units) {
        if (unit.source == source)
            return &unit;
    }
    return nullptr;
}

} // namespace

// Joining restores characters that word splitting dropped, such as the dot of "No.", when a later
// rule depends on them.
TEST(EnglishUnitCompilerTest, JoinPassKeepsWhatTheRulesNeedWhole)
{
    // "No." is joined when capitalised and followed by a digit, and "in." when it follows a
    // number; elsewhere these may be ordinary words. A currency sign takes its number across one
    // space but not two. A slash counts at the start of a path, not between words as in a/b. A
    // host ends at its last known ending, so "foo" stays apart, and neither a line break nor
    // spaces around the dot are bridged.
    const struct {
        const char *text;
        QStringList words;
        QStringList joined;
    } cases[] = {
        {"No. 5 and no. 5", {"No", "5", "and", "no", "5"}, {"No.", "5", "and", "no", "5"}},
        {"No. five", {"No", "five"}, {"No", "five"}},
        {"5 in. wide, big in. here",
         {"5", "in", "wide", "big", "in", "here"},
         {"5", "in.", "wide", "big", "in", "here"}},
        {"Fig. 3 and Mr. Smith", {"Fig", "3", "and", "Mr", "Smith"}, {"Fig.", "3", "and", "Mr", "Smith"}},
        {"$ 5 and $  5", {"$", "5", "and", "$", "5"}, {"$ 5", "and", "$", "5"}},
        {"a/b (/tmp) x", {"a", "b", "tmp", "x"}, {"a", "b", "/tmp", "x"}},
        {"/usr/bin", {"usr", "bin"}, {"/usr", "bin"}},
        {"mail @user now", {"mail", "user", "now"}, {"mail", "@user", "now"}},
        {"ann@mail.example.com.foo x",
         {"ann", "mail", "example", "com", "foo", "x"},
         {"ann", "@mail.example.com", "foo", "x"}},
        {"www . example.com", {"www", "example", "com"}, {"www", "example.com"}},
        {"a.b.com", {"a", "b", "com"}, {"a.b.com"}},
        {"notes.txt\nnext", {"notes", "txt", "next"}, {"notes.txt", "next"}},
        {"example.\ncom", {"example", "com"}, {"example", "com"}},
    };
    for (const auto &c : cases) {
        const ScriptContent content = contentOf(QString::fromUtf8(c.text), c.words);
        const QList<ScriptWord> joined = englishJoinedWords(content.rawText, content.words);
        EXPECT_EQ(textsOf(joined), c.joined) << c.text;
        // A joined word must be an exact slice of the raw text, end offset excluded, because later
        // steps point back into the script by these offsets.
        for (const ScriptWord &word : joined)
            EXPECT_EQ(content.rawText.mid(word.startCharIndex, word.endCharIndex - word.startCharIndex), word.text);
    }

    // A joined word keeps the word index of its first part.
    const ScriptContent content = contentOf(QStringLiteral("see example.com now"), {"see", "example", "com", "now"});
    const QList<ScriptWord> joined = englishJoinedWords(content.rawText, content.words);
    ASSERT_EQ(joined.size(), 3);
    // The joined word takes index 1 and the part with index 2 disappears. The words after it are
    // not renumbered, so "now" keeps 3.
    EXPECT_EQ(joined.at(1).wordIndex, 1);
    EXPECT_EQ(joined.at(2).wordIndex, 3);

    // A prefix the segmenter kept as a word of its own is taken over, not doubled.
    ScriptContent separate = contentOf(QStringLiteral("@user"), {"@", "user"});
    // The single result covers both input words; keeping the "@" as well would read the sign
    // twice.
    EXPECT_EQ(textsOf(englishJoinedWords(separate.rawText, separate.words)), QStringList({"@user"}));

    // A slash straight after a letter separates two words and is no prefix.
    EXPECT_EQ(handlePrefixStart(QStringLiteral("x/y"), ScriptWord{"y", 2, 3, 0, 1}), std::nullopt);
    EXPECT_EQ(handlePrefixStart(QStringLiteral("x@y"), ScriptWord{"y", 2, 3, 0, 1}), 1);
    EXPECT_TRUE(isPrefixBoundary(QStringLiteral("</a"), 1));
    EXPECT_FALSE(isPrefixBoundary(QStringLiteral("a/b"), 1));
    // Takes off one sign, not the whole run.
    EXPECT_EQ(stripHandlePrefix(QStringLiteral("@@x")), QStringLiteral("@x"));
}

// A day is often written as a plain number but said as an ordinal, so "March 5" must match "fifth"
// as well as "five".
TEST(EnglishUnitCompilerTest, DayAfterMonthGetsOrdinalReadings)
{
    const EnglishLanguagePack pack = legibleEnglishPack();
    // The ordinal adds two readings after the existing ones: the key of the written form ("5th")
    // and the spoken words. Month names match in any case, in short form with a dot, and as whole
    // words, so "marching" doesn't count. The numbers 32 and 100 are no days, and a line break
    // between month and number cuts the link.
    const struct {
        const char *text;
        QStringList words;
        const char *day;
        QStringList readings;
    } cases[] = {
        {"March 5", {"March", "5"}, "5", {"NUM_5", "FIVE", "5th|t000|5th", "FIFTH"}},
        {"Mar. 21", {"Mar", "21"}, "21", {"NUM_2 NUM_1", "TWENTY ONE", "TWO ONE", "21st|s300|21st", "TWENTY FIRST"}},
        {"may 11", {"may", "11"}, "11", {"NUM_1 NUM_1", "ELEVEN", "ONE ONE", "11th|t000|11th", "ELEVENTH"}},
        {"March 32", {"March", "32"}, "32", {"NUM_3 NUM_2", "THIRTY TWO", "THREE TWO"}},
        {"March 100", {"March", "100"}, "100", {"NUM_1 NUM_0 NUM_0", "ONE HUNDRED", "ONE ZERO ZERO"}},
        {"March\n5", {"March", "5"}, "5", {"NUM_5", "FIVE"}},
        {"marching 5", {"marching", "5"}, "5", {"NUM_5", "FIVE"}},
    };
    for (const auto &c : cases) {
        const QList<ScriptUnit> units = pack.compileUnits(contentOf(QString::fromUtf8(c.text), c.words));
        const ScriptUnit *day = unitWithSource(units, QString::fromLatin1(c.day));
        // Has to end the test on failure, since the pointer is dereferenced on the next line.
        ASSERT_NE(day, nullptr) << c.text;
        EXPECT_EQ(readingsOf(*day), c.readings) << c.text << "\n" << str(readingsOf(*day));
    }

    // A unit that already holds ten readings keeps them.
    ScriptUnit full{0, QStringLiteral("5"), 6, 7, {}, 1.0};
    // Ten equals the pack's maxReadingAlternatives, so the list is full before the date rule runs.
    for (int i = 0; i < 10; ++i)
        full.alternatives.append(Reading{ReadingToken{QStringLiteral("R%1").arg(i), AlignmentTokenKind::text, {}}});
    const QList<ScriptWord> words{ScriptWord{"March", 0, 5, 0, 0}, ScriptWord{"5", 6, 7, 0, 1}};
    // The ordinals are left out rather than pushing out readings that are already there.
    EXPECT_EQ(readingsOf(addDateOrdinalReadings(pack.pronouncer(), {full}, words).first()), readingsOf(full));
}

// Checks that joined words, their readings, the weights and the positions survive the whole
// compilation together.
TEST(EnglishUnitCompilerTest, CompilesThroughTheSharedCompilation)
{
    const EnglishLanguagePack pack = legibleEnglishPack();
    // Two blanks hold no words, so there is nothing to compile, although the paragraph break at
    // offset 2 is set.
    EXPECT_TRUE(pack.compileUnits(ScriptContent{QStringLiteral("  "), {}, {2}}).isEmpty());

    const QList<ScriptUnit> units =
        pack.compileUnits(contentOf(QStringLiteral("Dr. Smith paid $ 5 at example.com"),
                                    {"Dr", "Smith", "paid", "$", "5", "at", "example", "com"}));
    QStringList sources;
    for (const ScriptUnit &unit : units)
        sources.append(unit.source);
    // Eight words become six units: the sign joins its number, and "example" joins "com". "Dr"
    // stays without its dot, because it expands either way.
    EXPECT_EQ(sources, QStringList({"Dr", "Smith", "paid", "$ 5", "at", "example.com"}));
    EXPECT_EQ(readingsOf(units.at(0)), QStringList({"DOCTOR", "DRIVE", "dr|d600|dr"}));
    EXPECT_EQ(readingsOf(units.at(3)).first(), QStringLiteral("SYM_CUR_$ NUM_5"));
    EXPECT_DOUBLE_EQ(units.at(4).weight, 0.35); // a stop word
    // "example.com" starts after the 22 characters of "Dr. Smith paid $ 5 at " and is 11 long, so
    // its end, which is excluded, is 33.
    EXPECT_EQ(units.at(5).start, 22);
    EXPECT_EQ(units.at(5).end, 33);
}

// Compiles an English script of our own through preprocessing and the script
// compiler and compares every unit with the stored form. Set
// ORATELLE_UPDATE_GOLDEN=1 to rewrite the stored form after a deliberate change.
TEST(EnglishUnitCompilerTest, GoldenScript)
{
    const QString fixtures = QStringLiteral(ENGLISH_FIXTURE_DIR);
    QFile scriptFile(fixtures + QStringLiteral("/golden_script.txt"));
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    static ChineseWordSegmenter segmenter;
    // The segmenter has to be set up before the preprocessor uses it.
    segmenter.initChineseWordSegmenter();
    const TextPreprocessor preprocessor(segmenter);
    const PreprocessedScript script = preprocessor.preprocessScriptText(QString::fromUtf8(scriptFile.readAll()));

    const EnglishLanguagePack pack = legibleEnglishPack();
    const CompiledScript compiled = compileScriptForAlignment(script.content, pack);
    QString actual;
    QTextStream out(&actual);
    for (const ScriptUnit &unit : compiled.units) {
        // One line per unit with its index, half-open range, source and weight, followed by its
        // readings indented and in order. Changing this layout makes the stored file differ even
        // when the units are the same.
        out << unit.index << " [" << unit.start << ", " << unit.end << ") \"" << unit.source << "\" w=" << unit.weight
            << "\n";
        for (const Reading &reading : unit.alternatives)
            out << "    " << renderReading(reading) << "\n";
    }
    // Whitespace and punctuation spans are left out, so changes to these alone don't show up in
    // the comparison.
    for (const StructuralSpan &span : compiled.structuralSpans) {
        if (span.kind != StructuralSpanKind::whitespace && span.kind != StructuralSpanKind::punctuation)
            out << describeStructuralSpan(span) << "\n";
    }
    out.flush();

    const QString goldenPath = fixtures + QStringLiteral("/golden_units.txt");
    // The test asks whether the variable is set, not what it holds, so any value rewrites the
    // file. The file is then read back below, which means an update run compares the new text with
    // itself.
    if (qEnvironmentVariableIsSet("ORATELLE_UPDATE_GOLDEN")) {
        // Closed at the end of this block, so the new content is on disk before the file is opened
        // again for reading.
        QFile golden(goldenPath);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(actual.toUtf8());
    }
    QFile golden(goldenPath);
    // Reading and writing both work without text mode, so line endings are compared exactly as
    // stored.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}
