/*
 * Reads and writes scripts as rows of the OraScript table and converts between values and columns.
 * Writes mark the collection as changed on the AppDatabase, then run on its connection. Whole
 * scripts are read through readRow; the script list instead takes short summaries from an index,
 * and a search yields only ids to match against them. The readers that are handed a connection use
 * that one and not the collection's own database.
 */
#include "library/ScriptCollection.h"

#include "library/AppDatabase.h"
#include "library/DatabaseSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>
#include <sqlite3.h>

namespace {
// readRow addresses these columns by position, and get repeats the list, so the three have to
// change together.
constexpr const char *selectColumns =
    "SELECT id, content, createdAt, description, isDeleted, lastSyncedAt, tags, title, updatedAt, uuid, wordCount "
    "FROM OraScript";

QString encodeTags(const QStringList &tags)
{
    // The tags a and b are stored as ["a","b"], and an empty list as [].
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact));
}

QStringList decodeTags(const QString &text)
{
    QStringList tags;
    // Text that is not a JSON array gives no tags; an element that is not a string becomes an
    // empty tag.
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        tags.append(value.toString());
    return tags;
}

// SQLite's own lower() folds ASCII only; the list's filter folds every letter, as Qt does.
void unicodeLower(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // Fetched before the length is asked for, so that sqlite3_value_bytes16 measures the UTF-16
    // form. A NULL column arrives as a null pointer and stays NULL.
    const void *text = sqlite3_value_text16(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    // The length comes in bytes and fromUtf16 wants units: "abc" is 6 bytes, hence 3 units.
    const QString lowered =
        QString::fromUtf16(static_cast<const char16_t *>(text), sqlite3_value_bytes16(arguments[0]) / 2).toLower();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because lowered is destroyed on
    // return.
    sqlite3_result_text16(context, lowered.utf16(), int(lowered.size() * 2), SQLITE_TRANSIENT);
}

// SQL functions belong to a single connection, so this has to run on the connection that searches.
// Registering again on the same one replaces the earlier function.
void registerUnicodeLower(SqliteConnection &connection)
{
    const int rc = sqlite3_create_function_v2(connection.handle(), "unicode_lower", 1,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              unicodeLower, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        connection.fail(rc, QStringLiteral("registering unicode_lower"));
}

// Missing values read back as the documented defaults.
OraScript readRow(const SqliteStatement &row)
{
    OraScript script;
    script.id = row.int64(0);
    script.content = row.text(1);
    script.createdAt = fromStoredMicros(row.isNull(2) ? 0 : row.int64(2));
    script.description = row.text(3);
    script.isDeleted = !row.isNull(4) && row.int64(4) != 0;
    // NULL stays absent instead of becoming the epoch, which keeps a script that was never synced
    // distinguishable from one synced long ago.
    if (!row.isNull(5))
        script.lastSyncedAt = fromStoredMicros(row.int64(5));
    if (!row.isNull(6))
        script.tags = decodeTags(row.text(6));
    script.title = row.text(7);
    script.updatedAt = fromStoredMicros(row.isNull(8) ? 0 : row.int64(8));
    script.uuid = row.optionalText(9);
    script.wordCount = row.isNull(10) ? std::numeric_limits<qint64>::min() : row.int64(10);
    return script;
}
} // namespace

// Stores the instant, whatever the time zone of dateTime. QDateTime has millisecond precision, so
// the last three digits are 0.
qint64 toStoredMicros(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch() * 1000;
}

QDateTime fromStoredMicros(qint64 micros)
{
    // Rounds down, where C++ division rounds towards zero: -1500 / 1000 is -1 with remainder -500,
    // so the result is -2, while 1500 gives 1. Without the correction, times before 1970 would
    // round the other way from later ones.
    const qint64 millis = micros / 1000 - ((micros % 1000) < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(millis);
}

ScriptCondition uuidEqualTo(const QString &uuid)
{
    // Conditions use bare ? marks, which readWhere fills from the list in order.
    return {"uuid = ?", {uuid}};
}

ScriptCondition needsSync()
{
    // Word for word the condition of the partial index OraScript_dirty, which SQLite then uses.
    return {"(lastSyncedAt IS NULL OR updatedAt > lastSyncedAt)", {}};
}

// The keys are lower-cased, so look-ups must lower-case theirs too. If two uuids differ only in
// case, the row read later takes the entry.
QHash<QString, qint64> ScriptCollection::idsByLowerCaseUuid() const
{
    SqliteStatement statement(m_database.connection(), "SELECT id, uuid FROM OraScript WHERE uuid IS NOT NULL");
    QHash<QString, qint64> ids;
    while (statement.step())
        ids.insert(statement.text(1).toLower(), statement.int64(0));
    return ids;
}

ScriptCollection scriptsCollection(AppDatabase &database)
{
    return ScriptCollection(database);
}

qint64 ScriptCollection::put(const OraScript &script)
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    // An id that is already stored has its row updated in place rather than removed and inserted
    // again. Only a conflict on id is handled so; a breach of another constraint still fails the
    // statement.
    static constexpr const char *sql =
        "INSERT INTO OraScript (id, content, createdAt, description, isDeleted, isPersisted, lastSyncedAt, tags, "
        "title, updatedAt, uuid, wordCount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
        "ON CONFLICT (id) DO UPDATE SET content = excluded.content, createdAt = excluded.createdAt, "
        "description = excluded.description, isDeleted = excluded.isDeleted, isPersisted = excluded.isPersisted, "
        "lastSyncedAt = excluded.lastSyncedAt, tags = excluded.tags, title = excluded.title, "
        "updatedAt = excluded.updatedAt, uuid = excluded.uuid, wordCount = excluded.wordCount";
    SqliteStatement statement(m_database.connection(), sql);
    // A NULL id makes SQLite assign one, which is read back after the insert.
    if (script.isPersisted())
        statement.bind(1, script.id);
    else
        statement.bindNull(1);
    // The isPersisted column records whether the script had an id before this write; the reads
    // here do not select it.
    statement.bind(2, script.content)
        .bind(3, toStoredMicros(script.createdAt))
        .bind(4, script.description)
        .bind(5, script.isDeleted)
        .bind(6, script.isPersisted())
        .bind(7, script.lastSyncedAt ? std::optional<qint64>(toStoredMicros(*script.lastSyncedAt)) : std::nullopt)
        .bind(8, encodeTags(script.tags))
        .bind(9, script.title)
        .bind(10, toStoredMicros(script.updatedAt))
        .bind(11, script.uuid)
        .bind(12, script.wordCount);
    statement.run();
    return script.isPersisted() ? script.id : m_database.connection().lastInsertRowId();
}

bool ScriptCollection::markSynced(qint64 id, const QDateTime &updatedAt, const QDateTime &syncedAt)
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    // Matching updatedAt protects edits made during a sync. If the version of 10:00 was uploaded
    // and the script was edited at 10:01, no row matches, the result is false, and the newer text
    // still counts as unsynced.
    SqliteStatement statement(m_database.connection(),
                              "UPDATE OraScript SET lastSyncedAt = ?1 WHERE id = ?2 AND updatedAt = ?3");
    statement.bind(1, toStoredMicros(syncedAt)).bind(2, id).bind(3, toStoredMicros(updatedAt));
    statement.run();
    return m_database.connection().changes() > 0;
}

