// The developer log: numbered, timed lines per named channel, at three severities.
#include "core/Log.h"
#include "core/LoggingBuild.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so what it saw last is kept
// in these globals for the tests to read.
QtMsgType lastType;
QString lastCategory;
QString lastText;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    lastType = type;
    // The category arrives as a C string in the context, so it is copied into a QString here
    // rather than kept as a pointer.
    lastCategory = QString::fromUtf8(context.category);
    lastText = text;
}

TEST(DeveloperLogTest, LinesAreNumberedAndGoToTheNamedCategoryBySeverity)
{
    QList<DeveloperLogLine> lines;
    const int id = addDeveloperLogListener([&](const DeveloperLogLine &line) { lines.append(line); });
    // On in every build where the rules ask for it.
    QLoggingCategory::setFilterRules(QStringLiteral("Oratelle.Alignment=true"));
    previousHandler = qInstallMessageHandler(captureMessage);
    struct Case {
        int level;
        // The cases pin the edge between info and warning: 899 is still info and 900 is already a
        // warning. 1000 remains a warning, and 2000 is critical.
        QtMsgType type;
    } cases[] = {{0, QtInfoMsg}, {899, QtInfoMsg}, {900, QtWarningMsg}, {1000, QtWarningMsg}, {2000, QtCriticalMsg}};
    for (const Case &c : cases) {
        developerLog(QStringLiteral("actor unavailable: crashed"), QStringLiteral("Oratelle.Alignment"), c.level);
        EXPECT_EQ(lastType, c.type) << c.level;
        EXPECT_EQ(lastCategory, QStringLiteral("Oratelle.Alignment"));
        EXPECT_TRUE(lastText.endsWith(QStringLiteral("actor unavailable: crashed"))) << lastText.toStdString();
    }
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
    // The listener goes before the next line is written, so the count of five below also proves
    // that removal works. The message handler was put back earlier still, so lastText keeps the
    // fifth line for the last check.
    removeDeveloperLogListener(id);
    developerLog(QStringLiteral("not heard"), QStringLiteral("Oratelle.Alignment"));

    ASSERT_EQ(lines.size(), 5);
    // Neighbours are compared, not fixed numbers, because the first number depends on how many
    // lines were written earlier in the process.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].sequence, lines[i - 1].sequence + 1);
    EXPECT_EQ(lines[4].level, 2000);
    EXPECT_EQ(lines[4].name, QStringLiteral("Oratelle.Alignment"));
    EXPECT_TRUE(lines[4].time.isValid());
    // The printed text opens with the same number the listener received, for instance "#5 [" for
    // sequence 5.
    EXPECT_TRUE(lastText.startsWith(QStringLiteral("#%1 [").arg(lines[4].sequence))) << lastText.toStdString();
}

// Without rules, a channel's lines reach the terminal in a logging build only; the listeners hear
// them in every build.
TEST(DeveloperLogTest, LinesArePrintedOnlyInALoggingBuildUnlessTheRulesAskForThem)
{
    int heard = 0;
    const int id = addDeveloperLogListener([&](const DeveloperLogLine &) { ++heard; });
    previousHandler = qInstallMessageHandler(captureMessage);
    // Cleared before each line, so that text left from an earlier message cannot pass for this
    // one.
    lastText.clear();
    developerLog(QStringLiteral("actor unavailable: exited"), QStringLiteral("Oratelle.Quiet"), 2000);
    EXPECT_EQ(lastText.endsWith(QStringLiteral("actor unavailable: exited")), loggingBuild) << lastText.toStdString();
    QLoggingCategory::setFilterRules(QStringLiteral("Oratelle.Quiet=true"));
    lastText.clear();
    developerLog(QStringLiteral("actor recovered"), QStringLiteral("Oratelle.Quiet"));
    EXPECT_TRUE(lastText.endsWith(QStringLiteral("actor recovered"))) << lastText.toStdString();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previousHandler);
    removeDeveloperLogListener(id);
    // Both lines were heard, including the first, which a build without logging does not print.
    EXPECT_EQ(heard, 2);
}

} // namespace
