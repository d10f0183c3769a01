/*
 * Keeps the on-screen owner as a bare pointer that is compared but not dereferenced here.
 * Publishing replaces whoever owned it before, while withdrawing is a compare and clear.
 */
#include "teleprompter/session/PrompterOnScreenOwner.h"

const StateProvider<const void *> prompterOnScreenOwnerProvider([](ProviderRef &) -> const void * { return nullptr; },
                                                                "prompterOnScreenOwnerProvider");

void publishPrompterOnScreenOwner(ProviderContainer &container, const void *token)
{
    if (container.read(prompterOnScreenOwnerProvider) != token)
        container.notifier(prompterOnScreenOwnerProvider)->setState(token);
}

void withdrawPrompterOnScreenOwner(ProviderContainer &container, const void *token)
{
    // If A publishes, then B, and A withdraws late, the value is B's and stays.
    if (container.read(prompterOnScreenOwnerProvider) == token)
        container.notifier(prompterOnScreenOwnerProvider)->setState(nullptr);
}
