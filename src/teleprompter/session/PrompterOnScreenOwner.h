#pragma once
// The token of the screen that owns the on-screen prompting session; null when none does.
#include "core/Providers.h"

extern const StateProvider<const void *> prompterOnScreenOwnerProvider;

// Sets the owner unless token already is the owner (then nobody is notified).
void publishPrompterOnScreenOwner(ProviderContainer &container, const void *token);
// Clears the owner only while token still is the owner.
void withdrawPrompterOnScreenOwner(ProviderContainer &container, const void *token);
