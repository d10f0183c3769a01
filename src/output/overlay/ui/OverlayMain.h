#pragma once
// The overlay prompter's entry: an isolated part of the process with its own providers, frames
// and text-style values, like the two UI engines. Nothing in the app starts it; a host that has
// an overlay window calls overlayMain with its plug-in and port registry.
#include "output/overlay/ui/OverlayPrompterApp.h"

#include <QWidget>
#include <memory>

class QtFrameTicker;

// The overlay's shell: no title, the system's palette, the overlay as its only page.
class OverlayPrompterRoot : public QWidget
{
    Q_OBJECT
public:
    // Missing parts of the environment are made here (Qt frames, the app clock, Qt timers).
    explicit OverlayPrompterRoot(OverlayEnvironment environment, QWidget *parent = nullptr);
    ~OverlayPrompterRoot() override;

    OverlayPrompterApp *app() const { return m_app; }
    ProviderContainer &container() { return *m_container; }

private:
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QtFrameTicker> m_ticker;
    OverlayPrompterApp *m_app = nullptr;
};

// Registers the plug-ins (once per process) and shows the overlay's root.
std::unique_ptr<OverlayPrompterRoot> overlayMain(std::shared_ptr<OverlayWindowPlugin> plugin,
                                                 std::shared_ptr<OverlayPortRegistry> ports);
