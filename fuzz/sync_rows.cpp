// Rows of the backend's script table as a pull receives them (JSON), applied to a small library
// inside a write transaction that is then rolled back. Rows that cannot be applied fail the run
// with an error, never a crash; whatever happened, the rollback leaves the library as it was.
#include "account/ScriptSyncService.h"
#include "core/PreferencesStore.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "library/AppDatabase.h"
#include "library/ScriptCollection.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

const QString seededUuids[] = {QStringLiteral("0b6f3c9e-2d8a-4f51-9c3e-7a1d5e2f8b40"),
                               QStringLiteral("5d2e8a71-c4b9-4e06-a3f2-91b7d6c0e835")};

struct Library {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ScriptSyncService> sync;

    Library()
    {
        database = AppDatabase::open(folder.path(), {});
        auto preferences = std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("prefs.json")));
        sync = std::make_shared<ScriptSyncService>(nullptr, database, preferences);
        database->writeTxn([&] {
            for (const QString &uuid : seededUuids) {
                OraScript script;
                script.uuid = uuid;
                script.title = QStringLiteral("Local");
                script.content = QStringLiteral("Local text");
                script.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
                script.updatedAt = script.createdAt;
                scriptsCollection(*database).put(script);
            }
        });
    }
};

struct RolledBack {
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_sync_rows";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Library library;

    const QVariant pulled = QJsonDocument::fromJson(fuzzBytes(data + 1, size - 1)).toVariant();
    QList<QVariantMap> rows;
    for (const QVariant &row : pulled.toList()) {
        QVariantMap map = row.toMap();
        // The first byte's bits make rows of the scripts already here, so both paths are met.
        if ((data[0] >> (rows.size() % 8)) & 1)
            map.insert(QStringLiteral("id"), seededUuids[rows.size() % 2]);
        rows.append(map);
    }
    try {
        library.database->writeTxn([&] {
            library.sync->applyRemoteRows(rows);
            throw RolledBack();
        });
    } catch (const RolledBack &) {
    } catch (const std::runtime_error &) {
    }
    fuzzCheck(scriptsCollection(*library.database).count() == 2);
    return 0;
}
