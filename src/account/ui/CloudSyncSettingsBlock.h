#pragma once
// Cloud Sync: the switch ("settings-sync-cloud-sync"), which asks for consent before turning
// sync on, and, while sync is on and someone is signed in, "Delete Cloud Data"
// ("settings-sync-delete-cloud-data") with its confirmation.
#include "settings/ui/SettingsBlock.h"

class SettingsNavigationRow;
class SettingsSwitchRow;

class CloudSyncSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit CloudSyncSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    SettingsSwitchRow *syncSwitch() const { return m_sync; }
    SettingsNavigationRow *deleteRow() const { return m_delete; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    SettingsSwitchRow *m_sync = nullptr;
    SettingsNavigationRow *m_delete = nullptr;
    ProviderSubscription m_user;
};
