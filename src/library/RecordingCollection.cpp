/*
 * Stores recordings as rows of the RecentRecording table. A write first marks the collection as
 * changed on the AppDatabase, then runs its statement on that database's connection. Lookups share
 * one column list, and readRecordingRow turns a row of it into a value. The collection holds only
 * a reference, so it must not outlive the database.
 */
#include "library/RecordingCollection.h"

#include "library/AppDatabase.h"
#include "library/DatabaseSchema.h"
#include "library/ScriptCollection.h"

#include <limits>

namespace {
// Stands for a NULL number, which keeps a missing time or duration distinct from a stored 0.
constexpr qint64 missingLong = std::numeric_limits<qint64>::min();

RecentRecording readRecordingRow(const SqliteStatement &row)
{
    RecentRecording recording;
    // The indexes follow RECORDING_COLUMNS, not the column list in put; a column inserted there
    // shifts those after it.
    recording.id = row.int64(0);
    recording.createdAtMillis = row.isNull(1) ? missingLong : row.int64(1);
    recording.durationSeconds = row.isNull(2) ? missingLong : row.int64(2);
    recording.galleryAssetId = row.optionalText(3);
    recording.galleryError = row.optionalText(4);
    recording.localCopyDeleted = !row.isNull(5) && row.int64(5) != 0;
    recording.path = row.text(6);
    recording.quality = row.text(7);
    recording.savedToGallery = !row.isNull(8) && row.int64(8) != 0;
    return recording;
}

QList<RecentRecording> readAll(SqliteStatement &statement)
{
    QList<RecentRecording> recordings;
    while (statement.step())
        recordings.append(readRecordingRow(statement));
    return recordings;
}

// A macro rather than a constant, so that the compiler can join it with the WHERE or ORDER BY
// literal that follows it.
#define RECORDING_COLUMNS                                                                                              \
    "SELECT id, createdAtMillis, durationSeconds, galleryAssetId, galleryError, localCopyDeleted, path, quality, "     \
    "savedToGallery FROM RecentRecording"
} // namespace

RecordingCollection recordingsCollection(AppDatabase &database)
{
    return RecordingCollection(database);
}

qint64 RecordingCollection::put(const RecentRecording &recording)
{
    m_database.markChanged(QLatin1String(schema::recentRecordingCollection));
    // REPLACE removes a stored row with the same path (or id) before inserting.
    SqliteStatement statement(
        m_database.connection(),
        "INSERT OR REPLACE INTO RecentRecording (id, createdAt, createdAtMillis, durationSeconds, "
        "galleryAssetId, galleryError, localCopyDeleted, path, quality, savedToGallery) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // With NULL, SQLite picks the id. A new recording whose path is already stored can thus
    // replace the old row under a different id, so ids held from before may no longer be found.
    if (recording.id != autoIncrementId)
        statement.bind(1, recording.id);
    else
        statement.bindNull(1);
    // The createdAt column is derived from createdAtMillis (1500 ms is stored as 1500000); reads
    // here use createdAtMillis alone.
    statement.bind(2, toStoredMicros(recording.createdAt()))
        .bind(3, recording.createdAtMillis)
        .bind(4, recording.durationSeconds)
        .bind(5, recording.galleryAssetId)
        .bind(6, recording.galleryError)
        .bind(7, recording.localCopyDeleted)
        .bind(8, recording.path)
        .bind(9, recording.quality)
        .bind(10, recording.savedToGallery);
    statement.run();
    // The row id has to be read before another insert runs on this connection.
    return recording.id != autoIncrementId ? recording.id : m_database.connection().lastInsertRowId();
}

bool RecordingCollection::deleteId(qint64 id)
{
    m_database.markChanged(QLatin1String(schema::recentRecordingCollection));
    SqliteStatement statement(m_database.connection(), "DELETE FROM RecentRecording WHERE id = ?1");
    statement.bind(1, id).run();
    // Zero changed rows means that no recording had this id.
    return m_database.connection().changes() > 0;
}

int RecordingCollection::clear()
{
    m_database.markChanged(QLatin1String(schema::recentRecordingCollection));
    SqliteStatement statement(m_database.connection(), "DELETE FROM RecentRecording WHERE 1");
    statement.run();
    return m_database.connection().changes();
}

std::optional<RecentRecording> RecordingCollection::get(qint64 id) const
{
    SqliteStatement statement(m_database.connection(), RECORDING_COLUMNS " WHERE id = ?1");
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return readRecordingRow(statement);
}

std::optional<RecentRecording> RecordingCollection::findByPath(const QString &path) const
{
    SqliteStatement statement(m_database.connection(), RECORDING_COLUMNS " WHERE path = ?1");
    statement.bind(1, path);
    if (!statement.step())
        return std::nullopt;
    return readRecordingRow(statement);
}

QList<RecentRecording> RecordingCollection::getAllNewestFirst() const
{
    // The id settles equal times, so the order does not vary between reads.
    SqliteStatement statement(m_database.connection(), RECORDING_COLUMNS " ORDER BY createdAtMillis DESC, id DESC");
    return readAll(statement);
}
