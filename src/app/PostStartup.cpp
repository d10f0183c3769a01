#include "app/PostStartup.h"

#include "app/StartupRun.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "settings/SettingsStore.h"

#include <QTimer>

namespace {

bool optedOut(ProviderContainer &container)
{
    return container.read(settingsRepositoryProvider)->loadSettings().analyticsOptOut;
}

void finishAnalytics(const PostStartupAnalytics &analytics)
{
    try {
        if (!analytics.setupAnalytics || !analytics.setupAnalytics())
            return;
        if (analytics.logAppFirstOpen)
            analytics.logAppFirstOpen();
        if (analytics.startAuthAnalytics)
            analytics.startAuthAnalytics();
    } catch (...) {
    }
}

} // namespace

void runPostStartup(StartupRun *run, ProviderContainer &container, TimerScheduler &timers,
                    const PostStartupAnalytics &analytics)
{
    const std::weak_ptr<void> containerAlive = container.aliveToken();
    ProviderContainer *containerPtr = &container;
    run->onFinished(run, [containerAlive, containerPtr, &timers, analytics](std::exception_ptr error) {
        if (error || containerAlive.expired())
            return;
        try {
            if (optedOut(*containerPtr))
                return;
        } catch (...) {
            return;
        }
        // The timer is released on the next turn of the event loop after it fired.
        auto timer = std::make_shared<std::unique_ptr<Timer>>();
        *timer = timers.singleShot(postStartupRecheckDelayMs, [timer, containerAlive, containerPtr, analytics] {
            QTimer::singleShot(0, [timer] { timer->reset(); });
            if (containerAlive.expired())
                return;
            try {
                if (optedOut(*containerPtr))
                    return;
            } catch (...) {
                return;
            }
            finishAnalytics(analytics);
        });
    });
}
