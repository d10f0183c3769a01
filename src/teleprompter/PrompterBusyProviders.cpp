/*
 * The owner starts as null, so no page holds the session until one is set.
 */
#include "teleprompter/PrompterBusyProviders.h"

const StateProvider<const void *> prompterOnScreenOwnerProvider([](ProviderRef &) -> const void * { return nullptr; },
                                                                 "prompterOnScreenOwnerProvider");
