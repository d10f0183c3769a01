// Japanese following quality on fixed seeds, with the app's lexicon; thresholds
// leave a margin over the figures measured when they were set.
#include "support/FakeClock.h"
#include "support/alignment/JapaneseSpeech.h"

#include <gtest/gtest.h>

using namespace followsim;

namespace {

// Plays Japanese scripts through the aligner and judges the Metrics against fixed limits. The
// lexicon is fetched once for the suite and checked before each test, and run() starts each
// reading with a new simulation and therefore a new lock.
class JapaneseFollowingQuality : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A separate flag records the attempt, because an empty s_lexicon may also mean that
        // loading found nothing. A failed load is then not tried again.
        if (!s_loaded) {
            s_lexicon = JapaneseSpeech::appLexicon();
            s_loaded = true;
        }
    }

    void SetUp() override
    {
        // Ends the test before its body, so run() can dereference the lexicon without checking it.
        if (!s_lexicon)
            FAIL() << "the generated Japanese lexicon is not in the build tree";
    }

    static Metrics run(const QString &fixture, const Scenario &scenario)
    {
        const QString text = readFixture(fixture);
        // Only reports the problem, since fatal assertions can't be used in a function that
        // returns a value.
        EXPECT_FALSE(text.isEmpty()) << fixture.toStdString();
        FollowSimulation simulation(text, scenario, std::make_shared<JapaneseSpeech>(*s_lexicon));
        const Metrics m = simulation.run(FakeClock());
        std::printf("[quality] %s %s seed %llu: %s\n", qPrintable(fixture), qPrintable(scenario.name),
                    static_cast<unsigned long long>(scenario.seed), qPrintable(m.summary()));
        return m;
    }

    static inline bool s_loaded = false;
    static inline std::optional<JapaneseLexicon> s_lexicon;
};

} // namespace

TEST_F(JapaneseFollowingQuality, CleanReadingFollowsWithoutFalseJumps)
{
    for (const char *fixture : {"ja_product_launch.txt", "ja_weather_report.txt", "ja_school_talk.txt"}) {
        const Metrics m = run(QString::fromLatin1(fixture), cleanReading(1));
        EXPECT_EQ(m.falseJumps, 0) << fixture;
        // Stricter than the 30 characters that count as a false jump, so a smaller overshoot fails
        // here first.
        EXPECT_LE(m.maxOvershoot, 20) << fixture;
        EXPECT_GE(m.within30, 0.98) << fixture;
        EXPECT_GE(m.finalLocked, m.finalTruth - 10) << fixture;
    }
}

TEST_F(JapaneseFollowingQuality, KanaRewritesLostMarksAndNumeralsStillFollow)
{
    // Kanji heard as kana and back, ー and っ dropped, は written わ, digits as kanji numerals.
    for (const char *fixture : {"ja_weather_report.txt", "ja_product_launch.txt"}) {
        const Metrics m = run(QString::fromLatin1(fixture), noisyReading(7));
        EXPECT_EQ(m.falseJumps, 0) << fixture;
        EXPECT_LE(m.maxOvershoot, 25) << fixture;
        EXPECT_GE(m.within30, 0.95) << fixture;
        EXPECT_GE(m.finalLocked, m.finalTruth - 30) << fixture;
    }
}

TEST_F(JapaneseFollowingQuality, RecoversAfterASkippedParagraph)
{
    const Metrics m = run(QStringLiteral("ja_product_launch.txt"), disruptedReading(3));
    EXPECT_EQ(m.falseJumps, 0);
    // Must come before the dereference: the value is empty when the lock never reached the text
    // after the skip.
    ASSERT_TRUE(m.skipRecoverySeconds);
    EXPECT_LE(*m.skipRecoverySeconds, 10.0);
    EXPECT_LE(m.longestStallSeconds, 10.0);
    // Checks that the lock also keeps up after the recovery, up to the last observation.
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}
