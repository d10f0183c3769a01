/*
 * Recognises a database whose content is unusable and moves it out of the way under a free name.
 * The aside path is worked out first and then handed to the rename, which checks again that it is
 * unused.
 */
#include "library/DamagedDatabase.h"

#include <QFile>
#include <sqlite3.h>

bool isDamagedDatabaseError(const DatabaseError &error)
{
    // Extended SQLite codes keep the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB)
    // masks to 11, SQLITE_CORRUPT.
    const int primary = error.code() & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

QString damagedDatabaseAsidePath(const QString &databasePath, const QDateTime &now)
{
    const QString base =
        databasePath + QStringLiteral(".damaged-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base;
    // The first clash gives "-2", the next "-3".
    for (int n = 2; QFile::exists(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n);
    return path;
}

void keepDamagedDatabaseAside(const QString &databasePath, const QString &asidePath)
{
    if (QFile::exists(asidePath))
        throw DatabaseError(QStringLiteral("Cannot keep %1 aside: %2 already exists").arg(databasePath, asidePath));
    QFile file(databasePath);
    if (!file.rename(asidePath))
        throw DatabaseError(
            QStringLiteral("Cannot keep %1 aside as %2: %3").arg(databasePath, asidePath, file.errorString()));
    // The journal files belong to the damaged file; a new database must not pick them up.
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile companion(databasePath + QLatin1String(suffix));
        // A missing companion is skipped, as SQLite normally removes both on a clean close.
        if (companion.exists() && !companion.rename(asidePath + QLatin1String(suffix)))
            throw DatabaseError(
                QStringLiteral("Cannot keep %1 aside: %2").arg(companion.fileName(), companion.errorString()));
    }
}
