#include "teleprompter/PrompterBusyProviders.h"

const StateProvider<bool> prompterBusyFlagProvider([](ProviderRef &) { return false; }, "prompterBusyFlagProvider");
const StateProvider<const void *> prompterOnScreenOwnerProvider([](ProviderRef &) -> const void * { return nullptr; },
                                                                 "prompterOnScreenOwnerProvider");
