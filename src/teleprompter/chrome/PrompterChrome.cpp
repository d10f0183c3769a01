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
    m_container.notifier(prompterChromeHiddenForListeningProvider)->setState(false);
    m_container.notifier(prompterControlsVisibleProvider)->setState(true);
}

void PrompterChromeController::hideChromeForListening()
{
    m_container.notifier(prompterChromeHiddenForListeningProvider)->setState(true);
    m_container.notifier(prompterControlsVisibleProvider)->setState(false);
}

void PrompterChromeController::revealPrompterControls()
{
    m_container.notifier(prompterControlsVisibleProvider)->setState(true);
}
