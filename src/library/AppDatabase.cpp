#include "library/AppDatabase.h"

#include "core/OwnerOnlyFiles.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseSchema.h"

#include <QDir>
#include <sqlite3.h>
#include <utility>

// Lives on the reader thread; opens its connection on first use.
class DatabaseReader : public QObject
{
public:
    DatabaseReader(const QString &path, int busyTimeoutMs) : m_path(path), m_busyTimeoutMs(busyTimeoutMs) {}

    SqliteConnection &connection()
    {
        if (!m_connection) {
            m_connection = std::make_unique<SqliteConnection>(m_path, SqliteConnection::Mode::ReadWrite);
            m_connection->setBusyTimeout(m_busyTimeoutMs);
        }
        return *m_connection;
    }

private:
    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<SqliteConnection> m_connection;
};

namespace {
void configureConnection(SqliteConnection &connection)
{
    // Only a WAL database lets the reader thread see commits while the UI thread writes.
    const QString mode = connection.queryText("PRAGMA journal_mode=WAL").toLower();
    if (mode != QLatin1String("wal"))
        throw DatabaseError(QStringLiteral("Unable to switch database %1 to WAL mode (journal mode is %2)")
                                .arg(connection.path(), mode.isEmpty() ? QStringLiteral("unknown") : mode));
    // Committed transactions survive a killed process; only a power loss may
    // drop the most recent ones, never corrupt the file.
    connection.exec("PRAGMA synchronous=NORMAL");
}
} // namespace

std::unique_ptr<AppDatabase> AppDatabase::open(const QString &directory, const Options &options)
{
    const QString path = QDir(directory).filePath(QLatin1String(schema::databaseFileName));
    // The user's scripts are theirs alone: the file is made 0600 before SQLite sees it, and SQLite
    // gives its -wal and -shm the file's mode. Files of earlier versions are narrowed to it. When
    // this fails, the open below says why.
    createOwnerOnlyFile(path);
    auto connection = options.openConnection
                          ? options.openConnection(path)
                          : std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::ReadWriteCreate);
    connection->setBusyTimeout(options.busyTimeoutMs);
    // SQLite falls back to read-only when the file is write-protected; the app
    // can't work that way, so this is an open failure like any other.
    if (connection->isReadOnly())
        throw DatabaseError(QStringLiteral("Unable to open database %1: the file is read-only").arg(path),
                            SQLITE_READONLY);
    try {
        configureConnection(*connection);
        for (const char *suffix : {"-wal", "-shm"})
            restrictToOwner(path + QLatin1String(suffix));
        const qint64 storedVersion = connection->queryText("PRAGMA user_version").toLongLong();
        if (storedVersion > schema::version)
            throw DatabaseError(QStringLiteral("Database %1 was written by a newer version of the app (schema %2)")
                                    .arg(path)
                                    .arg(storedVersion));
        connection->exec("BEGIN IMMEDIATE");
        try {
            connection->exec(schema::createTables);
            connection->exec(QByteArray("PRAGMA user_version=" + QByteArray::number(schema::version)).constData());
            connection->exec("COMMIT");
        } catch (...) {
            sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const DatabaseError &error) {
        throw DatabaseError(QStringLiteral("Unable to open database %1: %2").arg(path, error.message()), error.code());
    }
    return std::unique_ptr<AppDatabase>(new AppDatabase(path, std::move(connection), options));
}

AppDatabase::AppDatabase(const QString &path, std::unique_ptr<SqliteConnection> connection, const Options &options)
    : m_path(path), m_options(options), m_connection(std::move(connection))
{
    m_reader = new DatabaseReader(m_path, m_options.busyTimeoutMs);
    m_reader->moveToThread(&m_readerThread);
    m_readerThread.setObjectName(QStringLiteral("DatabaseReader"));
    m_readerThread.start();
}

AppDatabase::~AppDatabase()
{
    m_readerThread.quit();
    m_readerThread.wait();
    delete m_reader;
}

void AppDatabase::beginWrite()
{
    if (m_inWrite)
        throw DatabaseError(QStringLiteral("A write transaction is already running"));
    // IMMEDIATE takes the write lock up front, so a busy database fails here
    // rather than half-way through the work.
    m_connection->exec("BEGIN IMMEDIATE");
    m_inWrite = true;
    m_touched.clear();
}

void AppDatabase::commitWrite()
{
    m_connection->exec("COMMIT");
    m_inWrite = false;
}

void AppDatabase::rollbackWrite()
{
    if (m_inWrite && !sqlite3_get_autocommit(m_connection->handle()))
        sqlite3_exec(m_connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_inWrite = false;
    m_touched.clear();
}

void AppDatabase::notifyCommitted()
{
    const QSet<QString> touched = std::exchange(m_touched, {});
    for (const QString &collection : touched)
        emit collectionChanged(collection);
}

void AppDatabase::markChanged(const QString &collection)
{
    if (!m_inWrite)
        throw DatabaseError(QStringLiteral("Writes to %1 need a write transaction").arg(collection));
    m_touched.insert(collection);
}

void AppDatabase::postRead(std::function<void(SqliteConnection &)> work, std::shared_ptr<QString> error,
                           std::function<void()> finished)
{
    AppDatabase *self = this;
    DatabaseReader *reader = m_reader;
    QMetaObject::invokeMethod(
        reader,
        [reader, self, work = std::move(work), error, finished = std::move(finished)]() {
            try {
                work(reader->connection());
            } catch (const DatabaseError &e) {
                *error = e.message();
                if (isDamagedDatabaseError(e))
                    self->m_damageFound.store(true);
            } catch (const std::exception &e) {
                *error = QString::fromUtf8(e.what());
            }
            // The database object joins the reader thread before it goes away, so it is alive here.
            QMetaObject::invokeMethod(self, finished, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
