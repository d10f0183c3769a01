/*
 * Checks how failures become crash blocks in the application log. Errors enter by a direct report,
 * an exception thrown during event delivery, a critical Qt message, a wrapped task or a thread
 * that dies, and come out as a log event tagged [CrashHandler]. The fixture collects those events
 * and the errors handed to the presenter, with the clock pinned so that times can be compared as
 * text. The clock, listener, presenter and network filter are shared by the whole process, so they
 * are set before each fixture test and taken back after it.
 */
#include "core/CrashCapture.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/LoggingBuild.h"
#include "support/FakeClock.h"
#include "support/TestWait.h"

#include <QMetaObject>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {
class CrashCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        listenerId = appLogger().addListener([this](const LogEvent &event) {
            // Other log lines are passed over, so the block counts in the tests are not disturbed
            // by ordinary logging.
            if (event.message.contains(QStringLiteral("[CrashHandler]")))
                blocks.push_back(event);
        });
        setFrameworkErrorPresenter([this](const QString &error) { presented << error; });
        setCrashNetworkErrorFilter(
            [](const QString &error) { return error.toLower().contains(QStringLiteral("connection refused")); });
    }
    void TearDown() override
    {
        // The listener and the presenter capture this, and the clock is a member, so they have to
        // be detached before the fixture is destroyed.
        appLogger().removeListener(listenerId);
        setAppClock(nullptr);
        setFrameworkErrorPresenter({});
        setCrashNetworkErrorFilter({});
    }
    FakeClock clock{QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123))};
    std::vector<LogEvent> blocks;
    QStringList presented;
    int listenerId = 0;
};

// Delivers an event through the same guarded path CrashCapturingApplication::notify uses.
bool deliverGuarded(QObject *receiver, QEvent *event)
{
    // The lambda does the real delivery; when the receiver throws, the wrapper reports the
    // exception and gives back false in place of notify's result. The event is passed separately
    // because its type decides which kind of error is reported.
    return deliverEventReportingErrors(event, [&] { return QCoreApplication::instance()->notify(receiver, event); });
}

class ThrowingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // One type from each side of that split: MetaCall is reported as a platform error, a mouse
        // press as a framework error. Other events get QObject's normal handling.
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::MouseButtonPress)
            throw std::runtime_error("slot failed");
        return QObject::event(event);
    }
};
} // namespace

TEST_F(CrashCaptureTest, BlockHasTheFixedShape)
{
    const QString block =
        formatCrashBlock(kPlatformErrorKind, QStringLiteral("boom"), QStringLiteral("#0 a\n#1 b"),
                         QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123)), QStringLiteral("linux X"));
    EXPECT_EQ(block, QStringLiteral("=== PlatformError 捕获 ===\n"
                                    "时间: 2025-03-04 05:06:07.123\n"
                                    "平台: linux X\n"
                                    "错误: boom\n"
                                    "堆栈: #0 a\n#1 b\n"
                                    "==================\n"));
    // The second argument supplies the microseconds after the milliseconds: .123 and 456 give
    // .123456.
    EXPECT_EQ(formatCrashTime(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123)), 456),
              QStringLiteral("2025-03-04 05:06:07.123456"));
}

TEST_F(CrashCaptureTest, ReportWritesOneErrorBlockUnlessNetworkError)
{
    // The fixture's filter lowercases the text before searching it, so the capital C still matches
    // and no block is written.
    reportCrash(QStringLiteral("SocketException: Connection refused"), QString(), kPlatformErrorKind);
    EXPECT_TRUE(blocks.empty());
    reportCrash(QStringLiteral("bad state"), QStringLiteral("#0 main"), kFrameworkErrorKind);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].level, LogLevel::error);
    EXPECT_EQ(blocks[0].error, QStringLiteral("bad state"));
    // The comparison stops at the platform label, so the text of the machine running the test does
    // not matter.
    EXPECT_TRUE(
        blocks[0].message.startsWith(QStringLiteral("[05:06:07.123] [CrashHandler] === FrameworkError 捕获 ===\n"
                                                    "时间: 2025-03-04 05:06:07.123\n平台: ")));
}

TEST_F(CrashCaptureTest, ExceptionInAQueuedSlotIsReportedOnceAndTheAppKeepsRunning)
{
    ThrowingObject object;
    // A queued slot arrives as a MetaCall event: a platform error.
    QEvent metaCall(QEvent::MetaCall);
    // The event is delivered directly rather than posted, so the block is already there when the
    // call returns.
    EXPECT_FALSE(deliverGuarded(&object, &metaCall));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].message.contains(QStringLiteral("=== PlatformError 捕获 ===\n")));
    EXPECT_TRUE(blocks[0].message.contains(QStringLiteral("错误: slot failed\n")));
    EXPECT_TRUE(presented.isEmpty());

    // Input handling failures are framework errors and also get the default console report.
    QEvent press(QEvent::MouseButtonPress);
    EXPECT_FALSE(deliverGuarded(&object, &press));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[1].message.contains(QStringLiteral("=== FrameworkError 捕获 ===\n")));
    EXPECT_EQ(presented, QStringList{QStringLiteral("slot failed")});

    // The event loop still runs afterwards.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran; }));
}

TEST_F(CrashCaptureTest, QtCriticalMessagesBecomeFrameworkErrors)
{
    installCrashHandlers();
    installCrashHandlers(); // a second call changes nothing
    qCritical("critical failure");
    qCritical("Connection refused by peer");
    qWarning("just a warning");
    // One block covers three rules: the double installation does not report twice, the filter also
    // applies to Qt messages, and a warning is not a crash.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].message.contains(QStringLiteral("=== FrameworkError 捕获 ===\n")));
    EXPECT_TRUE(blocks[0].message.contains(QStringLiteral("错误: critical failure\n")));
}

TEST_F(CrashCaptureTest, RunReportingErrorsCatchesNonStandardExceptions)
{
    EXPECT_TRUE(runReportingErrors([] {}, QStringLiteral("task")));
    // An int has no what() to quote, so the block carries a fixed text after the task's label:
    // "task: unknown exception".
    EXPECT_FALSE(runReportingErrors([] { throw 42; }, QStringLiteral("task")));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].message.contains(QStringLiteral("错误: task: unknown exception\n")));
}

// A logging build writes the block before the process ends; the build users run writes none.
TEST(CrashCaptureDeathTest, AnExceptionEscapingAThreadEndsTheProcessWithABlockOnlyInALoggingBuild)
{
    // The threadsafe style runs the test binary afresh for the child process, which suits a
    // statement that starts a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto escape = [] {
        installCrashHandlers();
        // An exception that leaves a thread's function calls std::terminate, so join() does not
        // return and the process dies here.
        std::thread([] { throw std::runtime_error("escaped from a thread"); }).join();
    };
    if (loggingBuild) {
        // The (.|\n)* parts let the pattern run across the lines of the block.
        EXPECT_DEATH(escape(), "=== PlatformError (.|\n)*escaped from a thread\n(.|\n)*==================");
    } else {
        EXPECT_DEATH(escape(), testing::Not(testing::HasSubstr("=== PlatformError")));
    }
}
