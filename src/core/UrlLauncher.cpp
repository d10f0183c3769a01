/*
 * Looks up the launcher through the provider container an object belongs to; a missing container
 * and a provider left without an override both end in the same StateError.
 */
#include "core/UrlLauncher.h"

#include "core/StateError.h"

namespace {
[[noreturn]] void failWithoutLauncher()
{
    throw StateError(QStringLiteral("No application launcher is available"));
}
} // namespace

const Provider<std::shared_ptr<UrlLauncher>>
    urlLauncherProvider([](ProviderRef &) -> std::shared_ptr<UrlLauncher> { failWithoutLauncher(); },
                        "urlLauncherProvider");

std::shared_ptr<UrlLauncher> urlLauncherFor(const QObject *context)
{
    ProviderContainer *container = providerContainerOf(context);
    if (!container)
        failWithoutLauncher();
    return container->read(urlLauncherProvider);
}
