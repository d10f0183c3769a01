#include "app/ui/HomePage.h"

#include "app/WindowBehavior.h"
#include "app/ui/MenuBarHost.h"
#include "core/EngineMessengerProvider.h"
#include "core/ui/MenuCommandRegistry.h"
#include "settings/SettingsStore.h"

#include <QPointer>
#include <QTimer>

DesktopHomeScreen::DesktopHomeScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("DesktopHomeScreen"));
    BinaryMessenger *messenger = container.read(engineMessengerProvider);
    syncWindowBehavior(container, messenger);
    m_settingsSubscription = container.listen(
        settingsProvider, [&container, messenger](const AppSettings &previous, const AppSettings &next) {
            if (previous.mainWindowAlwaysOnTop != next.mainWindowAlwaysOnTop ||
                previous.floatingOutputBodyPassthrough != next.floatingOutputBodyPassthrough)
                syncWindowBehavior(container, messenger);
        });
    // Registered after the first build, like every screen.
    QPointer<DesktopHomeScreen> self(this);
    QTimer::singleShot(0, this, [self, messenger] {
        if (self)
            self->m_container.notifier(menuCommandRegistryProvider)
                ->registerMenuCommands(self.data(), windowMenuCommands(self->m_container, messenger, self.data()));
    });
}

DesktopHomeScreen::~DesktopHomeScreen()
{
    m_container.notifier(menuCommandRegistryProvider)->unregisterMenuCommandsLater(this);
}

QWidget *buildHomeForPlatform(ProviderContainer &container)
{
    return buildMenuBarHost(container, new DesktopHomeScreen(container));
}
