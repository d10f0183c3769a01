/*
 * Sets up process-wide state in a fixed order: the preferences store is opened first, the root
 * container is built around it, and only then is the root widget made, since its callbacks all use
 * that container.
 */
#include "app/AppMain.h"

#include "app/HomePage.h"
#include "app/MainApp.h"
#include "app/PostStartup.h"
#include "app/StartupMarks.h"
#include "app/StartupSteps.h"
#include "core/Log.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"

#include <QMainWindow>
#include <memory>

namespace {
std::unique_ptr<ProviderContainer> &rootContainer()
{
    static std::unique_ptr<ProviderContainer> container;
    return container;
}
} // namespace

ProviderContainer *rootProviderContainer()
{
    return rootContainer().get();
}

void appMain(QMainWindow &window)
{
#ifdef ORATELLE_RELEASE_BUILD
    // No progress line reaches the console in a release build.
    debugLogSink = [](const QString &) {};
#endif
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::open();

    rootContainer() = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(preferences)});
    ProviderContainer &container = *rootContainer();

    // The post-start-up callback can run after appMain has returned, so the timers need static
    // lifetime.
    static QtTimerScheduler timers;
    auto *app = new MainApp(
        container, &defaultStartupSteps, [&container] { return buildHomeForPlatform(container); },
        [&container](StartupRun *run) { runPostStartup(run, container, timers, postStartupAnalytics()); });
    // The window takes ownership of the widget here, which is why it is created with a bare new.
    window.setCentralWidget(app);
    if (startupMarksRequested())
        watchStartupMarks(app->gate());
}
