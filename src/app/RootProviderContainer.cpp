/*
 * Keeps the root container in a function-local static, which is made on first use and starts out
 * null.
 */
#include "app/RootProviderContainer.h"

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

void setRootProviderContainer(std::unique_ptr<ProviderContainer> container)
{
    rootContainer() = std::move(container);
}
