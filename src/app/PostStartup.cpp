/*
 * Waits for the start-up run to end and, after a successful one, switches analytics on in two
 * checked stages. The opt-out is read at once and again when a single-shot timer fires; only the
 * second check leads to finishAnalytics. Both stages test the container's weak token before they
 * use the raw pointer, because the container may be gone by then.
 */
#include "app/PostStartup.h"

#include "app/StartupRun.h"
#include "core/Providers.h"
#include "core/Timers.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>

namespace {

// Owns the recheck's timer until it has fired, or until the application ends before that.
class RecheckTimer final : public QObject
{
public:
    using QObject::QObject;
    std::unique_ptr<Timer> timer;
};

bool optedOut(ProviderContainer &container)
{
    return container.read(settingsRepositoryProvider)->loadSettings().analyticsOptOut;
}

// A missing setupAnalytics, or one that returns false, ends the sequence, so neither later duty
// runs without a set-up service. A throw from one duty also skips those after it.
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
    // The duties are copied into the callback, so the caller's struct may go away. The scheduler
    // is held by reference and must still exist when the run ends.
    run->onFinished(run, [containerAlive, containerPtr, &timers, analytics](std::exception_ptr error) {
        if (error || containerAlive.expired())
            return;
        try {
            if (optedOut(*containerPtr))
                return;
        } catch (...) {
            // Settings that cannot be read count as an opt-out.
            return;
        }
        // Gone on the next turn of the event loop after it fired, or with the application.
        auto *recheck = new RecheckTimer(QCoreApplication::instance());
        recheck->timer =
            timers.singleShot(postStartupRecheckDelayMs, [recheck, containerAlive, containerPtr, analytics] {
                recheck->deleteLater();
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
