// A library left in the Documents folder by an earlier version moves to the app's data folder
// with every script, its -wal's included, and a move cut at any step loses nothing.
#include "support/FileMode.h"
#include "support/library/DatabaseTestSupport.h"

#include "core/PreferencesStore.h"
#include "library/DatabaseSchema.h"
#include "library/DatabaseService.h"
#include "library/LibraryMove.h"
#include "library/ScriptCollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>

namespace {
constexpr const char *childVariable = "ORATELLE_LIBRARY_MOVE_CUT";
constexpr int scriptCount = 40;
constexpr int cutExitCode = 37;

const QString fileName = QLatin1String(schema::databaseFileName);

// The files a killed earlier version left in its Documents folder: the scripts are in the -wal
// only (the main file was never checkpointed), as a copy taken while the writer still ran.
void writeFormerLibrary(const QString &scratch, const QString &documents)
{
    QDir().mkpath(scratch);
    auto db = openTestDatabase(scratch);
    db->writeTxn([&] {
        for (int n = 0; n < scriptCount; ++n)
            scriptsCollection(*db).put(makeScript(QStringLiteral("Script %1").arg(n), QStringLiteral("uuid-%1").arg(n),
                                                  utcAt(n % 60), QStringLiteral("Words of script %1").arg(n)));
    });
    QDir().mkpath(documents);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        ASSERT_TRUE(
            QFile::copy(QDir(scratch).filePath(fileName + suffix), QDir(documents).filePath(fileName + suffix)));
}

QStringList libraryFilesIn(const QString &directory)
{
    return QDir(directory).entryList({fileName + QLatin1Char('*')}, QDir::Files, QDir::Name);
}

struct LibraryMoveTest : ::testing::Test {
    QTemporaryDir dir;
    QString documents = dir.filePath(QStringLiteral("Documents"));
    QString data = dir.filePath(QStringLiteral("data/Oratelle"));
    std::shared_ptr<PreferencesStore> prefs =
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));

    DatabaseService::Options options(std::function<void(LibraryMove::Step)> beforeStep = {})
    {
        DatabaseService::Options options;
        options.documentsDirectory = data;
        options.formerDirectory = documents;
        options.database.busyTimeoutMs = 0;
        options.maintenanceDelayMs = 1000000;
        options.move.beforeStep = std::move(beforeStep);
        return options;
    }

    // Opens the library as the app does at start-up; every script is there, once.
    void expectAllScriptsInTheNewPlace()
    {
        DatabaseService service(options());
        ASSERT_NO_THROW(service.openDatabase(prefs));
        EXPECT_EQ(scriptsCollection(*service.database()).count(), scriptCount);
        EXPECT_EQ(service.database()->connection().queryText("PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(service.database()->path(), QDir(data).filePath(fileName));
        // Nothing is left behind in either folder.
        EXPECT_EQ(libraryFilesIn(documents), QStringList());
        for (const QString &left : libraryFilesIn(data))
            EXPECT_TRUE(left == fileName || left.startsWith(fileName + QLatin1Char('-'))) << left.toStdString();
    }
};

const LibraryMove::Step allSteps[] = {LibraryMove::Step::copy,      LibraryMove::Step::verify,
                                      LibraryMove::Step::mark,      LibraryMove::Step::place,
                                      LibraryMove::Step::removeOld, LibraryMove::Step::finish};
} // namespace

// Runs the move and ends the process at once, with no clean-up of any kind, before the step
// named in the environment. Only run through the test below.
TEST_F(LibraryMoveTest, DISABLED_CutChild)
{
    const QStringList cut = qEnvironmentVariable(childVariable).split(QLatin1Char('|'));
    ASSERT_EQ(cut.size(), 3);
    documents = cut[1];
    data = cut[2];
    DatabaseService service(options([step = cut[0].toInt()](LibraryMove::Step now) {
        if (int(now) == step)
            std::_Exit(cutExitCode);
    }));
    service.openDatabase(prefs);
}

