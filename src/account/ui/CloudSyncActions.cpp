/*
 * Switches cloud sync on with a first sync, or deletes the cloud data, as coroutines that close
 * the dialog first and report in the page's message area. Dialog, page and area are held in
 * QPointers, since they may be destroyed during a co_await. Exceptions from the settings and the
 * services are caught and turned into message text.
 */
#include "account/ui/CloudSyncActions.h"

#include "account/ScriptSyncService.h"
#include "account/SyncController.h"
#include "core/AsyncSupport.h"
#include "core/ui/MessageArea.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

namespace {
QString cloudSyncText(const char *source)
{
    // The context must match the one in QT_TRANSLATE_NOOP, or the lookup finds nothing and returns
    // the source text.
    return QCoreApplication::translate("CloudSync", source);
}

QString errorPrefix()
{
    return cloudSyncText(QT_TRANSLATE_NOOP("CloudSync", "Error: "));
}

void closeDialog(QWidget *dialog)
{
    if (auto *modal = qobject_cast<QDialog *>(dialog))
        modal->accept();
    else if (dialog)
        dialog->close();
}

void show(const QPointer<MessageArea> &messages, const QString &message)
{
    if (messages)
        messages->showMessage(message);
}
} // namespace

QFuture<void> onEnableCloudSync(ProviderContainerHandle container, QPointer<QWidget> dialog, QPointer<QWidget> page)
{
    // Looked up before the first co_await, as the page may be gone after it.
    const QPointer<MessageArea> messages = MessageArea::of(page);
    closeDialog(dialog);
    auto settings = container->notifier(settingsProvider);
    try {
        settings->setCloudSyncEnabled(true);
    } catch (...) {
        // Read before the switch is set back, so the message names the first failure.
        const QString error = errorText(std::current_exception());
        try {
            settings->setCloudSyncEnabled(false);
        } catch (...) {
            // The switch is off in memory; the store already failed once.
        }
        show(messages, errorPrefix() + error);
        co_return;
    }
    std::optional<QString> failure;
    try {
        const QFuture<void> synced = container->read(syncControllerProvider)->sync(true);
        co_await synced;
        // A failed sync shows up in two ways: as an exception, or as a normal return with a failed
        // state.
        const SyncRunState state = container->read(syncStateProvider);
        if (state.kind == SyncRunState::Kind::failed)
            failure = state.message;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The switch stays on here, unlike after a failed save above.
    if (failure)
        show(messages, cloudSyncText(QT_TRANSLATE_NOOP("CloudSync", "Cloud sync is on, but the first sync failed: ")) +
                           *failure + cloudSyncText(QT_TRANSLATE_NOOP("CloudSync", ". It will retry automatically.")));
}

QFuture<void> enableCloudSyncAndSync(ProviderContainerHandle container, QPointer<QWidget> dialog,
                                     QPointer<QWidget> page)
{
    return onEnableCloudSync(container, dialog, page);
}

QFuture<void> onDeleteCloudData(ProviderContainerHandle container, QPointer<QWidget> dialog, QPointer<QWidget> page)
{
    const QPointer<MessageArea> messages = MessageArea::of(page);
    closeDialog(dialog);
    QString message;
    try {
        const QFuture<void> deleted = container->read(syncServiceProvider)->deleteCloudData();
        co_await deleted;
        // Reached only after the deletion succeeded; when it throws, the switch keeps its value.
        container->notifier(settingsProvider)->setCloudSyncEnabled(false);
        message = cloudSyncText(QT_TRANSLATE_NOOP("CloudSync", "Cloud data deleted successfully"));
    } catch (...) {
        message = errorPrefix() + errorText(std::current_exception());
    }
    // Without a visible page the result is dropped, error included.
    if (page && page->isVisible())
        show(messages, message);
}
