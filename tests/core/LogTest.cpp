/*
 * Checks how log lines are formatted, which of them reach the listeners, and which are printed. A
 * write goes through a level function, gets its time from the application clock, and arrives at
 * the fixture's listener as an event; printing is observed separately by capturing stderr. What is
 * expected depends on loggingBuild, so the same tests hold in both kinds of build.
 */
#include "core/Log.h"
#include "core/Clock.h"
#include "core/LoggingBuild.h"
#include "support/FakeClock.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
// Pins appClock() and collects appLogger() events for one test.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        listenerId = appLogger().addListener([this](const LogEvent &event) { events.push_back(event); });
    }
    void TearDown() override
    {
        // The logger and the clock setting outlive the fixture, while the listener captures this
        // and the clock is a member, so both are detached here.
        appLogger().removeListener(listenerId);
        setAppClock(nullptr);
    }
    // Its time of day, with single digits and 5 ms, shows up zero-padded as the 07:08:09.005 in
    // the expected lines.
    FakeClock clock{QDateTime(QDate(2025, 3, 4), QTime(7, 8, 9, 5))};
    std::vector<LogEvent> events;
    int listenerId = 0;
};
} // namespace

TEST_F(LogTest, FormatsTimeOfDay)
{
    EXPECT_EQ(formatLogTime(QTime(7, 8, 9, 5)), QStringLiteral("07:08:09.005"));
    EXPECT_EQ(formatLogTime(QTime(0, 0, 0, 0)), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(formatLogTime(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59.999"));
}

TEST_F(LogTest, FormatsLinesWithAndWithoutTag)
{
    const struct {
        // No tag and an empty tag are different cases: nullopt leaves the brackets out, while an
        // empty string still prints "[]".
        std::optional<QString> tag;
        QString expected;
    } cases[] = {
        {std::nullopt, QStringLiteral("[07:08:09.005] x")},
        {QStringLiteral("Speech"), QStringLiteral("[07:08:09.005] [Speech] x")},
        {QString(), QStringLiteral("[07:08:09.005] [] x")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatLogLine(QStringLiteral("x"), c.tag), c.expected);
}

TEST_F(LogTest, FunctionsRecordTheirLevelsOnTheLogger)
{
    logWarning(QStringLiteral("w"), QStringLiteral("Settings"));
    logError(QStringLiteral("e"), QStringLiteral("Scripts"), QStringLiteral("disk full"));
    logError(QStringLiteral("plain"));
    // Written after the warning and the errors, so that events 0 to 2 are the same in both builds
    // and only a fourth one may follow.
    logDebug(QStringLiteral("d"));
    appLogger().log(LogLevel::trace, QStringLiteral("below the minimum"));

    // The build users run does not even record a debug line.
    ASSERT_EQ(events.size(), loggingBuild ? 4u : 3u);
    if (loggingBuild) {
        EXPECT_EQ(events[3].level, LogLevel::debug);
        EXPECT_EQ(events[3].message, QStringLiteral("[07:08:09.005] d"));
    }
    EXPECT_EQ(events[0].level, LogLevel::warning);
    EXPECT_EQ(events[0].message, QStringLiteral("[07:08:09.005] [Settings] w"));
    EXPECT_EQ(events[0].time, clock.now());
    EXPECT_EQ(events[1].level, LogLevel::error);
    EXPECT_EQ(events[1].message, QStringLiteral("[07:08:09.005] [Scripts] e"));
    EXPECT_EQ(events[1].error, QStringLiteral("disk full"));
    // An error logged without details carries no value at all, rather than an empty string.
    EXPECT_EQ(events[2].error, std::nullopt);
}

// A test that asks has debug lines recorded in every build; the build users run still prints none.
TEST_F(LogTest, DebugLinesAreRecordedForATestThatAsksButPrintedOnlyInALoggingBuild)
{
    // The switch is global and returns its former value, which is put back before the assertions
    // so that a failing one cannot leave it on.
    const bool before = setDebugLinesRecorded(true);
    EXPECT_TRUE(debugLinesWanted());
    testing::internal::CaptureStderr();
    logDebug(QStringLiteral("d"), QStringLiteral("Speech"));
    const std::string printed = testing::internal::GetCapturedStderr();
    setDebugLinesRecorded(before);
    // With the switch restored, whether debug lines are wanted follows the build again.
    EXPECT_EQ(debugLinesWanted(), loggingBuild);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, LogLevel::debug);
    EXPECT_EQ(events[0].message, QStringLiteral("[07:08:09.005] [Speech] d"));
    // Recording and printing are separate decisions: the event exists in both builds, the printed
    // line only in a logging one.
    EXPECT_EQ(printed, loggingBuild ? std::string("[07:08:09.005] [Speech] d\n") : std::string());
}

// What reaches the terminal: nothing from any entry point in the build users run; each line as
// formatted in a logging build.
TEST_F(LogTest, PrintsOnlyInALoggingBuild)
{
    // debugLogSink prints its text as given, with no time in front, whereas logError adds a
    // second, indented line when it has error details.
    const struct {
        const char *entry;
        std::function<void()> write;
        std::string printedWhenLogging;
    } cases[] = {
        {"logDebug", [] { logDebug(QStringLiteral("d"), QStringLiteral("Speech")); }, "[07:08:09.005] [Speech] d\n"},
        {"logWarning", [] { logWarning(QStringLiteral("w")); }, "[07:08:09.005] w\n"},
        {"logError", [] { logError(QStringLiteral("e"), QStringLiteral("Scripts"), QStringLiteral("disk full")); },
         "[07:08:09.005] [Scripts] e\n  error: disk full\n"},
        {"debugLogSink", [] { debugLogSink(QStringLiteral("🔗 [LinkService] Initializing...")); },
         "🔗 [LinkService] Initializing...\n"},
    };
    for (const auto &c : cases) {
        // Capturing starts afresh for each case, so that output is charged to the right entry
        // point, whose name is shown on failure.
        testing::internal::CaptureStderr();
        c.write();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), loggingBuild ? c.printedWhenLogging : std::string())
            << c.entry;
    }
}
