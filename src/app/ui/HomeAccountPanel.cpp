/*
 * Gathers account, setting and sync state from the container into one set of inputs for the inner
 * panel. Listeners, the collapsed flag and language changes all lead to refresh(), which rebuilds
 * everything from current values, so no partial updates have to be kept consistent.
 */
#include "app/ui/HomeAccountPanel.h"

#include "account/AuthProviders.h"
#include "account/SyncController.h"
#include "account/ui/LoginScreen.h"
#include "account/ui/SyncStatusWidgets.h"
#include "library/SyncRequester.h"
#include "settings/SettingsStore.h"

#include <QEvent>
#include <QVBoxLayout>

HomeAccountPanel::HomeAccountPanel(ProviderContainer &container, std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent), m_container(container), m_openSettings(std::move(openSettings))
{
    setObjectName(QStringLiteral("desktop-account-panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new DesktopAccountSyncPanel({}, this);
    layout->addWidget(m_panel);
    // The listeners come after m_panel is created because refresh() writes to it.
    m_user = listenToCurrentUser(container, [this] { refresh(); });
    // Other settings do not affect the panel, so their changes are ignored.
    m_settings = container.listen(settingsProvider, [this](const AppSettings &previous, const AppSettings &next) {
        if (previous.cloudSyncEnabled != next.cloudSyncEnabled)
            refresh();
    });
    m_state = container.listen(syncStateProvider, [this](const SyncRunState &, const SyncRunState &) { refresh(); });
    // Fills the panel with the current state without waiting for a first change.
    refresh();
}

void HomeAccountPanel::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    refresh();
}

void HomeAccountPanel::refresh()
{
    const std::optional<AuthUser> user = currentUserOrNone(m_container);
    DesktopAccountSyncPanel::Inputs inputs;
    // A signed-in user without an email gets an empty label; when signed out, the label keeps its
    // default.
    if (user)
        inputs.accountLabel = user->email.value_or(QString());
    inputs.status = desktopSyncStatusOf(m_container);
    inputs.showSyncButton = user && m_container.read(settingsProvider).cloudSyncEnabled;
    inputs.collapsed = m_collapsed;
    // The callbacks look up the container when clicked, so they act on the state of that moment,
    // not of this refresh.
    inputs.onSignIn = [this] { openLoginScreen(m_container, this); };
    inputs.onOpenAccount = [this] {
        if (m_openSettings)
            m_openSettings();
    };
    inputs.onOpenSettings = inputs.onOpenAccount;
    // Runs even with cloud sync off; progress and outcome show through the status.
    inputs.onSync = [this] { m_container.read(syncControllerProvider)->sync(true); };
    m_panel->setInputs(inputs);
}

void HomeAccountPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
