#pragma once
// The start-up gate's database step: opens the one database through the
// database service. A failure ends the start-up run and shows in the gate;
// Retry runs the step again.
#include "app/StartupSteps.h"
#include "library/DamagedDatabase.h"

#include <QDateTime>
#include <functional>
#include <memory>

class DatabaseService;
class PreferencesStore;
class ProviderContainer;

inline constexpr const char *databaseStartupStepName = "openDatabase";

StartupStep databaseStartupStep(DatabaseService &service,
                                std::function<std::shared_ptr<PreferencesStore>()> preferences);

// The step for the app's one database service (databaseServiceInstance) with the root
// container's preferences store.
StartupStep appDatabaseStartupStep();

// For a database file that is not a database or is corrupt: keep it aside (renamed beside
// itself with a time stamp, never deleted) and start with a new, empty library.
StartupRecoveryOffer damagedDatabaseRecovery(DatabaseService &service, std::function<QDateTime()> now);

// Damage found after the library opened (a read of the live list met it): the same way out,
// done while the app runs: the database closes, every reader lets go of it, the file is kept
// aside and a new library opens in its place. Offered only while the open database has found
// damage.
std::optional<DamagedLibraryRecovery> openLibraryDamageRecovery(DatabaseService &service, ProviderContainer &container,
                                                                const std::function<QDateTime()> &now);
