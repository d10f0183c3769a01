/*
 * Checks which neighbouring words of a script are joined into one and which stay apart. wordsOf
 * cuts a text into small words with offsets, mergeScriptWords joins them by looking at the text
 * between them, and the tests compare the resulting word texts. A joined word keeps the separators
 * of the source, so its text can be longer than its parts put together.
 */
#include "language/ScriptWordMerger.h"

#include <gtest/gtest.h>

namespace {

// Words of a text: maximal runs of ASCII letters and digits, and single CJK characters
// (or the given pieces, for Chinese), paragraph = line number.
QList<ScriptWord> wordsOf(const QString &text, const QStringList &pieces = {})
{
    QList<ScriptWord> words;
    int paragraph = 0;
    int i = 0;
    int pieceIndex = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            ++paragraph;
        // Pieces are used up in order, and each must begin exactly at i. Non-ASCII text that no
        // piece matches is stepped over and gives no word.
        if (!pieces.isEmpty() && pieceIndex < pieces.size() && text.mid(i).startsWith(pieces.at(pieceIndex))) {
            const int end = i + int(pieces.at(pieceIndex).size());
            // The size is read before the append, so the last field equals the position of the new
            // word in the list.
            words.append({pieces.at(pieceIndex++), i, end, paragraph, int(words.size())});
            i = end;
            continue;
        }
        if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
            int j = i;
            while (j < text.size() && text.at(j).unicode() < 0x80 && text.at(j).isLetterOrNumber())
                ++j;
            words.append({text.mid(i, j - i), i, j, paragraph, int(words.size())});
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

QStringList merged(const QString &text, const QStringList &pieces = {})
{
    QStringList result;
    for (const ScriptWord &word : ScriptWordMerger::mergeScriptWords(text, wordsOf(text, pieces)))
        result << word.text;
    return result;
}

} // namespace

TEST(ScriptWordMergerTest, NumbersAmountsAndTimes)
{
    // A chain that does not fit is left apart as a whole: 12:30:45 gives three words, not 12:30
    // and 45. Ranges matter too, since hour 25, minute 60, denominator 65 and numerator 0 block
    // the join. An amount such as $5 does not take up a percent sign.
    const QList<std::pair<QString, QStringList>> cases{
        {"1,000,000.50", {"1,000,000.50"}},
        {"$5.99", {"$5.99"}},
        {"3.5%", {"3.5%"}},
        {"$5%", {"$5"}},
        {"1.2.3", {"1", "2", "3"}},
        {"12:30", {"12:30"}},
        {"12:30:45", {"12", "30", "45"}},
        {"25:10", {"25", "10"}},
        {"12:60", {"12", "60"}},
        {"3/4", {"3/4"}},
        {"12/25/2020", {"12", "25", "2020"}},
        {"1-1/2", {"1-1/2"}},
        {"1-1/2/3", {"1", "1", "2", "3"}},
        {"1/65", {"1", "65"}},
        {"0/4", {"0", "4"}},
        {"1/05", {"1", "05"}},
    };
    for (const auto &[text, expected] : cases) {
        QString source = text;
        // The currency sign is part of its word, as preprocessing leaves it.
        QStringList pieces;
        if (text.startsWith('$'))
            pieces << text.left(2);
        QList<ScriptWord> words = wordsOf(source);
        if (!pieces.isEmpty()) {
            // wordsOf skips the sign, so $5.99 starts with the word 5 at 1 to 2. Moving the start
            // to 0 and setting the text to $5 makes word and source agree again. Taking two
            // characters suits the one-digit amounts used here.
            words[0].text = pieces[0];
            words[0].startCharIndex = 0;
        }
        QStringList result;
        for (const ScriptWord &word : ScriptWordMerger::mergeScriptWords(source, words))
            result << word.text;
        EXPECT_EQ(result, expected) << text.toStdString();
    }
}

TEST(ScriptWordMergerTest, WordsLettersAndNumberPhrases)
{
    // Number words join across a space or hyphen but not across a line break, and ten twenty stays
    // apart where four two joins. Dotted single letters join up to twelve at a time, so fourteen
    // letters give a to l and then m.n. The final dot of U.S.A. stays outside the word.
    const QList<std::pair<QString, QStringList>> cases{
        {"per cent", {"per cent"}},
        {"Per-Cent", {"Per-Cent"}},
        {"don't can't it's we're I've you'll she'd I'm cat's o'clock",
         {"don't", "can't", "it's", "we're", "I've", "you'll", "she'd", "I'm", "cat's", "o", "clock"}},
        {"U.S.A.", {"U.S.A"}},
        {"A-B", {"A-B"}},
        {"AB.C", {"AB", "C"}},
        {"twenty-one and twenty one", {"twenty-one", "and", "twenty one"}},
        {"nineteen eighty four", {"nineteen eighty four"}},
        {"four two", {"four two"}},
        {"ten twenty", {"ten", "twenty"}},
        {"one and two", {"one", "and", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"a b c d e f g h i j k l m n", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"}},
        {"a.b.c.d.e.f.g.h.i.j.k.l.m.n", {"a.b.c.d.e.f.g.h.i.j.k.l", "m.n"}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(merged(text), expected) << text.toStdString();

    // Touching Latin-letter words join; a letter word touching a digit word does not.
    const QString touching = QStringLiteral("abcdef12");
    const QList<ScriptWord> pieces{{"abc", 0, 3, 0, 0}, {"def", 3, 6, 0, 1}, {"12", 6, 8, 0, 2}};
    const QList<ScriptWord> out = ScriptWordMerger::mergeScriptWords(touching, pieces);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].text, "abcdef");
    // The word 12 is second in the output but keeps index 2 from the input, so merging does not
    // renumber words.
    EXPECT_EQ(out[1].wordIndex, 2);
}

TEST(ScriptWordMergerTest, ChineseNumeralsAndInvalidWords)
{
    EXPECT_EQ(merged(QStringLiteral("一百二十五"), {QStringLiteral("一百"), QStringLiteral("二十五")}),
              QStringList{QStringLiteral("一百二十五")});
    // Touching is not enough: 一百 joins with 二十五 above, but not with a bare 二.
    EXPECT_EQ(merged(QStringLiteral("一百二"), {QStringLiteral("一百"), QStringLiteral("二")}),
              (QStringList{QStringLiteral("一百"), QStringLiteral("二")}));
    EXPECT_EQ(merged(QStringLiteral("二零二四"),
                     {QStringLiteral("二"), QStringLiteral("零"), QStringLiteral("二"), QStringLiteral("四")}),
              QStringList{QStringLiteral("二零二四")});
    // A space keeps Chinese numerals apart, unlike the English twenty one.
    EXPECT_EQ(merged(QStringLiteral("一百 二十五"), {QStringLiteral("一百"), QStringLiteral("二十五")}),
              (QStringList{QStringLiteral("一百"), QStringLiteral("二十五")}));

    const QString text = QStringLiteral("1,000");
    // The source has 000 at 2 to 5, so the word 999 contradicts its own offsets. It is passed
    // through unchanged instead of being joined into 1,000.
    const QList<ScriptWord> words{{"1", 0, 1, 0, 0}, {"999", 2, 5, 0, 1}};
    const QList<ScriptWord> out = ScriptWordMerger::mergeScriptWords(text, words);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].text, "999");
}
