#pragma once
// Whether the prompter's chrome and controls show, and whether listening hid them.
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"

#include <memory>

// The control bars and chrome are shown; also lifts the prompter's snack bars.
extern const StateProvider<bool> prompterControlsVisibleProvider;
// The chrome was hidden because listening began.
extern const StateProvider<bool> prompterChromeHiddenForListeningProvider;

class PrompterChromeController
{
public:
    explicit PrompterChromeController(ProviderContainer &container) : m_container(container) {}

    // hidden-for-listening false, controls visible true.
    void showPrompterChrome();
    // hidden-for-listening true, controls visible false.
    void hideChromeForListening();
    // controls visible true.
    void revealPrompterControls();

private:
    void setFlags(bool hiddenForListening, bool controlsVisible);

    // A shared service a holder may keep past the container: it then changes nothing.
    ProviderContainerHandle m_container;
};

extern const Provider<std::shared_ptr<PrompterChromeController>> prompterChromeControllerProvider;
