#pragma once
// The process-wide owner of the one database, "oratelle_db" in the app's documents directory:
// the app's own data folder (~/.local/share/Oratelle), readable by the user alone. Opened once by
// the start-up gate and kept open for the life of the process. A library that earlier versions
// kept in the user's Documents folder is moved there first (LibraryMove).
#include "library/AppDatabase.h"
#include "library/LibraryMove.h"

#include <QString>
#include <memory>
#include <optional>

class Clock;
class PreferencesStore;
class Timer;
class TimerScheduler;

class DatabaseService
{
public:
    struct Options {
        // Tests point this elsewhere; the app uses its data folder (QStandardPaths::AppDataLocation).
        std::optional<QString> documentsDirectory;
        // Where earlier versions kept the library; by default the user's Documents folder when
        // documentsDirectory is not set, else nowhere (a test never touches a real library).
        std::optional<QString> formerDirectory;
        LibraryMove::Options move;
        AppDatabase::Options database;
        int maintenanceDelayMs = 100;
        // Defaults: a QTimer-based scheduler and appClock().
        TimerScheduler *timers = nullptr;
        const Clock *clock = nullptr;
    };

    DatabaseService();
    explicit DatabaseService(Options options);
    ~DatabaseService();
    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

    // Opens the database unless it is open already, then starts the maintenance
    // pass after a short delay without waiting for it. Throws DatabaseError;
    // a failed open leaves the service closed so the next call tries again.
    void openDatabase(std::shared_ptr<PreferencesStore> preferences);

    // The open database; throws DatabaseStateError before openDatabase succeeded.
    std::shared_ptr<AppDatabase> database() const;
    bool isOpen() const { return bool(m_database); }

    // While held, a maintenance pass that is due waits for releaseMaintenance (the app holds it
    // until the home's first frame is drawn, so its writes never delay that frame); the delay
    // still counts from the open.
    void holdMaintenance();
    void releaseMaintenance();

    void resetDefaultScriptsFlag();
    // Stops the maintenance timer and lets the database go (it closes once nothing else
    // holds it); openDatabase opens it again.
    void closeDatabase();

    // The database file's path (in the documents directory); throws DatabaseError as
    // openDatabase does when that directory is unusable.
    QString databaseFilePath() const;
    // The file a failed open found damaged: the library in the former folder while it still
    // waits to be moved, else databaseFilePath().
    QString damagedFilePath() const;

    static QString notInitializedMessage();

    // The documents folder (created when missing, 0700); throws DatabaseError when there is none.
    QString documentsDirectory() const;

private:
    std::optional<LibraryMove> libraryMove(const QString &directory) const;
    void runMaintenance();

    Options m_options;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<Timer> m_maintenanceTimer;
    bool m_maintenanceHeld = false;
    bool m_maintenanceDue = false;
};

// The app's one service, created on first use.
DatabaseService &databaseServiceInstance();
