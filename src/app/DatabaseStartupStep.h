#pragma once
// The start-up gate's database step: opens the one database through the
// database service. A failure ends the start-up run and shows in the gate;
// Retry runs the step again.
#include "app/StartupSteps.h"

#include <functional>
#include <memory>

class IsarService;
class PreferencesStore;

inline constexpr const char *databaseStartupStepName = "openDatabase";

StartupStep databaseStartupStep(IsarService &service, std::function<std::shared_ptr<PreferencesStore>()> preferences);

// The step for the app's one database service (isarServiceInstance) with the root
// container's preferences store.
StartupStep appDatabaseStartupStep();
