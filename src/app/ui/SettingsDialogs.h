#pragma once
// The dialogs of the settings pages: the four choice dialogs of the settings screen (theme,
// app language, speech language, recording quality), the cloud-sync consent, the cloud-data
// deletion and the settings reset. Each opens over the page and deletes itself once closed.
#include "app/ui/SupportActions.h"

#include <QString>
#include <functional>

class ActionDialog;
class ProviderContainer;
class QWidget;

// One row of a choice dialog; the marker shows at the trailing end.
struct ChoiceOption {
    enum class Marker { none, check, radioOn, radioOff };
    QString value;
    QString title;
    QString subtitle;
    Marker marker = Marker::none;
};

// Rows keyed "<optionKeyPrefix><value>"; a tap runs choose(value), then closes the dialog.
ActionDialog *showChoiceDialog(QWidget *page, const QString &key, const QString &title,
                               const QList<ChoiceOption> &options, const QString &optionKeyPrefix,
                               std::function<void(const QString &value)> choose, int maxWidth = 0);

ActionDialog *showThemeModeDialog(ProviderContainer &container, QWidget *page);
ActionDialog *showAppLanguageDialog(ProviderContainer &container, QWidget *page);
ActionDialog *showSpeechLanguageDialog(ProviderContainer &container, QWidget *page);
ActionDialog *showRecordingQualityDialog(ProviderContainer &container, QWidget *page);

// "Enable Cloud Sync": the policy link, Cancel, and Agree & Enable (the settings screen's or
// the desktop window's enabling flow). Keys "settings-cloud-sync-consent-*".
ActionDialog *showCloudSyncConsentDialog(ProviderContainer &container, QWidget *page, SupportSurface surface);
// Turning the Cloud Sync switch on asks for consent first; off turns it off at once.
void onCloudSyncSwitchChanged(ProviderContainer &container, QWidget *page, SupportSurface surface, bool on);
// "Delete Cloud Data" with Cancel and Confirm.
ActionDialog *showDeleteCloudDataDialog(ProviderContainer &container, QWidget *page);
// "Reset Settings" with Cancel and Reset.
ActionDialog *showResetSettingsDialog(ProviderContainer &container, QWidget *page);

class SettingsSwitchRow;
// Titles and descriptions of the three audio-processing switches.
void setAudioSwitchTexts(SettingsSwitchRow *echoCancel, SettingsSwitchRow *noiseSuppress, SettingsSwitchRow *autoGain);

// After an audio-processing switch was saved: an active recognition session is reset, so
// the next start uses a recogniser with the new options.
void resetRecognitionAfterAudioChange(ProviderContainer &container);
