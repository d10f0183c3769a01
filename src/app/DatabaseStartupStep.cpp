#include "app/DatabaseStartupStep.h"

#include "app/RootProviderContainer.h"
#include "core/Log.h"
#include "core/Providers.h"
#include "core/SharedPreferencesProvider.h"
#include "library/DamagedDatabase.h"
#include "library/DatabaseService.h"

#include <QCoreApplication>
#include <QDir>

StartupStep databaseStartupStep(DatabaseService &service,
                                std::function<std::shared_ptr<PreferencesStore>()> preferences)
{
    return StartupStep{QString::fromLatin1(databaseStartupStepName),
                       [&service, preferences = std::move(preferences)](StartupStepDone done) {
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

StartupRecoveryOffer damagedDatabaseRecovery(DatabaseService &service, std::function<QDateTime()> now)
{
    return [&service, now = std::move(now)](std::exception_ptr error) -> std::optional<StartupRecovery> {
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseError &databaseError) {
            if (!isDamagedDatabaseError(databaseError))
                return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
        QString path;
        try {
            path = service.databaseFilePath();
        } catch (const DatabaseError &) {
            return std::nullopt;
        }
        const QString aside = damagedDatabaseAsidePath(path, now());
        StartupRecovery recovery;
        recovery.explanation =
            QCoreApplication::translate("DatabaseRecovery",
                                        "The library file is damaged and cannot be opened. You can keep it aside as "
                                        "%1 and start with a new, empty library.")
                .arg(QDir::toNativeSeparators(aside));
        recovery.actionText =
            QCoreApplication::translate("DatabaseRecovery", "Keep the damaged file and start a new library");
        recovery.perform = [path, aside] {
            keepDamagedDatabaseAside(path, aside);
            logWarning(QStringLiteral("Damaged database kept aside as ") + aside, QStringLiteral("Database"));
        };
        return recovery;
    };
}
