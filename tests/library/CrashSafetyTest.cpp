// A process killed in the middle of a save loses at most that save and leaves
// a valid database. The test binary runs itself as the writer.
#include "support/library/DatabaseTestSupport.h"

#include "library/ScriptCollection.h"
#include "library/SqliteConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

namespace {
constexpr const char *childDirectoryVariable = "ORATELLE_CRASH_WRITER_DIR";
}

// The writer: saves 10 KB scripts one transaction at a time and reports each
// commit on stdout until it is killed. Only run through the test below.
TEST(DatabaseCrashSafety, DISABLED_WriterChild)
{
    const QString directory = qEnvironmentVariable(childDirectoryVariable);
    ASSERT_FALSE(directory.isEmpty());
    auto db = openTestDatabase(directory);
    const QString content(10 * 1024, QLatin1Char('w'));
    for (qint64 n = 1;; ++n) {
        db->writeTxn([&] {
            scriptsCollection(*db).put(
                makeScript(QStringLiteral("Script %1").arg(n), QStringLiteral("uuid-%1").arg(n), utcAt(1), content));
        });
        std::printf("committed %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}

TEST(DatabaseCrashSafety, KilledWriterLeavesAValidDatabase)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(childDirectoryVariable), dir.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DatabaseCrashSafety.DISABLED_WriterChild")});
    ASSERT_TRUE(child.waitForStarted());

    qint64 lastReported = 0;
    QByteArray pending;
    while (lastReported < 50) {
        ASSERT_TRUE(child.waitForReadyRead()) << child.readAllStandardError().toStdString();
        pending += child.readAllStandardOutput();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            if (line.startsWith("committed "))
                lastReported = line.mid(10).toLongLong();
        }
    }
    child.kill(); // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(child.waitForFinished());

    auto db = openTestDatabase(dir.path());
    EXPECT_EQ(db->connection().queryText("PRAGMA integrity_check"), QStringLiteral("ok"));
    const qint64 stored = scriptsCollection(*db).count();
    EXPECT_GE(stored, lastReported);
    // Every stored script is whole.
    SqliteStatement partial(db->connection(), "SELECT COUNT(*) FROM OraScript WHERE length(content) <> 10240");
    ASSERT_TRUE(partial.step());
    EXPECT_EQ(partial.int64(0), 0);
}
