/*
 * Turns settings into lists of tappable rows and writes the tapped value back. The functions for
 * theme, language, speech and recording quality prepare the options and a write callback, then
 * leave layout, closing and the Cancel button to showChoiceDialog(); the reset dialog is put
 * together on its own. Writes go through settingsOf() to the settings notifier. The callbacks hold
 * the ProviderContainer by reference, so it has to outlive an open dialog.
 */
#include "app/ui/SettingsDialogs.h"

#include "core/ui/AppTheme.h"
#include "core/ui/CancelFirstFocus.h"
#include "core/ui/MaterialIcons.h"
#include "recording/RecordingProfile.h"
#include "settings/AppSettings.h"
#include "settings/SettingsLabels.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ActionDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Free functions have no tr(), so the context is given by hand. lupdate cannot follow the source
// variable, hence callers wrap each literal in QT_TRANSLATE_NOOP with this same context; under
// another one the translation would not be found.
QString text(const char *source)
{
    return QCoreApplication::translate("SettingsDialogs", source);
}

QString cancelText()
{
    return text(QT_TRANSLATE_NOOP("SettingsDialogs", "Cancel"));
}

// An empty name stands for no marker and makes optionRow() leave that label out. The switch has no
// default, which lets compilers warn about a new Marker value that is not handled.
QString markerIcon(ChoiceOption::Marker marker)
{
    switch (marker) {
    case ChoiceOption::Marker::check:
        return QStringLiteral("check");
    case ChoiceOption::Marker::radioOn:
        return QStringLiteral("radio_button_checked");
    case ChoiceOption::Marker::radioOff:
        return QStringLiteral("radio_button_unchecked");
    case ChoiceOption::Marker::none:
        break;
    }
    return QString();
}

