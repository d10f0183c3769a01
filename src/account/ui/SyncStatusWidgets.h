#pragma once
// The sync status on screen: the home screen's sync button and the desktop
// sidebar's account-and-sync panel.
#include "core/Providers.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class CircularProgressIndicator;

// notSynced: signed in with sync on, and no run has succeeded yet.
enum class DesktopSyncStatus { signedOut, disabled, syncing, notSynced, synced, failed };

QString desktopSyncStatusLabel(DesktopSyncStatus status);
// The status of the desktop home shell from the user, the setting and the controller's state.
DesktopSyncStatus desktopSyncStatusOf(ProviderContainer &container);

// Hidden while cloud sync is off; else a progress indicator while running, a red
// cloud-off icon after a failure, an outlined cloud-done icon otherwise.
class HomeSyncButton : public QWidget
{
public:
    // showSnackBar shows a text in the screen's message area for 4 s.
    HomeSyncButton(ProviderContainer &container, std::function<void(const QString &)> showSnackBar,
                   QWidget *parent = nullptr);

    // Sends "sync_clicked", awaits an unforced run, then tells how it went.
    void onHomeSyncPressed();
    QToolButton *button() const { return m_button; }

private:
    void refresh();

    ProviderContainer &m_container;
    std::function<void(const QString &)> m_showSnackBar;
    QToolButton *m_button;
    CircularProgressIndicator *m_progress;
    ProviderSubscription m_settings;
    ProviderSubscription m_state;
};

class DesktopAccountSyncPanel : public QWidget
{
public:
    struct Inputs {
        std::optional<QString> accountLabel; // the e-mail address; set while signed in
        DesktopSyncStatus status = DesktopSyncStatus::signedOut;
        bool showSyncButton = false;
        std::function<void()> onSignIn;
        std::function<void()> onOpenAccount;
        std::function<void()> onSync;
        std::function<void()> onOpenSettings;
        bool collapsed = false;
    };

    explicit DesktopAccountSyncPanel(const Inputs &inputs, QWidget *parent = nullptr);
    void setInputs(const Inputs &inputs);

private:
    void build();

    Inputs m_inputs;
};
