/*
 * Opens the library in a fixed order: the folder is settled, a library left in the former folder
 * is moved into it, the file is opened, and a single-shot timer is set for the maintenance pass. A
 * set m_database means open, and the other methods test it or the preferences stored beside it. A
 * hold doesn't stop the timer: it turns a pass that falls due into a flag, which the release then
 * acts on. Closing drops all of this, so a later open starts afresh.
 */
#include "library/DatabaseService.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/OwnerOnlyFiles.h"
#include "core/PreferencesStore.h"
#include "core/Timers.h"
#include "library/DatabaseMaintenance.h"
#include "library/DatabaseSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

namespace {
TimerScheduler &defaultTimers()
{
    // Built on the first call and kept until exit, so a timer made from it doesn't outlive its
    // scheduler.
    static QtTimerScheduler timers;
    return timers;
}
} // namespace

DatabaseService::DatabaseService() : DatabaseService(Options{}) {}

DatabaseService::DatabaseService(Options options) : m_options(std::move(options)) {}

DatabaseService::~DatabaseService() = default;

QString DatabaseService::notInitializedMessage()
{
    return QStringLiteral("DatabaseService not initialized. Call initialize() first.");
}

QString DatabaseService::documentsDirectory() const
{
    const QString directory = m_options.documentsDirectory
                                  ? *m_options.documentsDirectory
                                  : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString message = QStringLiteral("Unable to get application documents directory");
    if (directory.isEmpty())
        throw DatabaseError(message);
    // Created when missing; something else in its place is a failure, not something to clear away.
    if (!makeOwnerOnlyFolder(directory))
        throw DatabaseError(message + QStringLiteral(": ") + directory);
    return directory;
}

std::optional<LibraryMove> DatabaseService::libraryMove(const QString &directory) const
{
    QString former;
    // An explicit former folder wins, even an empty one, which turns the move off. With only
    // documentsDirectory set, former stays empty and nothing is moved.
    if (m_options.formerDirectory)
        former = *m_options.formerDirectory;
    else if (!m_options.documentsDirectory)
        former = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (former.isEmpty())
        return std::nullopt;
    return LibraryMove(former, directory, m_options.move);
}

void DatabaseService::openDatabase(std::shared_ptr<PreferencesStore> preferences)
{
    // A second call changes nothing: the preferences passed to it are dropped and the first ones
    // stay in use.
    if (m_database)
        return;
    debugLogSink(QStringLiteral("💾 [Database] Opening database..."));
    const QString directory = documentsDirectory();
    // Runs at each real open, not just when pending() is true, because run() also clears old files
    // left behind by a move that was cut short.
    if (std::optional<LibraryMove> move = libraryMove(directory)) {
        try {
            move->run();
        } catch (const DatabaseError &error) {
            // Adds both paths to the message but passes the code on, so callers can still tell the
            // kinds of failure apart.
            throw DatabaseError(QStringLiteral("Unable to move the library from %1 to %2: %3")
                                    .arg(QDir::toNativeSeparators(move->fromPath()),
                                         QDir::toNativeSeparators(move->toPath()), error.message()),
                                error.code());
        }
    }
    // Must follow the move: a database file already at the new path makes run() leave the old
    // library where it is.
    m_database = AppDatabase::open(directory, m_options.database);
    m_preferences = std::move(preferences);
    debugLogSink(QStringLiteral("💾 [Database] Database opened."));

    TimerScheduler &timers = m_options.timers ? *m_options.timers : defaultTimers();
    // The callback uses this, so the timer is a member that closeDatabase resets.
    m_maintenanceTimer = timers.singleShot(m_options.maintenanceDelayMs, [this] {
        if (m_maintenanceHeld)
            m_maintenanceDue = true;
        else
            runMaintenance();
    });
}

void DatabaseService::holdMaintenance()
{
    m_maintenanceHeld = true;
}

void DatabaseService::releaseMaintenance()
{
    m_maintenanceHeld = false;
    // The flag is cleared before the pass runs, so one due pass runs once however often release is
    // called.
    if (std::exchange(m_maintenanceDue, false))
        runMaintenance();
}

QString DatabaseService::databaseFilePath() const
{
    return QDir(documentsDirectory()).filePath(QLatin1String(schema::databaseFileName));
}

QString DatabaseService::damagedFilePath() const
{
    const QString directory = documentsDirectory();
    // A move that failed before placing its copy leaves the new path empty, so the damage is in
    // the old file.
    if (std::optional<LibraryMove> move = libraryMove(directory); move && move->pending())
        return move->fromPath();
    return QDir(directory).filePath(QLatin1String(schema::databaseFileName));
}

void DatabaseService::runMaintenance()
{
    if (!m_database || !m_preferences)
        return;
    const Clock &clock = m_options.clock ? *m_options.clock : appClock();
    runDatabaseMaintenance(*m_database, *m_preferences, [&clock] { return clock.now().toUTC(); });
}

std::shared_ptr<AppDatabase> DatabaseService::database() const
{
    if (!m_database)
        throw DatabaseStateError(notInitializedMessage());
    return m_database;
}

void DatabaseService::closeDatabase()
{
    // The timer goes first so no pass starts on a closed service. A hold stays in force across a
    // close and reopen.
    m_maintenanceTimer.reset();
    m_maintenanceDue = false;
    m_database.reset();
    m_preferences.reset();
}

void DatabaseService::resetDefaultScriptsFlag()
{
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no argument.
    if (m_preferences)
        ::resetDefaultScriptsFlag(*m_preferences);
}

DatabaseService &databaseServiceInstance()
{
    static DatabaseService *service = new DatabaseService; // never destroyed: the database stays open to the end
    return *service;
}
