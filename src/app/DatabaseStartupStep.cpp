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

StartupStep appDatabaseStartupStep()
{
    return databaseStartupStep(isarServiceInstance(), [] {
        ProviderContainer *container = rootProviderContainer();
        return container ? container->read(sharedPreferencesProvider) : nullptr;
    });
}
