#pragma once
// A database file that is not a database, or is corrupt, cannot be opened by trying again.
// The user may keep it aside (renamed beside itself, never deleted) and start with a new,
// empty library; the old file stays for recovery by hand.
#include "library/DatabaseError.h"

#include <QDateTime>
#include <QString>
#include <functional>

// A way out of a damaged library: what is wrong and where the file goes, and doing it (throws
// DatabaseError when it cannot be done).
struct DamagedLibraryRecovery {
    QString explanation;
    QString actionText;
    std::function<void()> perform;
};

// Whether an open failure comes from the file's own content (SQLite: not a database, corrupt).
bool isDamagedDatabaseError(const DatabaseError &error);

// The name the damaged file gets: "<file>.damaged-<yyyyMMdd-HHmmss>" (UTC) beside it, with a
// counter when that name is taken.
QString damagedDatabaseAsidePath(const QString &databasePath, const QDateTime &now);

// Renames the file and its "-wal" and "-shm" companions to asidePath (+ the same suffixes).
// Throws DatabaseError when the file cannot be moved; nothing is ever deleted.
void keepDamagedDatabaseAside(const QString &databasePath, const QString &asidePath);
