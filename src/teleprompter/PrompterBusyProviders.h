#pragma once
// Whether the teleprompter is busy: imports and session analytics read these.
#include "core/Providers.h"
#include "teleprompter/FollowProviders.h" // prompterBusyFlagProvider

// The token of the page that owns the on-screen prompting session; null when none does.
extern const StateProvider<const void *> prompterOnScreenOwnerProvider;
