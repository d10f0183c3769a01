// The text arithmetic of manual jumps.
#include "teleprompter/follow/FollowPositions.h"

#include <gtest/gtest.h>

namespace {

// The words are identical placeholders. The expected values below depend on how many there are and
// on the text length, not on their positions.
ScriptContent contentOf(const QString &text, int words, QList<int> breaks = {})
{
    ScriptContent content;
    content.rawText = text;
    for (int i = 0; i < words; ++i)
        content.words.append(ScriptWord{QStringLiteral("w"), 0, 1, 0, i});
    content.paragraphBreaks = breaks;
    return content;
}

TEST(FollowPositionsTest, APhraseStartsAfterTheNearestMarkBeforeTheIndex)
{
    // A space counts as a mark too: from 22 the nearest one is at 18, so the phrase starts at 19
    // and not at 12. The full-width comma at 29 gives 30. The text has 32 characters, so 33 and
    // 100 lie past its end and are treated as the end.
    const QString text = QStringLiteral("First part, second part. 第三部分，第四");
    struct Case {
        qint64 n;
        qint64 start;
    } cases[] = {{0, 0}, {3, 0}, {12, 12}, {16, 12}, {22, 19}, {29, 25}, {33, 30}, {100, 30}};
    for (const Case &c : cases)
        EXPECT_EQ(phraseStartBefore(text, c.n), c.start) << c.n;
    EXPECT_EQ(phraseStartBefore(QString(), 5), 0);
}

// 500 characters over 100 words make five per word. Rate 5 is then 25 characters a second, and two
// seconds ahead of 100 is 150; rate 3 is 15 a second, and three seconds give 145. At rate 0 the
// minimum lead applies, 48 for English and 20 otherwise. A break at 110 cuts 150 down to 140, and
// a text of 120 characters cuts 148 down to 120.
TEST(FollowPositionsTest, ThePredictionLooksAheadAndStopsNearParagraphBreaks)
{
    const QString long500(500, QLatin1Char('a'));
    struct Case {
        const char *name;
        ScriptContent content;
        qint64 a;
        double rate;
        bool english;
        qint64 predicted;
    } cases[] = {
        {"English minimum lead", contentOf(long500, 100), 100, 0.0, true, 148},
        {"Chinese minimum lead", contentOf(long500, 100), 100, 0.0, false, 120},
        {"break inside the text spills", contentOf(long500, 100, {130}), 100, 0.0, true, 148},
        {"spill is bounded", contentOf(long500, 100, {110}), 100, 5.0, false, 140},
        {"rate five, five chars per word", contentOf(long500, 100), 100, 5.0, false, 150},
        {"slow rate looks three seconds", contentOf(long500, 100), 100, 3.0, false, 145},
        {"no words count one char each", contentOf(long500, 0), 100, 0.0, false, 120},
        {"end of text", contentOf(QString(120, QLatin1Char('a')), 10), 100, 0.0, true, 120},
    };
    for (const Case &c : cases)
        EXPECT_EQ(predictedIndexAfter(c.content, c.a, c.rate, c.english), c.predicted) << c.name;
}

TEST(FollowPositionsTest, TheInitialLeadIsShortForShortScripts)
{
    EXPECT_EQ(initialPredictedLead(500, true), 48);
    EXPECT_EQ(initialPredictedLead(500, false), 20);
    // The lead is capped by the script length, so it cannot point past a text of 10 characters.
    EXPECT_EQ(initialPredictedLead(10, true), 10);
    EXPECT_EQ(initialPredictedLead(0, false), 0);
    // The search is strict: from 10 the break at 10 itself is passed over for 20. From 20 no break
    // is left, and the text length of 50 stands in.
    EXPECT_EQ(nextParagraphBreakAfter(contentOf(QString(50, QLatin1Char('a')), 1, {10, 20}), 10), 20);
    EXPECT_EQ(nextParagraphBreakAfter(contentOf(QString(50, QLatin1Char('a')), 1, {10, 20}), 20), 50);
}

} // namespace
