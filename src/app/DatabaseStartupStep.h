#pragma once
// The start-up gate's database step: opens the one database through the
// database service. A failure ends the start-up run and shows in the gate;
// Retry runs the step again.
#include "app/StartupSteps.h"

#include <QDateTime>
#include <functional>
#include <memory>

class DatabaseService;
class PreferencesStore;

inline constexpr const char *databaseStartupStepName = "openDatabase";

StartupStep databaseStartupStep(DatabaseService &service,
                                std::function<std::shared_ptr<PreferencesStore>()> preferences);

// The step for the app's one database service (databaseServiceInstance) with the root
// container's preferences store.
StartupStep appDatabaseStartupStep();

// For a database file that is not a database or is corrupt: keep it aside (renamed beside
// itself with a time stamp, never deleted) and start with a new, empty library.
StartupRecoveryOffer damagedDatabaseRecovery(DatabaseService &service, std::function<QDateTime()> now);
