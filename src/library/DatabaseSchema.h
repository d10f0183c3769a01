#pragma once
// The stored form of the two collections. The 64-bit identifiers are the
// collections' and indexes' established identities; other stores (and the
// sync) name them by these values, so they stay fixed.
#include <QtGlobal>

namespace schema {
inline constexpr const char *databaseName = "oratelle_db";
inline constexpr const char *databaseFileName = "oratelle_db.sqlite";

inline constexpr const char *oraScriptCollection = "OraScript";
inline constexpr qint64 oraScriptCollectionId = -4925494148777714172LL;
inline constexpr const char *oraScriptUuidIndex = "uuid";
inline constexpr qint64 oraScriptUuidIndexId = 2134397340427724972LL;

inline constexpr const char *recentRecordingCollection = "RecentRecording";
inline constexpr qint64 recentRecordingCollectionId = -2233706246662304389LL;
inline constexpr const char *recentRecordingPathIndex = "path";
inline constexpr qint64 recentRecordingPathIndexId = 8756705481922369689LL;
inline constexpr const char *recentRecordingCreatedAtMillisIndex = "createdAtMillis";
inline constexpr qint64 recentRecordingCreatedAtMillisIndexId = -2739706252225730577LL;

// Bumped when the tables below change shape.
inline constexpr int version = 1;

// Columns follow the properties in alphabetical order, except that the
// script text comes last: SQLite reads a row's columns in order, so the
// identity and date columns that the start-up pass scans are then read
// without walking the text's overflow pages. Date-times are
// microseconds since the Unix epoch (UTC); tags are a JSON array of texts.
// AUTOINCREMENT keeps ids from being reused after a delete, so a remembered
// selection can never point at a different script. OraScript_list holds every
// column of the live list, the text's first 200 characters included, so the list
// is read from that index alone and never from the long rows
// (ScriptCollection::readActiveSummariesNewestFirst, scriptPreviewLength).
// OraScript_dirty holds only the scripts the sync still has to push; its condition is
// needsSync()'s clause word for word, so the sync's scan reads those rows alone.
// OraScript_searchDirty lists the scripts written since the search index last took them; the
// triggers fill it on every connection, the index (ScriptSearchIndex, which also creates its
// own table) empties it. Their inserts never conflict: an upsert's conflict handling would
// override theirs. Added tables and triggers leave the version as it is: a build
// without them still reads and writes the database as before.
inline constexpr const char *createTables = R"SQL(
CREATE TABLE IF NOT EXISTS OraScript (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  createdAt INTEGER,
  description TEXT,
  isDeleted INTEGER,
  isPersisted INTEGER,
  lastSyncedAt INTEGER,
  tags TEXT,
  title TEXT,
  updatedAt INTEGER,
  uuid TEXT,
  wordCount INTEGER,
  content TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS OraScript_uuid ON OraScript (uuid);
CREATE INDEX IF NOT EXISTS OraScript_live ON OraScript (isDeleted, updatedAt);
CREATE INDEX IF NOT EXISTS OraScript_title ON OraScript (title);
CREATE INDEX IF NOT EXISTS OraScript_dirty ON OraScript (id) WHERE lastSyncedAt IS NULL OR updatedAt > lastSyncedAt;
CREATE INDEX IF NOT EXISTS OraScript_list ON OraScript (isDeleted, updatedAt, id, createdAt, description,
  lastSyncedAt, tags, title, uuid, wordCount, substr(content, 1, 200));
CREATE TABLE IF NOT EXISTS RecentRecording (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  createdAt INTEGER,
  createdAtMillis INTEGER,
  durationSeconds INTEGER,
  galleryAssetId TEXT,
  galleryError TEXT,
  localCopyDeleted INTEGER,
  path TEXT,
  quality TEXT,
  savedToGallery INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS RecentRecording_path ON RecentRecording (path);
CREATE INDEX IF NOT EXISTS RecentRecording_createdAtMillis ON RecentRecording (createdAtMillis);
CREATE TABLE IF NOT EXISTS OraScript_searchDirty (id INTEGER PRIMARY KEY);
CREATE TRIGGER IF NOT EXISTS OraScript_searchInsert AFTER INSERT ON OraScript
  BEGIN INSERT INTO OraScript_searchDirty (id) SELECT new.id
    WHERE NOT EXISTS (SELECT 1 FROM OraScript_searchDirty WHERE id = new.id); END;
CREATE TRIGGER IF NOT EXISTS OraScript_searchUpdate AFTER UPDATE OF title, content, isDeleted ON OraScript
  BEGIN INSERT INTO OraScript_searchDirty (id) SELECT new.id
    WHERE NOT EXISTS (SELECT 1 FROM OraScript_searchDirty WHERE id = new.id); END;
CREATE TRIGGER IF NOT EXISTS OraScript_searchDelete AFTER DELETE ON OraScript
  BEGIN INSERT INTO OraScript_searchDirty (id) SELECT old.id
    WHERE NOT EXISTS (SELECT 1 FROM OraScript_searchDirty WHERE id = old.id); END;
)SQL";
} // namespace schema