TEST_F(LibraryMoveTest, ScriptsOnlyInTheWalMoveWithTheLibraryAndOnlyTheUserCanReadIt)
{
    writeFormerLibrary(dir.filePath(QStringLiteral("scratch")), documents);
    // The main file alone holds none of the scripts.
    const QString mainOnly = dir.filePath(QStringLiteral("main-only"));
    QDir().mkpath(mainOnly);
    QFile::copy(QDir(documents).filePath(fileName), QDir(mainOnly).filePath(fileName));
    EXPECT_EQ(scriptsCollection(*openTestDatabase(mainOnly)).count(), 0);

    expectAllScriptsInTheNewPlace();
    EXPECT_EQ(fileModeOf(data), 0700);
    for (const QString &file : libraryFilesIn(data))
        EXPECT_EQ(fileModeOf(QDir(data).filePath(file)), 0600) << file.toStdString();
}

TEST_F(LibraryMoveTest, AMoveKilledAtAnyStepIsCompletedAtTheNextStart)
{
    for (const LibraryMove::Step step : allSteps) {
        SCOPED_TRACE(int(step));
        const QString round = dir.filePath(QStringLiteral("killed-%1").arg(int(step)));
        documents = round + QStringLiteral("/Documents");
        data = round + QStringLiteral("/data");
        writeFormerLibrary(round + QStringLiteral("/scratch"), documents);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childVariable),
                           QStringLiteral("%1|%2|%3").arg(int(step)).arg(documents, data));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=LibraryMoveTest.DISABLED_CutChild")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), cutExitCode) << child.readAll().toStdString();

        expectAllScriptsInTheNewPlace();
    }
}

TEST_F(LibraryMoveTest, AMoveThatFailsKeepsTheOldLibraryWholeAndIsRedoneAtTheNextStart)
{
    for (const LibraryMove::Step step : allSteps) {
        SCOPED_TRACE(int(step));
        const QString round = dir.filePath(QStringLiteral("failed-%1").arg(int(step)));
        documents = round + QStringLiteral("/Documents");
        data = round + QStringLiteral("/data");
        writeFormerLibrary(round + QStringLiteral("/scratch"), documents);

        DatabaseService failing(options([step](LibraryMove::Step now) {
            if (now == step)
                throw DatabaseError(QStringLiteral("disk full"));
        }));
        const bool placed = step == LibraryMove::Step::removeOld || step == LibraryMove::Step::finish;
        if (placed) {
            // The library is in its place: old files that cannot go yet never hold up the start.
            EXPECT_NO_THROW(failing.openDatabase(prefs));
            EXPECT_EQ(scriptsCollection(*failing.database()).count(), scriptCount);
            failing.closeDatabase();
        } else {
            EXPECT_THROW(failing.openDatabase(prefs), DatabaseError);
            EXPECT_FALSE(failing.isOpen());
            EXPECT_EQ(scriptsCollection(*openTestDatabase(documents)).count(), scriptCount);
        }
        expectAllScriptsInTheNewPlace();
    }
}

TEST_F(LibraryMoveTest, ALibraryAlreadyInItsPlaceIsNeverReplacedOrRemoved)
{
    // A library made in the new place, and one in Documents that was never moved there (an
    // earlier version ran afterwards): each keeps its scripts.
    {
        QDir().mkpath(data);
        auto placed = openTestDatabase(data);
        placed->writeTxn([&] {
            scriptsCollection(*placed).put(makeScript(QStringLiteral("New"), QStringLiteral("new"), utcAt(1)));
        });
    }
    writeFormerLibrary(dir.filePath(QStringLiteral("scratch")), documents);
    DatabaseService service(options());
    service.openDatabase(prefs);
    EXPECT_EQ(scriptsCollection(*service.database()).count(), 1);
    EXPECT_TRUE(QFile::exists(QDir(documents).filePath(fileName)));
    EXPECT_EQ(scriptsCollection(*openTestDatabase(documents)).count(), scriptCount);
}
