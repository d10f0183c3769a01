// Costs of the script library at start-up and while the live list is shown.
#include "core/PreferencesStore.h"
#include "library/AppDatabase.h"
#include "library/DatabaseMaintenance.h"
#include "library/DatabaseSchema.h"
#include "library/DemoScripts.h"
#include "library/ScriptCollection.h"
#include "library/ScriptListWatcher.h"
#include "library/ScriptRecords.h"
#include "library/SqliteConnection.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

namespace {
// Qt allows one application object per process, so an existing one is reused and a new one is made
// only when there is none.
QCoreApplication &application()
{
    // The document benchmarks of this program may have made a GUI application already.
    if (QCoreApplication *existing = QCoreApplication::instance())
        return *existing;
    // QCoreApplication keeps references to argc and argv, so these must live as long as the static
    // application does.
    static int argc = 1;
    static char name[] = "bench_scripts";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One library of `count` 10 KB scripts per size, built once and reused.
QString libraryWith(int count)
{
    // The map lives until the program ends, and only then do the temporary folders delete
    // themselves. Benchmarks asking for the same count share one database on disk, so edits made
    // by one are still there for the next.
    static std::map<int, std::unique_ptr<QTemporaryDir>> libraries;
    // A reference into the map: a count not seen before inserts a null pointer, which the branch
    // below fills in place.
    auto &dir = libraries[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        auto db = AppDatabase::open(dir->path(), {});
        const QString content = QString(10 * 1024, QLatin1Char('x'));
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        // One transaction around all the puts means a single commit instead of one for each
        // script.
        db->writeTxn([&] {
            auto scripts = scriptsCollection(*db);
            for (int i = 0; i < count; ++i) {
                // Script i is given the start time plus i seconds, so these scripts have distinct
                // times for a newest-first order.
                OraScript script =
                    createScript(content, QString(), QStringLiteral("Script %1").arg(i), {}, start.addSecs(i));
                // Scripts 0, 50, 100 and so on are marked deleted: 20 of 1,000 or 200 of 10,000,
                // so the queries also meet rows of that kind.
                script.isDeleted = i % 50 == 0;
                scripts.put(script);
            }
            // The demos as a seeded library holds them.
            for (const DemoScriptText *demo : {&chineseDemoScript(), &englishDemoScript()})
                scripts.put(createScript(demo->content, demo->description, demo->title, demo->tags, start));
        });
        // Moves the pages from the write-ahead log into the database file and cuts the log to zero
        // length, so later opens do not start with the bulk insert still in the log.
        db->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return dir->path();
}

// Runs this thread's event loop until the predicate holds. WaitForMoreEvents sleeps until
// something arrives, so the predicate must be changed by work this loop delivers. There is no
// timeout.
template<typename Predicate>
void spinUntil(Predicate predicate)
{
    while (!predicate())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// peakMemoryMB: the whole process's peak while the database opens and the first list arrives.
void BM_OpenAndFirstLiveList(benchmark::State &state)
{
    application();
    const QString directory = libraryWith(int(state.range(0)));
    // Reset only after libraryWith, so that building the library does not count towards the peak.
    resetPeakMemory();
    double openMs = 0;
    double listMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto db = AppDatabase::open(directory, {});
        openMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        std::shared_ptr<AppDatabase> shared(std::move(db));
        // -1 means that nothing has arrived. A list sets its size, which may be 0, and the error
        // callback sets 0, so either outcome ends the wait. Declared before the watcher, whose
        // callbacks refer to it, so it outlives the watcher.
        qsizetype size = -1;
        ScriptListWatcher watcher(
            shared, [&](const QList<ScriptSummary> &scripts) { size = scripts.size(); },
            [&](const QString &) { size = 0; });
        watcher.start();
        spinUntil([&] { return size >= 0; });
        // Covers the watcher's construction, its start and the delivery through the event loop.
        // Closing the watcher and database falls in the benchmark's own time but in neither
        // counter.
        listMs += timer.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(size);
    }
    state.counters["peakMemoryMB"] = peakMemoryMB();
    state.counters["openMs"] = openMs / double(state.iterations());
    state.counters["firstListMs"] = listMs / double(state.iterations());
}
// The list's query alone on a freshly opened connection, as CPU time of the thread that runs
// it (the reader thread in the app), so a busy machine does not inflate it.
void BM_FirstListQueryCpu(benchmark::State &state)
{
    application();
    const QString directory = libraryWith(int(state.range(0)));
    double cpuMs = 0;
    for (auto _ : state) {
        // A new connection for each round starts with an empty page cache of its own. Opening it
        // lies outside the two clock readings, so threadCpuMs leaves it out.
        SqliteConnection connection(QDir(directory).filePath(QLatin1String(schema::databaseFileName)),
                                    SqliteConnection::Mode::ReadWrite);
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        const QList<ScriptSummary> list = ScriptCollection::readActiveSummariesNewestFirst(connection);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        // Seconds and nanoseconds are subtracted separately, and a negative nanosecond part
        // corrects itself: from 1 s 900,000,000 ns to 2 s 100,000,000 ns gives 1000 - 800 = 200
        // ms.
        cpuMs += double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["threadCpuMs"] = cpuMs / double(state.iterations());
}
BENCHMARK(BM_FirstListQueryCpu)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenAndFirstLiveList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MaintenanceSteadyState(benchmark::State &state)
{
    application();
    const QString directory = libraryWith(int(state.range(0)));
    auto db = AppDatabase::open(directory, {});
    QTemporaryDir prefsDir;
    PreferencesStore prefs(prefsDir.filePath(QStringLiteral("prefs.json")));
    // Set before the loop, so the first timed run already finds the flag on.
    prefs.setBool(QLatin1String(defaultScriptsFlagKey), true);
    const auto now = [] { return QDateTime::currentDateTimeUtc(); };
    for (auto _ : state)
        runDatabaseMaintenance(*db, prefs, now);
}
BENCHMARK(BM_MaintenanceSteadyState)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LiveListRequeryAfterCommit(benchmark::State &state)
{
    application();
    const QString directory = libraryWith(int(state.range(0)));
    std::shared_ptr<AppDatabase> db(AppDatabase::open(directory, {}));
    int deliveries = 0;
    ScriptListWatcher watcher(
        db, [&](const QList<ScriptSummary> &) { ++deliveries; }, [&](const QString &) { ++deliveries; });
    watcher.start();
    // The first list is taken before timing, so it cannot pass for the answer to the first commit.
    spinUntil([&] { return deliveries == 1; });
    OraScript edited = *scriptsCollection(*db).get(2);
    int round = 0;
    for (auto _ : state) {
        // The round number makes each text differ from the last. Cutting the old text to 10,000
        // characters before adding the prefix keeps the script from growing with every round.
        edited = withContent(edited, QStringLiteral("edit %1 ").arg(++round) + edited.content.left(10000));
        // Read before the write, so a delivery is counted however early it comes after the commit.
        const int before = deliveries;
        db->writeTxn([&] { scriptsCollection(*db).put(edited); });
        spinUntil([&] { return deliveries > before; });
    }
}
BENCHMARK(BM_LiveListRequeryAfterCommit)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the UI thread itself spends on one commit: the write and the notice; the query runs elsewhere.
void BM_CommitOnUiThread(benchmark::State &state)
{
    application();
    const QString directory = libraryWith(int(state.range(0)));
    std::shared_ptr<AppDatabase> db(AppDatabase::open(directory, {}));
    // The live-list benchmark edits record 2 of the same 5,000-script library; this one uses
    // record 3. The result is dereferenced directly, so the record must exist.
    OraScript edited = *scriptsCollection(*db).get(3);
    int round = 0;
    for (auto _ : state) {
        edited = withContent(edited, QStringLiteral("edit %1 ").arg(++round) + edited.content.left(10000));
        // No watcher is started and no events are processed here, so the loop times the edit and
        // the write without waiting for a list.
        db->writeTxn([&] { scriptsCollection(*db).put(edited); });
    }
}
BENCHMARK(BM_CommitOnUiThread)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace
