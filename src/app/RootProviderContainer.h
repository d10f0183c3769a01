#pragma once
// The main engine's root state container: appMain (app/ui/AppMain.h) makes it at start-up and
// disposes it when the app ends; start-up steps and long-lived services read it.
#include "core/Providers.h"

#include <memory>

// Null before start-up and after the end.
ProviderContainer *rootProviderContainer();
// Replaces the root container; the one it replaces is disposed (null: none is left).
void setRootProviderContainer(std::unique_ptr<ProviderContainer> container);
