#pragma once
// The screen shown once start-up succeeded: the menu-bar host around the desktop home.
#include "app/ui/DesktopHomeShell.h"
#include "core/Providers.h"

#include <QFuture>
#include <QWidget>
#include <memory>

class DesktopSettingsPage;
class ProviderContainer;
class HomeActions;

// Owns the section, watches the live list, the selection and the settings, hands them with
// the home's actions to the shell, registers the home's menu commands whenever its inputs
// change, and keeps the window behaviour in step with the settings.
class DesktopHomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopHomeScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopHomeScreen() override;

    DesktopSection section() const { return m_section; }
    DesktopHomeShell *shell() const { return m_shell; }
    // Closes a page above the home first (it may refuse: false), waits a frame, then shows section.
    QFuture<bool> switchDesktopSection(DesktopSection section);
    const void *menuOwnerToken() const { return m_menuOwnerToken.get(); }

private:
    void setSection(DesktopSection section);
    void refresh();
    void registerMenu();

    ProviderContainer &m_container;
    DesktopSection m_section = DesktopSection::scripts;
    DesktopHomeShell *m_shell = nullptr;
    DesktopSettingsPage *m_settingsPage = nullptr;
    std::unique_ptr<int> m_menuOwnerToken = std::make_unique<int>(0);
    ProviderSubscription m_settingsSubscription;
    ProviderSubscription m_scriptsSubscription;
    ProviderSubscription m_selectionSubscription;
};

// The menu-bar host with the desktop home inside, built as a child of parent.
QWidget *buildHomeForPlatform(ProviderContainer &container, QWidget *parent = nullptr);
