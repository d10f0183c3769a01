// English following quality on fixed seeds; thresholds leave a margin over the
// figures measured when they were set (the wider sweep is in bench_alignment).
#include "support/FakeClock.h"
#include "support/alignment/EnglishSpeech.h"
#include "support/alignment/FollowSimulator.h"

#include <gtest/gtest.h>

using namespace followsim;

namespace {

// Each test plays one planned reading through the aligner and checks the resulting Metrics. The
// lexicon is shared by the suite, while run() builds a new FollowSimulation per call, so no lock
// position carries over between readings.
class EnglishFollowingQuality : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The lexicon outlives the suite, so a repeated run in the same process keeps the loaded
        // one.
        if (!s_lexicon)
            s_lexicon = EnglishSpeech::appLexicon();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp() makes the framework skip the test body, so no reading runs
        // with an empty dictionary.
        if (s_lexicon->entries().isEmpty())
            FAIL() << "the generated pronunciation dictionary is not in the build tree";
    }

    static Metrics run(const QString &fixture, const Scenario &scenario)
    {
        const QString text = readFixture(fixture);
        // ASSERT_ macros need a void function and this one returns Metrics, so a missing fixture
        // is reported and the run still goes on.
        EXPECT_FALSE(text.isEmpty()) << fixture.toStdString();
        FollowSimulation simulation(text, englishReading(scenario), std::make_shared<EnglishSpeech>(*s_lexicon));
        const Metrics m = simulation.run(FakeClock());
        std::printf("[quality] %s %s seed %llu: %s\n", qPrintable(fixture), qPrintable(scenario.name),
                    static_cast<unsigned long long>(scenario.seed), qPrintable(m.summary()));
        return m;
    }

    static inline std::optional<EnglishLexicon> s_lexicon;
};

} // namespace

TEST_F(EnglishFollowingQuality, CleanReadingFollowsWithoutFalseJumps)
{
    for (const char *fixture : {"en_quarterly_update.txt", "en_product_keynote.txt"}) {
        const Metrics m = run(QString::fromLatin1(fixture), cleanReading(1));
        EXPECT_EQ(m.falseJumps, 0) << fixture;
        // A word, or a number said in several words, may lock while it is still being said.
        EXPECT_LE(m.maxOvershoot, 30) << fixture;
        EXPECT_GE(m.within30, 0.98) << fixture;
        // A stall is timed from its first lagging observation, so one late observation on its own
        // still gives 0. Two in a row, both more than 30 characters behind, would fail.
        EXPECT_EQ(m.longestStallSeconds, 0.0) << fixture;
        EXPECT_GE(m.finalLocked, m.finalTruth - 10) << fixture;
    }
}

TEST_F(EnglishFollowingQuality, NoisyRecognitionStillFollows)
{
    // Homophones, near sounds, numbers as words, contractions, fillers, ad-libs.
    const Metrics m = run(QStringLiteral("en_science_talk.txt"), noisyReading(7));
    EXPECT_EQ(m.falseJumps, 0);
    EXPECT_LE(m.maxOvershoot, 30);
    EXPECT_GE(m.within30, 0.93);
    EXPECT_LE(m.longestStallSeconds, 8.0);
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}

TEST_F(EnglishFollowingQuality, RecoversAfterASkippedParagraph)
{
    const Metrics m = run(QStringLiteral("en_quarterly_update.txt"), disruptedReading(3));
    EXPECT_EQ(m.falseJumps, 0);
    // The value is empty if no skip was planned or the lock never caught up, so this must stop the
    // test before the next line reads it.
    ASSERT_TRUE(m.skipRecoverySeconds);
    EXPECT_LE(*m.skipRecoverySeconds, 10.0);
    EXPECT_LE(m.longestStallSeconds, 10.0);
    EXPECT_GE(m.within30, 0.93);
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}

TEST_F(EnglishFollowingQuality, FollowsASkipAheadWithinTheReanchorReach)
{
    // Word 800 of the three scripts read as one, then 60 words skipped.
    const QString text = readFixture(QStringLiteral("en_quarterly_update.txt")) + QLatin1Char('\n') +
                         readFixture(QStringLiteral("en_science_talk.txt")) + QLatin1Char('\n') +
                         readFixture(QStringLiteral("en_product_keynote.txt"));
    Scenario scenario = englishReading(cleanReading(5));
    scenario.jumpAtUnit = 800;
    scenario.jumpUnits = 60;
    scenario.maxSeconds = 420;
    // Built directly because run() takes the name of a single fixture and this text is joined from
    // three.
    FollowSimulation simulation(text, scenario, std::make_shared<EnglishSpeech>(*s_lexicon));
    const Metrics m = simulation.run(FakeClock());
    std::printf("[quality] far skip +60: %s\n", qPrintable(m.summary()));
    // Guards the dereference below.
    ASSERT_TRUE(m.skipRecoverySeconds);
    EXPECT_LE(*m.skipRecoverySeconds, 8.0);
    EXPECT_EQ(m.falseJumps, 0);
    EXPECT_LE(m.maxOvershoot, 30);
}
