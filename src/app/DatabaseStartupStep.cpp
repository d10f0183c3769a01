/*
 * Opens the library database at start-up and builds the ways out of a damaged file. Before the
 * library has opened, a recovery only moves the file aside and leaves opening to a later run of
 * the step. Once it is open, a recovery must also close the database, make its readers let go and
 * open a new one. Both recoveries fix the new file name when the offer is made, so the name the
 * user reads is the name perform uses.
 */
#include "app/DatabaseStartupStep.h"

#include "account/ScriptSyncService.h"
#include "app/RootProviderContainer.h"
#include "core/Log.h"
#include "core/Providers.h"
#include "core/SharedPreferencesProvider.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseService.h"
#include "library/ScriptProviders.h"
#include "recording/RecentRecordingsService.h"

#include <QCoreApplication>
#include <QDir>

StartupStep databaseStartupStep(DatabaseService &service,
                                std::function<std::shared_ptr<PreferencesStore>()> preferences)
{
    return StartupStep{QString::fromLatin1(databaseStartupStepName),
                       [&service, preferences = std::move(preferences)](StartupStepDone done) {
                           // The store is fetched on each run, not when the step is built. If
                           // opening throws, done is not called and the exception itself leaves
                           // the step.
                           service.openDatabase(preferences());
                           done(nullptr);
                       },
                       false};
}

StartupStep appDatabaseStartupStep()
{
    return databaseStartupStep(databaseServiceInstance(), [] {
        ProviderContainer *container = rootProviderContainer();
        return container ? container->read(sharedPreferencesProvider) : nullptr;
    });
}

namespace {
QString recoveryExplanation(const QString &aside)
{
    return QCoreApplication::translate("DatabaseRecovery",
                                       "The library file is damaged and cannot be opened. You can keep it aside as "
                                       "%1 and start with a new, empty library.")
        .arg(QDir::toNativeSeparators(aside));
}

QString recoveryActionText()
{
    return QCoreApplication::translate("DatabaseRecovery", "Keep the damaged file and start a new library");
}

// Everything that holds the open database lets go of it (and takes the open one again, if any).
void rebuildDatabaseReaders(ProviderContainer &container)
{
    container.invalidate(scriptRepositoryProvider);
    container.invalidate(scriptSearchIndexProvider);
    container.invalidate(recentRecordingsRepositoryProvider);
    container.invalidate(syncServiceProvider);
}
} // namespace

StartupRecoveryOffer damagedDatabaseRecovery(DatabaseService &service, std::function<QDateTime()> now)
{
    // The service is held by reference and must outlive the returned offer.
    return [&service, now = std::move(now)](std::exception_ptr error) -> std::optional<StartupRecovery> {
        try {
            // Rethrowing is the way to learn the type behind an exception_ptr. Only a
            // DatabaseError that counts as damage goes on; any other error gets no offer.
            std::rethrow_exception(error);
        } catch (const DatabaseError &databaseError) {
            if (!isDamagedDatabaseError(databaseError))
                return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
        QString path;
        QString aside;
        try {
            // A damaged library still waiting in the former folder is kept aside in the new one.
            path = service.damagedFilePath();
            aside = damagedDatabaseAsidePath(service.databaseFilePath(), now());
        } catch (const DatabaseError &) {
            return std::nullopt;
        }
        StartupRecovery recovery;
        recovery.explanation = recoveryExplanation(aside);
        recovery.actionText = recoveryActionText();
        recovery.perform = [path, aside] {
            keepDamagedDatabaseAside(path, aside);
            logWarning(QStringLiteral("Damaged database kept aside as ") + aside, QStringLiteral("Database"));
        };
        return recovery;
    };
}

std::optional<DamagedLibraryRecovery> openLibraryDamageRecovery(DatabaseService &service, ProviderContainer &container,
                                                                const std::function<QDateTime()> &now)
{
    // The order matters: database() is dereferenced only once isOpen() has answered true.
    if (!service.isOpen() || !service.database()->damageFound())
        return std::nullopt;
    QString path;
    QString aside;
    try {
        path = service.databaseFilePath();
        aside = damagedDatabaseAsidePath(path, now());
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
    DamagedLibraryRecovery recovery;
    recovery.explanation = recoveryExplanation(aside);
    recovery.actionText = recoveryActionText();
    recovery.perform = [service = &service, container = &container, path, aside] {
        const std::shared_ptr<PreferencesStore> preferences = container->read(sharedPreferencesProvider);
        // Taken before closing, and weak on purpose: a shared pointer held here would itself keep
        // the database alive, and the expired() test below could not succeed.
        const std::weak_ptr<AppDatabase> damaged = service->database();
        service->closeDatabase();
        rebuildDatabaseReaders(*container);
        // The file is renamed only once no connection of this process is left on it: SQLite
        // would otherwise go on writing the renamed file and remove the new one's journal.
        const bool released = damaged.expired();
        try {
            if (!released)
                throw DatabaseError(QStringLiteral("The library is still in use; try again in a moment."));
            keepDamagedDatabaseAside(path, aside);
        } catch (const DatabaseError &) {
            // The damaged file is still the library when a reader kept its hold or the move
            // failed. For example, one leftover owner makes released false, the throw above skips
            // the move, and the same file is opened again so the app can carry on. The error then
            // goes on to the caller.
            service->openDatabase(preferences);
            rebuildDatabaseReaders(*container);
            throw;
        }
        logWarning(QStringLiteral("Damaged database kept aside as ") + aside, QStringLiteral("Database"));
        // The old path is free now, so this starts the new library. The readers are invalidated a
        // second time because one may have been built again while the database was closed.
        service->openDatabase(preferences);
        rebuildDatabaseReaders(*container);
    };
    return recovery;
}
