#pragma once
// The dialogs of the settings screen: the four choice dialogs (theme, app language, speech
// language, recording quality) and the settings reset. Each opens over the page and deletes
// itself once closed. The cloud-sync dialogs are account/ui/CloudSyncDialogs.h.
#include <QList>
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

// "Reset Settings" with Cancel and Reset.
ActionDialog *showResetSettingsDialog(ProviderContainer &container, QWidget *page);
