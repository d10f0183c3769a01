/*
 * Puts a dialog in front of the two cloud sync handlers and routes the settings switch. Turning
 * sync on or asking for deletion opens a dialog and nothing more; the work starts in its last
 * button, which passes container, dialog and page to onEnableCloudSync() or onDeleteCloudData().
 * The callbacks hold the dialog and the page through QPointer, as either may be gone by the click,
 * but the container by reference, so it must outlive the dialog.
 */
#include "account/ui/CloudSyncDialogs.h"

#include "account/LegalPages.h"
#include "account/ui/CloudSyncActions.h"
#include "core/ui/AppTheme.h"
#include "core/ui/CancelFirstFocus.h"
#include "settings/SettingsStore.h"
#include "settings/ui/ActionDialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The texts keep the settings dialogs' translation context.
QString text(const char *source)
{
    // QT_TRANSLATE_NOOP marks a literal for extraction and hands it back unchanged; the lookup
    // happens here, at run time. The context must be the same in both places, or no translation is
    // found and the English source shows.
    return QCoreApplication::translate("SettingsDialogs", source);
}

QString cancelText()
{
    return text(QT_TRANSLATE_NOOP("SettingsDialogs", "Cancel"));
}
} // namespace

ActionDialog *showCloudSyncConsentDialog(ProviderContainer &container, QWidget *page)
{
    auto *dialog = new ActionDialog(page, QStringLiteral("settings-cloud-sync-consent"),
                                    text(QT_TRANSLATE_NOOP("SettingsDialogs", "Enable Cloud Sync")));
    dialog->addText(
        text(QT_TRANSLATE_NOOP("SettingsDialogs",
                               "By enabling cloud sync, your scripts will be encrypted and stored on our servers.")) +
            QStringLiteral("\n\n") +
            text(QT_TRANSLATE_NOOP("SettingsDialogs", "We will NOT share your data with third parties.")) +
            QStringLiteral("\n\n") +
            text(QT_TRANSLATE_NOOP("SettingsDialogs", "You can delete all cloud data at any time from Settings.")),
        QStringLiteral("settings-cloud-sync-consent-text"));
    dialog->body()->addSpacing(16);
    const QPointer<ActionDialog> guard(dialog);
    const QPointer<QWidget> origin(page);
    auto *policy = new QPushButton(text(QT_TRANSLATE_NOOP("SettingsDialogs", "View Privacy Policy")), dialog);
    policy->setObjectName(QStringLiteral("settings-cloud-sync-consent-policy"));
    policy->setFlat(true);
    // A QPushButton in a QDialog is auto-default unless told otherwise, so Enter could open the
    // policy instead of answering the question.
    policy->setAutoDefault(false);
    policy->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 4px 0px; }")
                              .arg(colorSchemeOf(dialog).primary.name()));
    QObject::connect(policy, &QPushButton::clicked, dialog, [guard, origin] {
        // Closed first, so the legal page does not open behind a modal dialog. Reading the policy
        // therefore ends the consent without agreeing, and the user has to turn the switch on
        // again afterwards.
        if (guard)
            guard->reject();
        if (origin)
            openLegalPage(origin, LegalPage::privacy);
    });
    dialog->body()->addWidget(policy, 0, Qt::AlignLeft);
    dialog->addAction(QStringLiteral("settings-cloud-sync-consent-cancel"), cancelText(), ActionDialog::Style::text,
                      [guard] {
                          if (guard)
                              guard->reject();
                      });
    dialog->addAction(QStringLiteral("settings-cloud-sync-consent-agree"),
                      text(QT_TRANSLATE_NOOP("SettingsDialogs", "Agree & Enable")), ActionDialog::Style::filled,
                      [&container, guard, origin] {
                          // No reject() here, unlike Cancel: the handler is given the dialog and
                          // closes it itself.
                          if (guard)
                              onEnableCloudSync(container, guard.data(), origin);
                      });
    dialog->openAndForget();
    return dialog;
}

void onCloudSyncSwitchChanged(ProviderContainer &container, QWidget *page, bool on)
{
    // Signed in or not, cloud sync is never turned on without consent.
    if (on) {
        // The setting is not written on this path. That is left to the Agree button, so dismissing
        // the dialog leaves it unchanged.
        showCloudSyncConsentDialog(container, page);
        return;
    }
    container.notifier(settingsProvider)->setCloudSyncEnabled(false);
}

ActionDialog *showDeleteCloudDataDialog(ProviderContainer &container, QWidget *page)
{
    auto *dialog = new ActionDialog(page, QStringLiteral("settings-delete-cloud-data-dialog"),
                                    text(QT_TRANSLATE_NOOP("SettingsDialogs", "Delete Cloud Data")));
    dialog->addText(text(QT_TRANSLATE_NOOP(
        "SettingsDialogs", "Are you sure you want to delete all your cloud data? This action cannot be undone.")));
    const QPointer<ActionDialog> guard(dialog);
    const QPointer<QWidget> origin(page);
    QPushButton *cancel = dialog->addAction(QStringLiteral("settings-delete-cloud-data-cancel"), cancelText(),
                                            ActionDialog::Style::text, [guard] {
                                                if (guard)
                                                    guard->reject();
                                            });
    dialog->addAction(QStringLiteral("settings-delete-cloud-data-confirm"),
                      text(QT_TRANSLATE_NOOP("SettingsDialogs", "Confirm")), ActionDialog::Style::danger,
                      [&container, guard, origin] {
                          if (guard)
                              onDeleteCloudData(container, guard.data(), origin);
                      });
    // Needs the button that addAction() returned, and is set up before the dialog opens.
    CancelFirstFocus::install(dialog, cancel);
    dialog->openAndForget();
    return dialog;
}