QList<qint64> ScriptCollection::putAll(const QList<OraScript> &scripts)
{
    QList<qint64> ids;
    ids.reserve(scripts.size());
    // The ids come back in the order of the scripts. No transaction is opened here, so undoing the
    // earlier puts when one throws is up to the caller.
    for (const OraScript &script : scripts)
        ids.append(put(script));
    return ids;
}

bool ScriptCollection::deleteId(qint64 id)
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    SqliteStatement statement(m_database.connection(), "DELETE FROM OraScript WHERE id = ?1");
    statement.bind(1, id).run();
    return m_database.connection().changes() > 0;
}

int ScriptCollection::deleteIds(const QList<qint64> &ids)
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    SqliteStatement statement(m_database.connection(), "DELETE FROM OraScript WHERE id = ?1");
    int removed = 0;
    for (qint64 id : ids) {
        // SQLite refuses new values on a statement that has been stepped and not reset. On the
        // first pass this does nothing.
        statement.reset();
        statement.bind(1, id).run();
        // changes covers only the latest delete, hence the sum; an unknown or repeated id adds 0.
        removed += m_database.connection().changes();
    }
    return removed;
}

int ScriptCollection::clear()
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    SqliteStatement statement(m_database.connection(), "DELETE FROM OraScript WHERE 1");
    statement.run();
    return m_database.connection().changes();
}

std::optional<OraScript> ScriptCollection::get(qint64 id) const
{
    SqliteStatement statement(m_database.connection(),
                              "SELECT id, content, createdAt, description, isDeleted, "
                              "lastSyncedAt, tags, title, updatedAt, uuid, wordCount FROM OraScript WHERE id = ?1");
    // Scripts marked as deleted are found too, so a caller that wants only active ones has to
    // check isDeleted.
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return readRow(statement);
}

QList<OraScript> ScriptCollection::getAll() const
{
    return readWhere(m_database.connection(), ScriptCondition{});
}

qint64 ScriptCollection::count() const
{
    SqliteStatement statement(m_database.connection(), "SELECT COUNT(*) FROM OraScript");
    // COUNT yields exactly one row even for an empty table, so the result of step needs no test.
    // Scripts marked as deleted are counted as well.
    statement.step();
    return statement.int64(0);
}

QList<OraScript> ScriptCollection::findAll(const ScriptCondition &condition) const
{
    return readWhere(m_database.connection(), condition);
}

