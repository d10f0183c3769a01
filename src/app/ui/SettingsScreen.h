/*
 * Declares the settings page as one widget that builds its rows, then keeps them in step with the
 * providers. Rows call back into the screen, either through a parameterless member action or
 * through a function handed to a switch, and setting changes go out through the settings notifier.
 * The screen stays a view on the container it was given: it keeps a reference to it, so the
 * container must outlive it. Language and size changes arrive through the two event overrides.
 */
#pragma once
// The single-column settings page the teleprompter opens: sections of cards whose rows show
// the current settings and change them through the settings setters, the account and
// cloud-sync rows, the recent recordings, support and about. Above 720 px the column is
// centred at 720 and About leaves out "Terms of Use".
#include "core/Providers.h"

#include <QWidget>
#include <vector>

class ExpandableSettingsGroup;
class PageAppBar;
class QScrollArea;
class QToolButton;
class SettingsNavigationRow;
class SettingsScreenSection;
class SettingsSliderRow;
class SettingsSwitchRow;

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideLayoutWidth = 720;

    // openedFromPrompter changes only the speech-language row's summary for "system".
    SettingsScreen(ProviderContainer &container, bool openedFromPrompter, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    bool openedFromPrompter() const { return m_openedFromPrompter; }
    bool isWideLayout() const { return m_wide; }
    // Returns a copy of the list, cheap through Qt's implicit sharing; changing the copy leaves
    // the screen's own list alone, but the pointers lead to the same sections.
    QList<SettingsScreenSection *> sections() const { return m_sections; }
    QToolButton *resetButton() const { return m_reset; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void refresh();
    void retranslate();
    void applyWidth(int width);
    // The action is a pointer to a member that takes nothing and returns nothing, the shape shared
    // by openRecentRecordings down to openTerms, so a row can be tied to one of them without a
    // lambda.
    SettingsNavigationRow *navigationRow(const QString &key, const QString &icon, void (SettingsScreen::*action)());
    SettingsSwitchRow *switchRow(const QString &key, std::function<void(bool)> changed);
    // The setter receives the notifier as its argument, so callers need not look it up. Writing
    // "class" inside the parameter type declares SettingsNotifier on the spot, which spares this
    // header an include.
    void changeSetting(const std::function<void(class SettingsNotifier &)> &setter);
    void changeAudioSetting(const std::function<void(class SettingsNotifier &)> &setter);

    void openRecentRecordings();
    void openThemeDialog();
    void openLanguageDialog();
    void openSpeechLanguageDialog();
    void openRecordingQualityDialog();
    void openDeleteCloudData();
    void sendFeedback();
    void share();
    void rate();
    void openPrivacyPolicy();
    void openTerms();

    ProviderContainer &m_container;
    bool m_openedFromPrompter;
    bool m_wide = false;
    // Destroyed with the other members, before the QWidget base deletes its children, so the
    // subscriptions go while rows parented to the screen still exist.
    std::vector<ProviderSubscription> m_watches;
    // The widget pointers from here down start as null, so code that runs before the rows are
    // built can test for them.
    PageAppBar *m_appBar = nullptr;
    QToolButton *m_reset = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<SettingsScreenSection *> m_sections;
    SettingsScreenSection *m_accountSection = nullptr;
    SettingsScreenSection *m_recentSection = nullptr;
    SettingsScreenSection *m_displaySection = nullptr;
    SettingsScreenSection *m_appearanceSection = nullptr;
    SettingsScreenSection *m_speechSection = nullptr;
    SettingsScreenSection *m_playbackSection = nullptr;
    SettingsScreenSection *m_syncSection = nullptr;
    SettingsScreenSection *m_supportSection = nullptr;
    SettingsScreenSection *m_aboutSection = nullptr;
    SettingsNavigationRow *m_recent = nullptr;
    SettingsSliderRow *m_fontSize = nullptr;
    SettingsSliderRow *m_lineHeight = nullptr;
    SettingsNavigationRow *m_themeMode = nullptr;
    SettingsNavigationRow *m_language = nullptr;
    SettingsNavigationRow *m_speechLanguage = nullptr;
    SettingsSwitchRow *m_keepScreenOn = nullptr;
    SettingsNavigationRow *m_recordingQuality = nullptr;
    ExpandableSettingsGroup *m_audioGroup = nullptr;
    SettingsSwitchRow *m_echoCancel = nullptr;
    SettingsSwitchRow *m_noiseSuppress = nullptr;
    SettingsSwitchRow *m_autoGain = nullptr;
    SettingsSwitchRow *m_cloudSync = nullptr;
    SettingsNavigationRow *m_deleteCloudData = nullptr;
    SettingsNavigationRow *m_feedback = nullptr;
    SettingsNavigationRow *m_share = nullptr;
    SettingsNavigationRow *m_rate = nullptr;
    QWidget *m_deleteAccount = nullptr;
    SettingsNavigationRow *m_version = nullptr;
    SettingsNavigationRow *m_privacy = nullptr;
    SettingsNavigationRow *m_terms = nullptr;
};