// A tappable option row: title, optional subtitle, optional marker.
QPushButton *optionRow(QWidget *parent, const ChoiceOption &option, const QString &key)
{
    const AppColorScheme colors = colorSchemeOf(parent);
    auto *row = new QPushButton(parent);
    row->setObjectName(key);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 8px; text-align: left; padding: 0px; }"
                       "QPushButton:hover { background: %1; }")
            .arg(colors.surfaceContainerHigh.name()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(option.title, row);
    title->setObjectName(key + QStringLiteral("-title"));
    texts->addWidget(title);
    if (!option.subtitle.isEmpty()) {
        auto *subtitle = new QLabel(option.subtitle, row);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
        texts->addWidget(subtitle);
    }
    layout->addLayout(texts, 1);
    const QString icon = markerIcon(option.marker);
    if (!icon.isEmpty()) {
        auto *marker = new QLabel(row);
        marker->setObjectName(key + QStringLiteral("-marker"));
        // A pixmap does not tell which icon it shows, so the name is kept as a property.
        marker->setProperty("marker", icon);
        marker->setPixmap(materialIconPixmap(icon, colors.primary, 22, row->devicePixelRatioF()));
        layout->addWidget(marker);
    }
    // Runs once all the labels exist. Clicks and hovering then reach the button underneath, which
    // makes the whole row one target.
    for (QLabel *label : row->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QPushButton takes its size hint from its own text and icon, both unset here, and not from a
    // layout inside it. Without this minimum the labels could be cut off.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

SettingsNotifier &settingsOf(ProviderContainer &container)
{
    return *container.notifier(settingsProvider);
}
} // namespace

// The click handlers outlive this call, so they copy what they need: choose, the row's value and a
// guarded dialog pointer. The options list itself need not survive. The returned dialog is already
// open, and a caller that keeps the pointer must expect it to dangle after closing.
ActionDialog *showChoiceDialog(QWidget *page, const QString &key, const QString &title,
                               const QList<ChoiceOption> &options, const QString &optionKeyPrefix,
                               std::function<void(const QString &value)> choose, int maxWidth)
{
    auto *dialog = new ActionDialog(page, key, title);
    QWidget *list = new QWidget(dialog);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QPointer<ActionDialog> guard(dialog);
    for (const ChoiceOption &option : options) {
        QPushButton *row = optionRow(list, option, optionKeyPrefix + option.value);
        QObject::connect(row, &QPushButton::clicked, dialog, [guard, choose, value = option.value] {
            // Calling an empty std::function throws, hence the test. As choose may do anything,
            // including closing the dialog, the guard is tested after it has run.
            if (choose)
                choose(value);
            if (guard)
                guard->accept();
        });
        rows->addWidget(row);
    }
    // A positive maxWidth also brings in scrolling; with the default of 0 the list sits in the
    // dialog directly.
    if (maxWidth > 0) {
        auto *scroll = new QScrollArea(dialog);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        // A list 300 high asks for its full height, while one 500 high asks for 360 and can
        // scroll.
        scroll->setMinimumHeight(std::min(list->sizeHint().height(), 360));
        dialog->body()->addWidget(scroll);
        dialog->setMaximumWidth(maxWidth);
        // In Qt a minimum above the maximum wins, so it is lowered too: a minimum of 480 with a
        // maxWidth of 420 becomes 420, while 300 stays.
        dialog->setMinimumWidth(std::min(dialog->minimumWidth(), maxWidth));
    } else {
        dialog->body()->addWidget(list);
    }
    dialog->addAction(key + QStringLiteral("-cancel"), cancelText(), ActionDialog::Style::text, [guard] {
        if (guard)
            guard->reject();
    });
    dialog->openAndForget();
    return dialog;
}

ActionDialog *showThemeModeDialog(ProviderContainer &container, QWidget *page)
{
    QList<ChoiceOption> options;
    // The mode string is the stored value, the key for its label and the end of the row's object
    // name, as in "settings-theme-option-dark".
    for (const QString &mode : {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")})
        options.append({mode, themeModeLabel(mode)});
    return showChoiceDialog(page, QStringLiteral("settings-theme-dialog"),
                            text(QT_TRANSLATE_NOOP("SettingsDialogs", "Theme Mode")), options,
                            QStringLiteral("settings-theme-option-"),
                            [&container](const QString &mode) { settingsOf(container).setThemeMode(mode); });
}

ActionDialog *showAppLanguageDialog(ProviderContainer &container, QWidget *page)
{
    // Both sides are compared in canonical form, so a stored code in another spelling can still
    // get its check mark. The value written on a tap is the code as listed below.
    const QString current = canonicalLanguageCode(container.read(settingsProvider).language);
    QList<ChoiceOption> options;
    for (const QString &code : {QStringLiteral("system"), QStringLiteral("zh-CN"), QStringLiteral("zh-Hant"),
                                QStringLiteral("en-US"), QStringLiteral("ja-JP")}) {
        options.append(
            {code, appLanguageName(code), QString(),
             canonicalLanguageCode(code) == current ? ChoiceOption::Marker::check : ChoiceOption::Marker::none});
    }
    return showChoiceDialog(page, QStringLiteral("settings-language-dialog"),
                            text(QT_TRANSLATE_NOOP("SettingsDialogs", "Language")), options,
                            QStringLiteral("settings-language-option-"),
                            [&container](const QString &code) { settingsOf(container).setAppLanguage(code); });
}

ActionDialog *showSpeechLanguageDialog(ProviderContainer &container, QWidget *page)
{
    // The first row stores "system" but reads Auto. The others have no subtitle, so optionRow()
    // adds no second line.
    const QList<ChoiceOption> options{
        {QStringLiteral("system"), text(QT_TRANSLATE_NOOP("SettingsDialogs", "Auto")),
         text(QT_TRANSLATE_NOOP("SettingsDialogs", "Auto-select based on system language or the current script"))},
        {QStringLiteral("zh"), speechLanguageLabel(QStringLiteral("zh"))},
        {QStringLiteral("en-US"), speechLanguageLabel(QStringLiteral("en-US"))},
        {QStringLiteral("ja-JP"), speechLanguageLabel(QStringLiteral("ja-JP"))}};
    return showChoiceDialog(page, QStringLiteral("settings-speech-language-dialog"),
                            text(QT_TRANSLATE_NOOP("SettingsDialogs", "Speech Recognition Language")), options,
                            QStringLiteral("settings-speech-language-option-"),
                            [&container](const QString &code) { settingsOf(container).setSpeechLanguage(code); });
}

ActionDialog *showRecordingQualityDialog(ProviderContainer &container, QWidget *page)
{
    const QString current = container.read(settingsProvider).recordingProfileId;
    QList<ChoiceOption> options;
    for (const RecordingProfile &profile : recordingProfiles()) {
        // Ids are compared exactly; a stored id that matches no profile leaves every radio button
        // off.
        options.append({profile.id, profile.label, recordingProfileDescription(profile.id),
                        profile.id == current ? ChoiceOption::Marker::radioOn : ChoiceOption::Marker::radioOff});
    }
    return showChoiceDialog(
        page, QStringLiteral("settings-recording-quality-dialog"),
        text(QT_TRANSLATE_NOOP("SettingsDialogs", "Recording Quality")), options,
        QStringLiteral("settings-recording-quality-option-"),
        [&container](const QString &id) { settingsOf(container).setRecordingProfileId(id); }, 420);
}

ActionDialog *showResetSettingsDialog(ProviderContainer &container, QWidget *page)
{
    auto *dialog = new ActionDialog(page, QStringLiteral("settings-reset-dialog"),
                                    text(QT_TRANSLATE_NOOP("SettingsDialogs", "Reset Settings")));
    dialog->addText(text(QT_TRANSLATE_NOOP("SettingsDialogs", "Are you sure you want to reset all settings?")));
    const QPointer<ActionDialog> guard(dialog);
    QPushButton *cancel =
        dialog->addAction(QStringLiteral("settings-reset-cancel"), cancelText(), ActionDialog::Style::text, [guard] {
            if (guard)
                guard->reject();
        });
    dialog->addAction(QStringLiteral("settings-reset-confirm"), text(QT_TRANSLATE_NOOP("SettingsDialogs", "Reset")),
                      ActionDialog::Style::filled, [&container, guard] {
                          // The reset runs first and may set off changes that close the dialog, so
                          // the guard is tested after it.
                          settingsOf(container).resetSettings();
                          if (guard)
                              guard->accept();
                      });
    CancelFirstFocus::install(dialog, cancel);
    dialog->openAndForget();
    return dialog;
}
