// Word counting and the speech-rate tracker.
#include "teleprompter/follow/SpeechRate.h"

#include <gtest/gtest.h>

namespace {

// A run of Latin letters or digits counts once, with an inner apostrophe kept inside the word,
// while ideographs and kana count singly: "AI 时代" is 1 + 2 = 3.
TEST(SpeechRateTest, SpokenWordsCountLatinWordsAndEachIdeographOrKana)
{
    struct Case {
        const char *text;
        int words;
    } cases[] = {
        {"", 0},
        {"Hello world", 2},
        {"don't stop, it's 2024", 4},
        {"rock'n'roll", 2},
        {"今天天气", 4},
        {"ひらがなカタカナ", 8},
        {"AI 时代", 3},
        {"   ", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countSpokenWords(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(SpeechRateTest, TheTrackerWeighsRecentSamplesAndKeepsTen)
{
    SpeechRateTracker tracker;
    tracker.addSpeechRateSample(2, 1'000'000);
    tracker.addSpeechRateSample(4, 1'000'000);
    // Later samples weigh more: (1 × 2 + 2 × 4) / 3 = 10/3, while the plain average of 2 and 4
    // stays 3.
    EXPECT_NEAR(tracker.currentWordsPerSecond(), 10.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(tracker.speechRateStatsOf().averageWordsPerSecond, 3.0);

    // Implausible or empty samples are ignored.
    tracker.addSpeechRateSample(12, 1'000'000);
    tracker.addSpeechRateSample(0, 1'000'000);
    tracker.addSpeechRateSample(1, 999);
    EXPECT_EQ(tracker.samples().size(), 2);

    // Thirteen samples have been accepted by the end; keeping ten drops 2, 4 and the loop's first
    // 1, so the list starts at 2.
    for (int i = 0; i < 11; ++i)
        tracker.addSpeechRateSample(i % 5 + 1, 1'000'000);
    EXPECT_EQ(tracker.samples().size(), 10);
    EXPECT_DOUBLE_EQ(tracker.samples().first(), 2.0); // the eleventh sample pushed out the oldest ones
    tracker.resetSpeechRateTracker();
    EXPECT_TRUE(tracker.samples().isEmpty());
    EXPECT_EQ(tracker.speechRateStatsOf(), SpeechRateStats{});
}

} // namespace
