#pragma once
// The desktop sidebar's account slot: the account-and-sync panel kept in step with the
// signed-in user, the cloud-sync setting, the sync controller's state and the sidebar's
// collapsed flag. "Sign in" pushes the login page on the window's navigator; "Sync now"
// and "Retry" start a forced run without waiting for it.
#include "core/Providers.h"

#include <QWidget>
#include <functional>

class DesktopAccountSyncPanel;

class HomeAccountPanel : public QWidget
{
    Q_OBJECT
public:
    // openSettings shows the settings section (also for "open account": the account rows live there).
    HomeAccountPanel(ProviderContainer &container, std::function<void()> openSettings, QWidget *parent = nullptr);

    void setCollapsed(bool collapsed);
    DesktopAccountSyncPanel *panel() const { return m_panel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ProviderContainer &m_container;
    std::function<void()> m_openSettings;
    bool m_collapsed = false;
    DesktopAccountSyncPanel *m_panel = nullptr;
    ProviderSubscription m_user;
    ProviderSubscription m_settings;
    ProviderSubscription m_state;
};
