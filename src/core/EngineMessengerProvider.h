#pragma once
// The engine's own endpoint of the named message channels. main() overrides it with the
// endpoint it created; without one (tests, tools) callers behave as if no host answered.
#include "core/BinaryMessenger.h"
#include "core/Providers.h"

inline const Provider<BinaryMessenger *>
engineMessengerProvider([](ProviderRef &) -> BinaryMessenger * { return nullptr; }, "engineMessengerProvider");
