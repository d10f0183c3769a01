#pragma once
// The screen shown once start-up succeeded: the menu-bar host around the desktop home.
#include "core/Providers.h"

#include <QWidget>

class QWidget;
class ProviderContainer;

// Until the script library screen arrives, the home offers the window commands and keeps the
// window behaviour in step with the settings.
class DesktopHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopHomeScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopHomeScreen() override;

private:
    ProviderContainer &m_container;
    ProviderSubscription m_settingsSubscription;
};

QWidget *buildHomeForPlatform(ProviderContainer &container);
