/*
 * Keeps two flags in the provider container, whether the controls show and whether listening hid
 * the chrome, and offers a controller that writes them. The controller fetches the container
 * through its handle on each call and does nothing when that yields null.
 */
#include "teleprompter/chrome/PrompterChrome.h"

const StateProvider<bool> prompterControlsVisibleProvider([](ProviderRef &) { return true; },
                                                          "prompterControlsVisibleProvider");
const StateProvider<bool> prompterChromeHiddenForListeningProvider([](ProviderRef &) { return false; },
                                                                   "prompterChromeHiddenForListeningProvider");

const Provider<std::shared_ptr<PrompterChromeController>> prompterChromeControllerProvider(
    [](ProviderRef &ref) { return std::make_shared<PrompterChromeController>(ref.container()); },
    "prompterChromeControllerProvider");

void PrompterChromeController::showPrompterChrome()
{
    setFlags(false, true);
}

void PrompterChromeController::hideChromeForListening()
{
    setFlags(true, false);
}

// Leaves the hidden-for-listening flag as it is, unlike showPrompterChrome, which clears it.
void PrompterChromeController::revealPrompterControls()
{
    if (ProviderContainer *container = m_container.get())
        container->notifier(prompterControlsVisibleProvider)->setState(true);
}

void PrompterChromeController::setFlags(bool hiddenForListening, bool controlsVisible)
{
    ProviderContainer *container = m_container.get();
    if (!container)
        return;
    // Written before the controls flag, so whoever reacts to that second write already finds this
    // one up to date.
    container->notifier(prompterChromeHiddenForListeningProvider)->setState(hiddenForListening);
    container->notifier(prompterControlsVisibleProvider)->setState(controlsVisible);
}
