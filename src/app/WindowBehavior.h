#pragma once
// Window behaviour that follows the settings (main window on top, output click-through) and
// the home's window commands.
#include "core/BinaryMessenger.h"
#include "core/DesktopWindowCommands.h"
#include "core/MenuCommandHandlers.h"

#include <QObject>
#include <QPointer>

class ProviderContainer;

// Pushes mainWindowAlwaysOnTop and floatingOutputBodyPassthrough to the host together (both
// calls start at once; done runs when both have answered). Never fails: an output-side error
// is logged as "Sync window behavior failed: ...".
void syncWindowBehavior(ProviderContainer &container, BinaryMessenger *messenger, WindowCommandDone done = {});
// Flips floatingOutputBodyPassthrough; the window follows through the settings change.
void toggleOutputClickThrough(ProviderContainer &container);
// Slots 12 to 17 (minimize, zoom, close, keep on top, dock, click-through) for the home.
MenuCommandHandlers windowMenuCommands(ProviderContainer &container, BinaryMessenger *messenger,
                                       QPointer<QObject> owner);
