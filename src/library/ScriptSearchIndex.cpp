#include "library/ScriptSearchIndex.h"

#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "library/AppDatabase.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseError.h"
#include "library/ScriptCollection.h"
#include "library/SqliteConnection.h"

#include <atomic>
#include <sqlite3.h>
#include <utility>

namespace {

// A write transaction of the catch-up ends after this much work, so writers on other
// connections never wait longer for the lock.
constexpr qint64 batchMicros = 20'000;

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
    const auto *flags = static_cast<const std::pair<const std::atomic<quint64> *, quint64> *>(context);
    return flags->first->load() != flags->second ? 1 : 0;
}

// A search on the connection gives way as soon as the generation moves on.
class InterruptWhenSuperseded
{
public:
    InterruptWhenSuperseded(SqliteConnection &connection, const std::atomic<quint64> &generation, quint64 mine)
        : m_connection(connection), m_flags(&generation, mine)
    {
        sqlite3_progress_handler(m_connection.handle(), 1000, interruptWhenSuperseded, &m_flags);
    }
    ~InterruptWhenSuperseded() { sqlite3_progress_handler(m_connection.handle(), 0, nullptr, nullptr); }
    InterruptWhenSuperseded(const InterruptWhenSuperseded &) = delete;
    InterruptWhenSuperseded &operator=(const InterruptWhenSuperseded &) = delete;

private:
    SqliteConnection &m_connection;
    std::pair<const std::atomic<quint64> *, quint64> m_flags;
};

// Another connection holding the write lock: the index is taken next time.
bool isBusy(const DatabaseError &error)
{
    const int primary = error.code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Creates the index when missing and takes one batch of marked scripts; returns how many.
int catchUpBatch(SqliteConnection &connection)
{
    if (!indexExists(connection))
        createIndex(connection);
    return indexBatch(connection);
}

} // namespace

struct ScriptSearchIndex::Shared {
    // The newest search; the running one checks it to give way.
    std::atomic<quint64> generation{0};
    // A catch-up batch waits on the reader thread.
    std::atomic<bool> refreshQueued{false};
    // Reader thread only: false once the index failed; searches then read every script.
    bool indexUsable = true;
};

ScriptSearchIndex::ScriptSearchIndex(std::shared_ptr<AppDatabase> database, QObject *parent)
    : QObject(parent), m_database(std::move(database)), m_shared(std::make_shared<Shared>())
{
    refresh();
}

ScriptSearchIndex::~ScriptSearchIndex()
{
    m_shared->generation.fetch_add(1); // a running search gives way
}

void ScriptSearchIndex::refresh()
{
    if (m_shared->refreshQueued.exchange(true))
        return;
    m_database->readAsync<int>(
        this,
        [shared = m_shared](SqliteConnection &connection) -> int {
            shared->refreshQueued.store(false);
            if (!shared->indexUsable)
                return 0;
            try {
                return catchUpBatch(connection);
            } catch (const DatabaseError &error) {
                // Damage is the database's to report; a busy database is tried again later.
                if (isDamagedDatabaseError(error))
                    throw;
                if (!isBusy(error)) {
                    shared->indexUsable = false;
                    logError(QStringLiteral("The search index cannot be kept"), logTag, error.message());
                }
                return 0;
            }
        },
        [this](std::optional<int> taken, const QString &error) {
            if (!error.isEmpty())
                logError(QStringLiteral("The search index cannot be kept"), logTag, error);
            // One batch per turn of the reader thread; the live list's reads go in between.
            if (taken && *taken > 0)
                refresh();
        });
}

void ScriptSearchIndex::search(const QString &query, Matches done)
{
    const quint64 generation = m_shared->generation.fetch_add(1) + 1;
    using Answer = std::optional<QSet<qint64>>;
    m_database->readAsync<Answer>(
        this,
        [shared = m_shared, generation, query](SqliteConnection &connection) -> Answer {
            if (shared->generation.load() != generation)
                return std::nullopt;
            // Scripts written since the last catch-up are searched too.
            bool indexed = shared->indexUsable;
            if (indexed) {
                try {
                    catchUp(connection);
                } catch (const DatabaseError &error) {
                    if (isDamagedDatabaseError(error))
                        throw;
                    // Without the index, searches read every script (slowly, but still off the UI thread).
                    indexed = false;
                    if (!isBusy(error)) {
                        shared->indexUsable = false;
                        logError(QStringLiteral("The search index cannot be kept"), logTag, error.message());
                    }
                }
            }
            InterruptWhenSuperseded interrupt(connection, shared->generation, generation);
            try {
                return indexed ? matchingIds(connection, query)
                               : ScriptCollection::readActiveIdsMatching(connection, query);
            } catch (const DatabaseError &error) {
                if ((error.code() & 0xff) == SQLITE_INTERRUPT)
                    return std::nullopt;
                throw;
            }
        },
        [this, generation, done = std::move(done)](std::optional<Answer> answer, const QString &error) {
            if (!error.isEmpty()) {
                logError(QStringLiteral("Searching the scripts failed"), logTag, error);
                return;
            }
            if (answer && *answer && generation == m_shared->generation.load() && done)
                done(**answer);
        });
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
