/*
 * Runs the local clean-up of an account step by step, each step in its own try block, so an
 * exception becomes an entry in the result instead of ending the coroutine. The steps run in
 * order, and the last one is awaited before the list is returned.
 */
#include "account/ui/AccountExitSteps.h"

#include "account/ScriptSyncService.h"
#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"

void captureAccountExit(ProviderContainer &container, const QString &event)
{
    const auto analytics = container.read(analyticsServiceProvider);
    analytics->captureEvent(event);
    analytics->resetAnalytics();
}

QFuture<QStringList> runAccountCleanupSteps(ProviderContainerHandle container)
{
    QStringList failures;
    // Call this inside a catch block: std::current_exception() is null elsewhere.
    const auto failed = [&failures](const char *step) {
        failures.append(QString::fromLatin1(step) + QStringLiteral(": ") + errorText(std::current_exception()));
    };
    try {
        captureAccountExit(*container, QStringLiteral("user_account_deleted"));
    } catch (...) {
        failed("analytics");
    }
    try {
        container->read(scriptRepositoryProvider)->clearLocalScripts();
    } catch (...) {
        failed("scripts");
    }
    try {
        const QFuture<void> detached = container->read(syncServiceProvider)->detachLocalScriptsFromAccount();
        co_await detached;
    } catch (...) {
        failed("sync");
    }
    co_return failures;
}
