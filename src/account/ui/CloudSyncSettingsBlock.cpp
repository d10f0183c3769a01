/*
 * Shows two cloud sync rows and derives their state in apply(), which a change of user runs again
 * with the current settings. Clicks do not alter the rows here; they go to the functions of
 * CloudSyncDialogs.
 */
#include "account/ui/CloudSyncSettingsBlock.h"
#include "account/AuthProviders.h"

#include "account/ui/CloudSyncDialogs.h"
#include "core/ui/AppTheme.h"
#include "settings/SettingsStore.h"
#include "settings/ui/SettingsScreenRows.h"
#include "settings/ui/SettingsSwitchRow.h"

#include <QVBoxLayout>

CloudSyncSettingsBlock::CloudSyncSettingsBlock(ProviderContainer &container, QWidget *parent)
    : SettingsBlock(container, QStringLiteral("settings-sync-block"), parent)
{
    m_sync = new SettingsSwitchRow(QStringLiteral("settings-sync-cloud-sync"), this);
    // this->container() is the base class accessor. A plain container would name the constructor's
    // parameter, which the lambda does not capture.
    connect(m_sync, &SettingsSwitchRow::toggled, this,
            [this](bool on) { onCloudSyncSwitchChanged(this->container(), this, on); });
    rows()->addWidget(m_sync);
    m_delete =
        new SettingsNavigationRow(QStringLiteral("settings-sync-delete-cloud-data"), QStringLiteral("delete"), this);
    m_delete->setIconColor(colorSchemeOf(this).error);
    connect(m_delete, &SettingsNavigationRow::clicked, this,
            [this] { showDeleteCloudDataDialog(this->container(), this); });
    rows()->addWidget(m_delete);
    // The delete row needs a signed-in user as well.
    m_user = listenToCurrentUser(container, [this] { apply(this->container().read(settingsProvider)); });
    // Comes last, as apply() and retranslate() use both rows without a null check.
    start();
}

void CloudSyncSettingsBlock::apply(const AppSettings &settings)
{
    m_sync->setOn(settings.cloudSyncEnabled);
    // With sync on but nobody signed in the row stays hidden, as there is no account whose data
    // could be deleted.
    m_delete->setVisible(settings.cloudSyncEnabled && currentUserOrNone(container()).has_value());
}

void CloudSyncSettingsBlock::retranslate()
{
    m_sync->setTitle(tr("Cloud Sync"));
    m_sync->setSubtitle(tr("Sync your scripts across devices"));
    m_delete->setTitle(tr("Delete Cloud Data"));
    m_delete->setSubtitle(tr("Remove all your data from our servers"));
}
