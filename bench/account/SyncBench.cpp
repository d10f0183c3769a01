// The script sync against the local TLS backend with 5,000 scripts of 3 KB:
// the first pull into an empty database, the push of every script, the dirty
// scan, and a run with nothing to pull or push (each edit queues one).
#include "account/BackendClient.h"
#include "account/QtHttpClient.h"
#include "account/ScriptSyncService.h"
#include "core/Log.h"
#include "core/PreferencesStore.h"
#include "library/AppDatabase.h"
#include "library/ScriptCollection.h"
#include "support/backend/TestAuthServer.h"
#include "support/backend/TestBackend.h"
#include "support/backend/TestScriptTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
// Qt allows one application object per process, so an existing one is reused. The static pointer
// is set once: it is null if an application already existed, and the function then returns that
// instance. The object made here is never deleted, so it outlives every benchmark.
QCoreApplication &syncApplication()
{
    static int argc = 1;
    static char name[] = "bench_account";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// Waits for a future while running this thread's event loop. Blocking in waitForFinished instead
// would stall network replies and continuations that this loop has to deliver. The future is
// checked again after each pass of events. The result is read only for non-void futures, since a
// void one has none to return.
template<class T>
T spin(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// The declaration order matters. The auth server and the script table are built on the backend, so
// it comes first. Destruction runs in reverse: the service goes before the database it uses, and
// the database pointer is released before the temporary directory that holds its files is removed.
struct SyncWorld {
    TestBackend backend;
    TestAuthServer auth{backend};
    TestScriptTable table{backend, auth};
    QTemporaryDir dir;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<ScriptSyncService> service;
    QString userId;

    SyncWorld()
    {
        syncApplication();
        backend.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        auth.addUser(QStringLiteral("ada@example.com"), QStringLiteral("secret1"));
        client = std::make_shared<BackendClient>(
            backend.url(), QStringLiteral("anon-key"),
            std::make_shared<QtHttpClient>(8000, QList<QSslCertificate>{TestCertificates::instance().caCertificate}));
        // The sign-in must finish before the next line, which dereferences the current session
        // without a check to get the user id that fillTable gives its rows.
        spin(client->auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
        userId = client->auth().currentSession()->user.id;
        AppDatabase::Options options;
        database = AppDatabase::open(dir.path(), options);
        prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        service = std::make_shared<ScriptSyncService>(client, database, prefs);
    }

    // Gives 3,000 copies of one letter, cycling through the alphabet: script 0 is all 'a', script
    // 27 is all 'b' (27 % 26 = 1).
    static QString text3k(int i) { return QString(3000, QLatin1Char('a' + i % 26)); }

    void fillTable(int count)
    {
        const QDateTime base(QDate(2026, 3, 1), QTime(7, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            // The times passed in rise by 10 ms per row, so no two rows share one: row 4,999 is
            // 49.99 s after the base. addRow returns a reference to the stored row, and the
            // content is then set through it.
            QVariantMap &row = table.addRow(userId, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                            QStringLiteral("Script %1").arg(i), syncTimestamp(base.addMSecs(i * 10)));
            row["content"] = text3k(i);
        }
    }

    // Writes all scripts in one transaction. With synced set, the last sync time equals the update
    // time, so no script looks edited since its last sync; without it, the sync time stays unset.
    void fillDatabase(int count, bool synced)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-3600);
        database->writeTxn([&] {
            ScriptCollection scripts = scriptsCollection(*database);
            for (int i = 0; i < count; ++i) {
                OraScript script;
                script.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                script.title = QStringLiteral("Script %1").arg(i);
                script.content = text3k(i);
                script.createdAt = now;
                script.updatedAt = now;
                if (synced)
                    script.lastSyncedAt = now;
                scripts.put(script);
            }
        });
    }

    void markAll(bool synced)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-3600);
        database->writeTxn([&] {
            ScriptCollection scripts = scriptsCollection(*database);
            // The loop works on copies, so each changed script has to be put back to be stored.
            for (OraScript script : scripts.getAll()) {
                script.lastSyncedAt = synced ? std::optional<QDateTime>(now) : std::nullopt;
                scripts.put(script);
            }
        });
    }
};

void SyncPull(benchmark::State &state)
{
    SyncWorld world;
    world.fillTable(int(state.range(0)));
    for (auto _ : state) {
        // Emptying the database and forgetting the cursor are kept out of the timing. Both are
        // needed to make every iteration a first pull: with the old cursor, the service would
        // resume from where the last pull ended.
        state.PauseTiming();
        world.database->writeTxn([&] { scriptsCollection(*world.database).clear(); });
        world.service->forgetPullCursor();
        state.ResumeTiming();
        spin(world.service->pullRemoteChanges());
    }
    state.counters["scripts"] = double(scriptsCollection(*world.database).count());
    // The apply step alone, over the rows as received.
    QList<QVariantMap> rows;
    // The rows are copied into a list before the timer starts, so apply_ms covers the transaction
    // and not the copying.
    for (const QVariantMap &row : world.table.rows)
        rows.append(row);
    world.database->writeTxn([&] { scriptsCollection(*world.database).clear(); });
    QElapsedTimer timer;
    timer.start();
    world.database->writeTxn([&] { return world.service->applyRemoteRows(rows); });
    state.counters["apply_ms"] = double(timer.elapsed());
    // The whole process at its peak, the backend's copy of the rows included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this value in kilobytes, so 512,000 becomes 500 MB. It is a high-water mark
    // for the process, so benchmarks that ran earlier in the same process can have set it.
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(SyncPull)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void SyncPush(benchmark::State &state)
{
    SyncWorld world;
    world.fillDatabase(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        // Every script is marked as never synced and the server's table is emptied, so the push
        // has all scripts to send and the rows counter reflects this iteration alone.
        world.markAll(false);
        world.table.rows.clear();
        state.ResumeTiming();
        spin(world.service->pushLocalChanges());
    }
    state.counters["rows"] = double(world.table.rows.size());
}
BENCHMARK(SyncPush)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void DirtyScan(benchmark::State &state)
{
    SyncWorld world;
    // Every script is stored as synced, so the timing is that of looking through the table rather
    // than of loading many dirty scripts.
    world.fillDatabase(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptCollection::readWhere(world.database->connection(), needsSync(), "id"));
}
BENCHMARK(DirtyScan)->Arg(5000)->Unit(benchmark::kMillisecond);

void SyncIdleRun(benchmark::State &state)
{
    SyncWorld world;
    world.fillDatabase(int(state.range(0)), true);
    // One untimed run comes first, so that work done only on the first sync is not counted as part
    // of an idle run.
    spin(world.service->runSync());
    for (auto _ : state)
        benchmark::DoNotOptimize(spin(world.service->runSync()));
}
BENCHMARK(SyncIdleRun)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace
