#pragma once
// About: the app's icon, name, tagline and legal notice; "Check for Updates", the personal
// information lists, the Support and Legal groups and, while signed in, the Danger Zone with
// "Delete Account". Rows keyed "settings-about-*".
#include "settings/ui/SettingsBlock.h"

class QLabel;
class SettingsGroup;
class SettingsNavigationRow;

class AboutSettingsBlock : public SettingsBlock
{
    Q_OBJECT
public:
    explicit AboutSettingsBlock(ProviderContainer &container, QWidget *parent = nullptr);

    SettingsGroup *dangerZone() const { return m_dangerZone; }

protected:
    void apply(const AppSettings &settings) override;
    void retranslate() override;

private:
    SettingsNavigationRow *listRow(const QString &key, const QString &icon, QWidget *parent);
    void openPersonalInformation();
    void shareFromRow();
    void openDeleteAccount();

    QLabel *m_name = nullptr;
    QLabel *m_tagline = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_dataNotices = nullptr;
    QLabel *m_site = nullptr;
    SettingsNavigationRow *m_checkUpdates = nullptr;
    SettingsNavigationRow *m_dataLists = nullptr;
    SettingsGroup *m_support = nullptr;
    SettingsNavigationRow *m_feedback = nullptr;
    SettingsNavigationRow *m_share = nullptr;
    SettingsGroup *m_legal = nullptr;
    SettingsNavigationRow *m_privacy = nullptr;
    SettingsNavigationRow *m_terms = nullptr;
    SettingsGroup *m_dangerZone = nullptr;
    SettingsNavigationRow *m_deleteAccount = nullptr;
    ProviderSubscription m_user;
};
