/*
 * Plays fixture texts through a simulated reading and holds the follower's position to quality
 * bounds. Each test goes through runScenario, which prints the metrics before the test checks
 * them, so the numbers can be read even when a bound fails. The seeds are fixed in the tests, and
 * the bounds loosen from clean to noisy reading.
 */
#include "support/FakeClock.h"
#include "support/alignment/FollowSimulator.h"

#include <gtest/gtest.h>

using namespace followsim;

namespace {

Metrics runScenario(const QString &fixture, const Scenario &scenario)
{
    const QString text = readFixture(fixture);
    // An empty text marks the test as failed but does not stop it; the simulation still runs.
    EXPECT_FALSE(text.isEmpty()) << fixture.toStdString();
    FollowSimulation simulation(text, scenario);
    const Metrics m = simulation.run(FakeClock());
    std::printf("[quality] %s %s seed %llu: %s\n", qPrintable(fixture), qPrintable(scenario.name),
                static_cast<unsigned long long>(scenario.seed), qPrintable(m.summary()));
    return m;
}

} // namespace

TEST(FollowingQuality, CleanReadingFollowsWithoutFalseJumps)
{
    for (const char *fixture : {"annual_review.txt", "science_lecture.txt"}) {
        const Metrics m = runScenario(QString::fromLatin1(fixture), cleanReading(1));
        EXPECT_EQ(m.falseJumps, 0) << fixture;
        EXPECT_LE(m.maxOvershoot, 20) << fixture; // a unit may lock while its last characters are spoken
        EXPECT_GE(m.within30, 0.95) << fixture;
        // The lock may trail the true position by at most 10: for a truth of 500, 490 passes and
        // 489 fails.
        EXPECT_GE(m.finalLocked, m.finalTruth - 10) << fixture;
    }
}

TEST(FollowingQuality, NoisyRecognitionStillFollows)
{
    const Metrics m = runScenario(QStringLiteral("evening_news.txt"), noisyReading(7));
    EXPECT_EQ(m.falseJumps, 0);
    EXPECT_LE(m.maxOvershoot, 25);
    EXPECT_GE(m.within30, 0.9);
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}

TEST(FollowingQuality, MixedScriptWithLatinNamesAndAmounts)
{
    const Metrics m = runScenario(QStringLiteral("product_launch.txt"), noisyReading(5));
    EXPECT_EQ(m.falseJumps, 0);
    EXPECT_GE(m.within30, 0.9);
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}

TEST(FollowingQuality, RecoversAfterASkippedParagraph)
{
    const Metrics m = runScenario(QStringLiteral("annual_review.txt"), disruptedReading(3));
    EXPECT_EQ(m.falseJumps, 0);
    // Stops the test when no recovery was measured, since the next line dereferences the optional.
    ASSERT_TRUE(m.skipRecoverySeconds);
    EXPECT_LE(*m.skipRecoverySeconds, 10.0);
    EXPECT_LE(m.longestStallSeconds, 10.0);
    EXPECT_GE(m.finalLocked, m.finalTruth - 30);
}
