#pragma once
// The OraScript collection of an open database: the only code that maps
// scripts to rows. Writes must run inside AppDatabase::writeTxn.
#include "library/OraScript.h"
#include "library/ScriptSummary.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantList>

class AppDatabase;
class SqliteConnection;

// A query condition. Build it with the functions below only: the clause is
// fixed SQL and every value is bound.
struct ScriptCondition {
    const char *clause = "1";
    QVariantList values;
};

// The script whose uuid is exactly this text (case-sensitive).
ScriptCondition uuidEqualTo(const QString &uuid);
// The scripts changed since they were last synchronised (or never synchronised).
ScriptCondition needsSync();

class ScriptCollection
{
public:
    explicit ScriptCollection(AppDatabase &database) : m_database(database) {}

    // Inserts, or replaces the stored script with the same id. A uuid that
    // another script already holds is refused (DatabaseError); the caller's
    // transaction then rolls back. Returns the stored id.
    qint64 put(const OraScript &script);
    QList<qint64> putAll(const QList<OraScript> &scripts);
    bool deleteId(qint64 id);
    // Sets lastSyncedAt of the script whose updatedAt is still the given one; false when the
    // script changed meanwhile or is gone. Reads and rewrites no text.
    bool markSynced(qint64 id, const QDateTime &updatedAt, const QDateTime &syncedAt);
    int deleteIds(const QList<qint64> &ids);
    int clear();

    std::optional<OraScript> get(qint64 id) const;
    // Every stored script, deleted ones included, in id order.
    QList<OraScript> getAll() const;
    qint64 count() const;
    QList<OraScript> findAll(const ScriptCondition &condition) const;
    std::optional<OraScript> findFirst(const ScriptCondition &condition) const;
    // Every script's id by its uuid in lower case (scripts without a uuid left out); reads no texts.
    QHash<QString, qint64> idsByLowerCaseUuid() const;

    // The live list: scripts not deleted, newest updatedAt first (ties: higher id first).
    static QList<OraScript> readActiveNewestFirst(SqliteConnection &connection);
    // The same list without the full texts (a preview of each), as the list screens hold it.
    static QList<ScriptSummary> readActiveSummariesNewestFirst(SqliteConnection &connection);
    // Ids of the scripts not deleted whose title or text holds the query, both lower-cased;
    // the query is trimmed, and an empty one matches every script. Runs in SQL, so no text
    // is read into memory.
    static QSet<qint64> readActiveIdsMatching(SqliteConnection &connection, const QString &query);
    static QList<OraScript> readWhere(SqliteConnection &connection, const ScriptCondition &condition,
                                      const char *orderBy = "id", int limit = -1);

private:
    AppDatabase &m_database;
};

ScriptCollection scriptsCollection(AppDatabase &database);

// Date-times are stored as microseconds since the Unix epoch and read back as local time.
qint64 toStoredMicros(const QDateTime &dateTime);
QDateTime fromStoredMicros(qint64 micros);
