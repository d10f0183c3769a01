#include "library/ScriptCollection.h"

#include "library/AppDatabase.h"
#include "library/DatabaseSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

namespace {
constexpr const char *selectColumns =
    "SELECT id, content, createdAt, description, isDeleted, lastSyncedAt, tags, title, updatedAt, uuid, wordCount "
    "FROM OraScript";

QString encodeTags(const QStringList &tags)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tags)).toJson(QJsonDocument::Compact));
}

QStringList decodeTags(const QString &text)
{
    QStringList tags;
    for (const QJsonValue &value : QJsonDocument::fromJson(text.toUtf8()).array())
        tags.append(value.toString());
    return tags;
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

qint64 toStoredMicros(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch() * 1000;
}

QDateTime fromStoredMicros(qint64 micros)
{
    const qint64 millis = micros / 1000 - ((micros % 1000) < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(millis);
}

ScriptCondition uuidEqualTo(const QString &uuid)
{
    return {"uuid = ?", {uuid}};
}

ScriptCollection scriptsCollection(AppDatabase &database)
{
    return ScriptCollection(database);
}

qint64 ScriptCollection::put(const OraScript &script)
{
    m_database.markChanged(QLatin1String(schema::oraScriptCollection));
    static constexpr const char *sql =
        "INSERT INTO OraScript (id, content, createdAt, description, isDeleted, isPersisted, lastSyncedAt, tags, "
        "title, updatedAt, uuid, wordCount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
        "ON CONFLICT (id) DO UPDATE SET content = excluded.content, createdAt = excluded.createdAt, "
        "description = excluded.description, isDeleted = excluded.isDeleted, isPersisted = excluded.isPersisted, "
        "lastSyncedAt = excluded.lastSyncedAt, tags = excluded.tags, title = excluded.title, "
        "updatedAt = excluded.updatedAt, uuid = excluded.uuid, wordCount = excluded.wordCount";
    SqliteStatement statement(m_database.connection(), sql);
    if (script.isPersisted())
        statement.bind(1, script.id);
    else
        statement.bindNull(1);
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

QList<qint64> ScriptCollection::putAll(const QList<OraScript> &scripts)
{
    QList<qint64> ids;
    ids.reserve(scripts.size());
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
        statement.reset();
        statement.bind(1, id).run();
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
    SqliteStatement statement(m_database.connection(), "SELECT id, content, createdAt, description, isDeleted, "
                              "lastSyncedAt, tags, title, updatedAt, uuid, wordCount FROM OraScript WHERE id = ?1");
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
    statement.step();
    return statement.int64(0);
}

QList<OraScript> ScriptCollection::findAll(const ScriptCondition &condition) const
{
    return readWhere(m_database.connection(), condition);
}

std::optional<OraScript> ScriptCollection::findFirst(const ScriptCondition &condition) const
{
    const QList<OraScript> found = readWhere(m_database.connection(), condition, "id", 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<OraScript> ScriptCollection::readActiveNewestFirst(SqliteConnection &connection)
{
    static const ScriptCondition notDeleted{"isDeleted = 0", {}};
    return readWhere(connection, notDeleted, "updatedAt DESC, id DESC");
}

QList<OraScript> ScriptCollection::readWhere(SqliteConnection &connection, const ScriptCondition &condition,
                                             const char *orderBy, int limit)
{
    // Clause and order are fixed SQL from this file and the condition builders; values are bound.
    const QByteArray sql = QByteArray(selectColumns) + " WHERE " + condition.clause + " ORDER BY " + orderBy
        + " LIMIT " + QByteArray::number(limit);
    SqliteStatement statement(connection, sql.constData());
    for (int i = 0; i < condition.values.size(); ++i)
        statement.bind(i + 1, condition.values.at(i));
    QList<OraScript> scripts;
    while (statement.step())
        scripts.append(readRow(statement));
    return scripts;
}
