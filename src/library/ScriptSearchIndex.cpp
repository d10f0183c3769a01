#include "library/ScriptSearchIndex.h"

#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "library/DatabaseError.h"
#include "library/ScriptCollection.h"
#include "library/SqliteConnection.h"

#include <QMetaObject>
#include <sqlite3.h>

namespace {

// A write transaction of the catch-up ends after this much work, so writers on other
// connections never wait longer for the lock.
constexpr qint64 batchMicros = 20'000;
constexpr int busyTimeoutMs = 3000;

const QString logTag = QStringLiteral("Search");

bool indexExists(SqliteConnection &connection)
{
    SqliteStatement statement(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    statement.bind(1, QStringLiteral("OraScript_search"));
    return statement.step();
}

// Creates the index and marks every script for it, in one transaction.
void createIndex(SqliteConnection &connection)
{
    connection.exec("BEGIN IMMEDIATE");
    try {
        connection.exec("CREATE VIRTUAL TABLE IF NOT EXISTS OraScript_search USING fts5(title, content, "
                        "tokenize = 'trigram case_sensitive 1', detail = none);"
                        "INSERT OR IGNORE INTO OraScript_searchDirty (id) SELECT id FROM OraScript;");
        connection.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Takes up to a batch of marked scripts into the index; returns how many.
int indexBatch(SqliteConnection &connection)
{
    const qint64 started = monotonicMicros();
    int taken = 0;
    connection.exec("BEGIN IMMEDIATE");
    try {
        SqliteStatement marked(connection, "SELECT id FROM OraScript_searchDirty LIMIT 256");
        QList<qint64> ids;
        while (marked.step())
            ids.append(marked.int64(0));
        marked.reset();
        for (const qint64 id : std::as_const(ids)) {
            SqliteStatement row(connection, "SELECT title, content FROM OraScript WHERE id = ?1 AND isDeleted = 0");
            row.bind(1, id);
            const bool active = row.step();
            const QString title = active ? row.text(0).toLower() : QString();
            const QString content = active ? row.text(1).toLower() : QString();
            row.reset();
            SqliteStatement(connection, "DELETE FROM OraScript_search WHERE rowid = ?1").bind(1, id).run();
            if (active) {
                SqliteStatement(connection, "INSERT INTO OraScript_search (rowid, title, content) VALUES (?1, ?2, ?3)")
                    .bind(1, id)
                    .bind(2, title)
                    .bind(3, content)
                    .run();
            }
            SqliteStatement(connection, "DELETE FROM OraScript_searchDirty WHERE id = ?1").bind(1, id).run();
            ++taken;
            if (monotonicMicros() - started >= batchMicros)
                break;
        }
        connection.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return taken;
}

// The needle as a GLOB pattern that matches it anywhere: *, ? and [ stand for themselves.
QString containsPattern(const QString &needle)
{
    QString pattern = QStringLiteral("*");
    for (const QChar c : needle) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern + QLatin1Char('*');
}

int interruptWhenSuperseded(void *context)
{
    const auto *flags = static_cast<const std::pair<std::atomic<quint64> *, quint64> *>(context);
    return flags->first->load() != flags->second ? 1 : 0;
}

} // namespace

ScriptSearchIndex::ScriptSearchIndex(const QString &databasePath, QObject *parent)
    : QObject(parent), m_path(databasePath)
{
    m_thread = std::thread([this] { run(); });
}

ScriptSearchIndex::~ScriptSearchIndex()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_generation.fetch_add(1); // a running search gives way
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptSearchIndex::refresh()
{
    {
        std::lock_guard lock(m_mutex);
        m_refresh = true;
    }
    m_wake.notify_all();
}

void ScriptSearchIndex::search(const QString &query, Matches done)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = Request{m_generation.fetch_add(1) + 1, query, std::move(done)};
    }
    m_wake.notify_all();
}

int ScriptSearchIndex::catchUp(SqliteConnection &connection)
{
    if (!indexExists(connection))
        createIndex(connection);
    int taken = 0;
    while (const int batch = indexBatch(connection))
        taken += batch;
    return taken;
}

QSet<qint64> ScriptSearchIndex::matchingIds(SqliteConnection &connection, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QSet<qint64> ids;
    if (needle.isEmpty()) {
        SqliteStatement all(connection, "SELECT id FROM OraScript WHERE isDeleted = 0");
        while (all.step())
            ids.insert(all.int64(0));
        return ids;
    }
    // The trigram index answers a pattern with three characters in a row; a shorter needle is
    // looked for in the lower-cased copies themselves.
    const bool indexed = needle.toUcs4().size() >= 3;
    SqliteStatement statement(connection, indexed ? "SELECT rowid FROM OraScript_search WHERE title GLOB ?1 "
                                                    "UNION SELECT rowid FROM OraScript_search WHERE content GLOB ?1"
                                                  : "SELECT rowid FROM OraScript_search "
                                                    "WHERE instr(title, ?1) > 0 OR instr(content, ?1) > 0");
    statement.bind(1, indexed ? containsPattern(needle) : needle);
    while (statement.step())
        ids.insert(statement.int64(0));
    return ids;
}

void ScriptSearchIndex::run()
{
    std::unique_ptr<SqliteConnection> connection;
    bool indexUsable = true;
    for (;;) {
        std::optional<Request> request;
        bool refresh = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_refresh || m_pending; });
            if (m_stopping)
                return;
            request = std::exchange(m_pending, std::nullopt);
            refresh = std::exchange(m_refresh, false);
        }
        try {
            if (!connection) {
                connection = std::make_unique<SqliteConnection>(m_path, SqliteConnection::Mode::ReadWrite);
                connection->setBusyTimeout(busyTimeoutMs);
            }
            // Scripts written since the last catch-up are searched too.
            if (indexUsable && (refresh || request)) {
                try {
                    catchUp(*connection);
                } catch (const DatabaseError &error) {
                    // Without the index, searches read every script (slowly, but still off the UI thread).
                    indexUsable = false;
                    logError(QStringLiteral("The search index cannot be kept"), logTag, error.message());
                }
            }
            if (!request || request->generation != m_generation.load())
                continue;
            std::pair<std::atomic<quint64> *, quint64> interrupt{&m_generation, request->generation};
            sqlite3_progress_handler(connection->handle(), 1000, interruptWhenSuperseded, &interrupt);
            QSet<qint64> ids;
            try {
                ids = indexUsable ? matchingIds(*connection, request->query)
                                  : ScriptCollection::readActiveIdsMatching(*connection, request->query);
            } catch (const DatabaseError &error) {
                sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
                if (error.code() != SQLITE_INTERRUPT)
                    logError(QStringLiteral("Searching the scripts failed"), logTag, error.message());
                continue;
            }
            sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
            deliver(request->generation, ids, request->done);
        } catch (const DatabaseError &error) {
            logError(QStringLiteral("Searching the scripts failed"), logTag, error.message());
        }
    }
}

void ScriptSearchIndex::deliver(quint64 generation, const QSet<qint64> &ids, const Matches &done)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, ids, done] {
            if (generation == m_generation.load() && done)
                done(ids);
        },
        Qt::QueuedConnection);
}
