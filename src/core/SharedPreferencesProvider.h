#pragma once
// The preferences store of an engine. main() opens the store once and overrides this provider
// with it: ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store)});
#include "core/PreferencesStore.h"
#include "core/Providers.h"

inline const Provider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider(
    [](ProviderRef &) -> std::shared_ptr<PreferencesStore> {
        throw std::logic_error("sharedPreferencesProvider must be overridden in main");
    },
    "sharedPreferencesProvider");
