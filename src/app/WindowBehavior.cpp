/*
 * Sends the window settings to the platform host and maps menu commands to host calls or settings
 * changes. syncWindowBehavior reads the settings once and pushes both values, while the
 * click-through toggle just writes to the settings and sends nothing itself.
 */
#include "app/WindowBehavior.h"

#include "core/Log.h"
#include "core/MethodChannel.h"
#include "output/PrompterOutputRecords.h"
#include "settings/SettingsStore.h"

#include <memory>

void syncWindowBehavior(ProviderContainer &container, BinaryMessenger *messenger, WindowCommandDone done)
{
    const AppSettings settings = container.read(settingsProvider);
    // One count for each call, shared because both callbacks hold a copy of finishOne. Whichever
    // answers last takes it from 1 to 0 and runs done, so the order of the answers does not
    // matter.
    auto pending = std::make_shared<int>(2);
    auto finishOne = [pending, done] {
        if (--*pending == 0 && done)
            done();
    };
    pushAlwaysOnTopToWindow(messenger, settings.mainWindowAlwaysOnTop, finishOne);
    MethodChannel(prompterOutputMainChannelName, messenger)
        .invokeMethod(QStringLiteral("setBodyPassthrough"),
                      QVariantMap{{QStringLiteral("enabled"), settings.floatingOutputBodyPassthrough}},
                      [finishOne](const MethodResult &result) {
                          // An error is logged but still counts as an answer; otherwise done would
                          // never run after a failed call.
                          if (result.isError())
                              debugLogSink(QStringLiteral("Sync window behavior failed: ") + platformErrorText(result));
                          finishOne();
                      });
}

void toggleOutputClickThrough(ProviderContainer &container)
{
    const bool enabled = container.read(settingsProvider).floatingOutputBodyPassthrough;
    container.notifier(settingsProvider)->setFloatingOutputBodyPassthrough(!enabled);
}

// The handlers keep the container by reference and the messenger as a plain pointer, so both must
// outlive them. The owner is a QPointer, which turns null when the object is deleted.
MenuCommandHandlers windowMenuCommands(ProviderContainer &container, BinaryMessenger *messenger,
                                       QPointer<QObject> owner)
{
    MenuCommandHandlers handlers;
    handlers.onMinimizeWindow = [messenger] { sendDesktopWindowCommand(messenger, QStringLiteral("minimize")); };
    handlers.onZoomWindow = [messenger] { sendDesktopWindowCommand(messenger, QStringLiteral("zoom")); };
    handlers.onCloseWindow = [messenger] { sendDesktopWindowCommand(messenger, QStringLiteral("close")); };
    handlers.onToggleAlwaysOnTop = [&container] {
        container.notifier(settingsProvider)->toggleMainWindowAlwaysOnTop();
    };
    handlers.onToggleTopStrip = [&container, messenger, owner] { toggleTopStripPreset(container, messenger, owner); };
    handlers.onToggleOutputClickThrough = [&container] { toggleOutputClickThrough(container); };
    return handlers;
}
