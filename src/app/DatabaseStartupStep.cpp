#include "app/DatabaseStartupStep.h"

#include "app/AppMain.h"
#include "core/Providers.h"
#include "core/SharedPreferencesProvider.h"
#include "library/IsarService.h"

StartupStep databaseStartupStep(IsarService &service, std::function<std::shared_ptr<PreferencesStore>()> preferences)
{
    return StartupStep{QString::fromLatin1(databaseStartupStepName),
                       [&service, preferences = std::move(preferences)](StartupStepDone done) {
                           service.openDatabase(preferences());
                           done(nullptr);
                       },
                       false};
}

void registerDatabaseStartupStep()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerStartupStep(StartupStage::database, databaseStartupStep(isarServiceInstance(), [] {
                            ProviderContainer *container = rootProviderContainer();
                            return container ? container->read(sharedPreferencesProvider) : nullptr;
                        }));
}
