#include "library/LibraryMove.h"

#include "core/Log.h"
#include "core/OwnerOnlyFiles.h"
#include "library/DatabaseError.h"
#include "library/DatabaseSchema.h"
#include "library/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
constexpr const char *companionSuffixes[] = {"-wal", "-shm"};

// What is checked of the copy against the old file: the rows of each of the app's tables the
// old file has (an empty file has none).
struct RowCounts {
    std::optional<qint64> scripts;
    std::optional<qint64> recordings;
    bool operator==(const RowCounts &) const = default;
};

std::optional<qint64> rowCount(SqliteConnection &connection, const char *table, const char *countSql)
{
    SqliteStatement exists(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    exists.bind(1, QString::fromLatin1(table));
    if (!exists.step())
        return std::nullopt;
    SqliteStatement count(connection, countSql);
    return count.step() ? std::optional<qint64>(count.int64(0)) : std::nullopt;
}

RowCounts rowCounts(SqliteConnection &connection)
{
    return RowCounts{rowCount(connection, schema::oraScriptCollection, "SELECT COUNT(*) FROM OraScript"),
                     rowCount(connection, schema::recentRecordingCollection, "SELECT COUNT(*) FROM RecentRecording")};
}

QString countsText(const RowCounts &counts)
{
    return QStringLiteral("%1 scripts, %2 recordings")
        .arg(counts.scripts.value_or(0))
        .arg(counts.recordings.value_or(0));
}

// Puts what was written to the file, or a folder's new entries, on the disk.
void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw DatabaseError(
            QStringLiteral("Cannot write %1 to the disk: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw DatabaseError(QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString()));
}
} // namespace

LibraryMove::LibraryMove(QString fromDirectory, QString toDirectory, Options options)
    : m_fromPath(QDir(fromDirectory).filePath(QLatin1String(schema::databaseFileName))),
      m_toPath(QDir(toDirectory).filePath(QLatin1String(schema::databaseFileName))),
      m_copyPath(m_toPath + QStringLiteral(".moving")), m_markerPath(m_toPath + QStringLiteral(".moved-from")),
      m_options(std::move(options))
{
}

bool LibraryMove::pending() const
{
    return QFileInfo(m_fromPath) != QFileInfo(m_toPath) && QFile::exists(m_fromPath) && !QFile::exists(m_toPath);
}

void LibraryMove::step(Step step)
{
    if (m_options.beforeStep)
        m_options.beforeStep(step);
}

void LibraryMove::run()
{
    if (QFileInfo(m_fromPath) == QFileInfo(m_toPath))
        return;
    if (QFile::exists(m_toPath)) {
        // Placed by a move that was cut before its old files were gone.
        if (QFile::exists(m_markerPath))
            removeOldLeavingTheRestForLater();
        return;
    }
    removeFile(m_markerPath);
    if (!QFile::exists(m_fromPath)) {
        removeFile(m_copyPath);
        return;
    }
    debugLogSink(QStringLiteral("💾 [Database] Moving the library from %1 to %2").arg(m_fromPath, m_toPath));
    copyAndCheck();

    // From here on the old files may go: the marker says the move has committed once the copy
    // has its name.
    step(Step::mark);
    {
        QSaveFile marker(m_markerPath);
        if (!marker.open(QIODevice::WriteOnly))
            throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(m_markerPath, marker.errorString()));
        marker.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        marker.write(QFile::encodeName(m_fromPath));
        if (!marker.commit())
            throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(m_markerPath, marker.errorString()));
    }
    step(Step::place);
    if (std::rename(QFile::encodeName(m_copyPath).constData(), QFile::encodeName(m_toPath).constData()) != 0)
        throw DatabaseError(QStringLiteral("Cannot move %1 to %2: %3")
                                .arg(m_copyPath, m_toPath, QString::fromLocal8Bit(std::strerror(errno))));
    syncPath(QFileInfo(m_toPath).absolutePath(), O_RDONLY | O_DIRECTORY);
    removeOldLeavingTheRestForLater();
    logWarning(QStringLiteral("Library moved from %1 to %2").arg(m_fromPath, m_toPath), QStringLiteral("Database"));
}

void LibraryMove::copyAndCheck()
{
    step(Step::copy);
    // A copy left by a move that was cut is made again from the start.
    removeFile(m_copyPath);
    // VACUUM INTO writes into an empty file; made here, it is the user's alone from the start.
    if (!createOwnerOnlyFile(m_copyPath))
        throw DatabaseError(QStringLiteral("Cannot create %1").arg(m_copyPath));
    RowCounts before;
    RowCounts after;
    {
        // Read-write, as SQLite needs it to read what the -wal holds; the old files are not changed.
        SqliteConnection source(m_fromPath, SqliteConnection::Mode::ReadWrite);
        source.setBusyTimeout(3000);
        before = rowCounts(source);
        SqliteStatement vacuum(source, "VACUUM INTO ?");
        vacuum.bind(1, m_copyPath);
        vacuum.run();
        after = rowCounts(source);
    }
    if (before != after)
        throw DatabaseError(QStringLiteral("The library at %1 changed while it was moved").arg(m_fromPath));

    step(Step::verify);
    syncPath(m_copyPath, O_RDONLY);
    SqliteConnection copy(m_copyPath, SqliteConnection::Mode::ReadOnly);
    const QString integrity = copy.queryText("PRAGMA integrity_check");
    if (integrity != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("The copy of %1 is not whole: %2").arg(m_fromPath, integrity));
    const RowCounts copied = rowCounts(copy);
    if (copied != before)
        throw DatabaseError(QStringLiteral("The copy of %1 holds %2 instead of %3")
                                .arg(m_fromPath, countsText(copied), countsText(before)));
}

void LibraryMove::removeOldLeavingTheRestForLater()
{
    // The library is in its place: old files that cannot go now never hold up the start.
    try {
        removeOld();
    } catch (const DatabaseError &error) {
        logWarning(QStringLiteral("Old library files left for the next start: ") + error.message(),
                   QStringLiteral("Database"));
    }
}

void LibraryMove::removeOld()
{
    step(Step::removeOld);
    removeFile(m_fromPath);
    for (const char *suffix : companionSuffixes)
        removeFile(m_fromPath + QLatin1String(suffix));
    step(Step::finish);
    removeFile(m_markerPath);
}