std::optional<OraScript> ScriptCollection::findFirst(const ScriptCondition &condition) const
{
    // Ordering by id makes the choice definite: when several scripts match, the one with the
    // lowest id is returned.
    const QList<OraScript> found = readWhere(m_database.connection(), condition, "id", 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<OraScript> ScriptCollection::readActiveNewestFirst(SqliteConnection &connection)
{
    // Kept in step with the filter and order of readActiveSummariesNewestFirst, so both give the
    // same sequence; the id settles equal update times.
    static const ScriptCondition notDeleted{"isDeleted = 0", {}};
    return readWhere(connection, notDeleted, "updatedAt DESC, id DESC");
}

namespace {
// UTC: a local-time QDateTime asks the system's time zone on every conversion, which over a
// long list costs more than the query itself.
QDateTime fromStoredMicrosUtc(qint64 micros)
{
    // Has to round as fromStoredMicros does, or a summary and its full script would differ in
    // their times.
    const qint64 millis = micros / 1000 - ((micros % 1000) < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}
} // namespace

QList<ScriptSummary> ScriptCollection::readActiveSummariesNewestFirst(SqliteConnection &connection)
{
    // Every column here, the preview's expression included, is in the index OraScript_list
    // (written the same way), so no row of text is read.
    static_assert(scriptPreviewLength == 200, "the preview's length is part of the index OraScript_list");
    // INDEXED BY makes SQLite refuse the query if the index is missing or unusable, instead of
    // quietly falling back to a slow scan of the table.
    SqliteStatement statement(
        connection, "SELECT id, createdAt, description, lastSyncedAt, tags, title, updatedAt, uuid, wordCount, "
                    "substr(content, 1, 200) FROM OraScript INDEXED BY OraScript_list WHERE isDeleted = 0 "
                    "ORDER BY updatedAt DESC, id DESC");
    QList<ScriptSummary> summaries;
    while (statement.step()) {
        ScriptSummary summary;
        summary.id = statement.int64(0);
        summary.createdAt = fromStoredMicrosUtc(statement.isNull(1) ? 0 : statement.int64(1));
        summary.description = statement.text(2);
        if (!statement.isNull(3))
            summary.lastSyncedAt = fromStoredMicrosUtc(statement.int64(3));
        if (!statement.isNull(4))
            summary.tags = decodeTags(statement.text(4));
        summary.title = statement.text(5);
        summary.updatedAt = fromStoredMicrosUtc(statement.isNull(6) ? 0 : statement.int64(6));
        summary.uuid = statement.optionalText(7);
        summary.wordCount = statement.isNull(8) ? std::numeric_limits<qint64>::min() : statement.int64(8);
        // substr counts code points: at most 200 UTF-16 units are kept, never half a pair.
        summary.contentPreview = statement.text(9);
        // One letter followed by 150 emoji is 151 code points but 301 units. Unit 199 is then the
        // first half of a pair, so 199 units are kept; without the letter it is a second half and
        // all 200 stay.
        if (summary.contentPreview.size() > scriptPreviewLength)
            summary.contentPreview.truncate(summary.contentPreview.at(scriptPreviewLength - 1).isHighSurrogate()
                                                ? scriptPreviewLength - 1
                                                : scriptPreviewLength);
        summaries.append(summary);
    }
    return summaries;
}

QSet<qint64> ScriptCollection::readActiveIdsMatching(SqliteConnection &connection, const QString &query)
{
    // Must come before the statement is prepared, because SQLite resolves function names at that
    // point.
    registerUnicodeLower(connection);
    // Lower-cased by the same Qt rule as the columns, or the two sides might not meet: "  ORA "
    // becomes "ora" and finds "Oration". An empty query matches every active script.
    const QString needle = query.trimmed().toLower();
    // instr looks for the plain text, so % and _ in a query have no special meaning as they would
    // with LIKE.
    SqliteStatement statement(connection,
                              "SELECT id FROM OraScript WHERE isDeleted = 0 AND (?1 = '' "
                              "OR instr(unicode_lower(title), ?1) > 0 OR instr(unicode_lower(content), ?1) > 0)");
    statement.bind(1, needle);
    QSet<qint64> ids;
    while (statement.step())
        ids.insert(statement.int64(0));
    return ids;
}

QList<OraScript> ScriptCollection::readWhere(SqliteConnection &connection, const ScriptCondition &condition,
                                             const char *orderBy, int limit)
{
    // Clause and order are fixed SQL from this file and the condition builders; values are bound.
    const QByteArray sql = QByteArray(selectColumns) + " WHERE " + condition.clause + " ORDER BY " + orderBy +
                           " LIMIT " + QByteArray::number(limit);
    // The SQL text must outlive this call, which is why it sits in a named QByteArray and not in a
    // temporary.
    SqliteStatement statement(connection, sql.constData());
    // SQLite numbers its parameters from 1, the list from 0. The condition needs as many values as
    // it has ? marks, since an unbound one counts as NULL and an equality with it matches nothing.
    for (int i = 0; i < condition.values.size(); ++i)
        statement.bind(i + 1, condition.values.at(i));
    QList<OraScript> scripts;
    while (statement.step())
        scripts.append(readRow(statement));
    return scripts;
}
