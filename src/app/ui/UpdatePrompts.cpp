/*
 * Runs the manual and the automatic update check and shows what they find. Both are coroutines
 * that build an UpdateChecker from the provider container around a widget, await its answer and,
 * if the widget still exists, open the update dialog and wait for it to close. The manual flow
 * turns a failure or an up-to-date answer into a message, while the automatic one shows nothing in
 * those cases. The dialog's download buttons go through openDownloadLink, which reports an address
 * it could not open.
 */
#include "app/ui/UpdatePrompts.h"

#include "account/AuthProviders.h"
#include "account/NetworkError.h"
#include "app/update/UpdateChecker.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/PackageInfo.h"
#include "core/Providers.h"
#include "core/UrlLauncher.h"
#include "core/ui/MessageArea.h"
#include "settings/ui/ActionDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The lookup goes by context and source text, so callers pass a literal marked with
// QT_TRANSLATE_NOOP under this same context; the text extraction cannot follow the parameter.
QString updateText(const char *source)
{
    return QCoreApplication::translate("UpdateCheck", source);
}

QString linkFailureText()
{
    return updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Unable to open the download link."));
}

// The checker over the initialised backend client; throws when start-up has not set it up.
UpdateChecker makeChecker(ProviderContainer &container)
{
    return UpdateChecker(container.read(backendClientProvider), container.read(packageInfoProvider));
}

// Throws rather than returning null. Both checks call it inside their try block, so a widget
// without a container is handled like a failed check.
ProviderContainer &containerOf(const QWidget *context)
{
    if (ProviderContainer *container = providerContainerOf(context))
        return *container;
    throw StateError(QStringLiteral("No provider container around the widget"));
}

// The area can vanish while a check is awaited; the message is then dropped.
void showMessage(const QPointer<MessageArea> &area, const QString &message)
{
    if (area)
        area->showMessage(message);
}
} // namespace

QString updateDialogBody(const AppRelease &release)
{
    // The sentence is joined from three separately translated pieces, so the version comes before
    // the build number in every language.
    return updateText(QT_TRANSLATE_NOOP("UpdateCheck", "A newer build is available: ")) + release.version +
           updateText(QT_TRANSLATE_NOOP("UpdateCheck", " (build ")) + QString::number(release.buildNumber) +
           updateText(QT_TRANSLATE_NOOP("UpdateCheck", "). You can download it now or dismiss this prompt."));
}

QFuture<void> showUpdateDialog(QWidget *context, const AppRelease &release)
{
    auto *dialog = new ActionDialog(context, QStringLiteral("update-dialog"),
                                    updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Update Available")));
    dialog->addText(updateDialogBody(release), QStringLiteral("update-dialog-body"));
    // Notes made only of white space count as none, which avoids a gap with no text under it.
    const QString notes = release.releaseNotes.trimmed();
    if (!notes.isEmpty()) {
        dialog->body()->addSpacing(4);
        dialog->addText(notes, QStringLiteral("update-dialog-notes"));
    }
    QPointer<ActionDialog> guard(dialog);
    // Link failures show on the page the dialog was opened from.
    const QPointer<QWidget> origin(context);
    // Neither download handler closes the dialog itself. If the origin widget is gone, the dialog
    // serves as the context, so the launcher and the message area are still looked up from a live
    // widget.
    const auto open = [guard, origin](const QString &address) {
        if (guard)
            openDownloadLink(origin ? origin.data() : guard.data(), address);
    };
    dialog->addAction(QStringLiteral("update-dialog-later"), updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Later")),
                      ActionDialog::Style::text, [guard] {
                          if (guard)
                              guard->accept();
                      });
    dialog->addAction(QStringLiteral("update-dialog-direct-download"),
                      updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Direct Download")), ActionDialog::Style::text,
                      [open, release] { open(release.artifactUrl); });
    // A release without a page address opens its artifact address instead.
    dialog->addAction(QStringLiteral("update-dialog-open-page"),
                      updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Open Download Page")), ActionDialog::Style::filled,
                      [open, release] { open(release.pageUrl.isEmpty() ? release.artifactUrl : release.pageUrl); });
    // The slot keeps its own copy of the completer, because this function returns long before the
    // dialog closes. QDialog emits finished for accept and reject alike, so either one completes
    // the future.
    Completer<void> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed]() mutable { closed.complete(); });
    dialog->openAndForget();
    return closed.future();
}

void openDownloadLink(QWidget *context, const QString &address)
{
    const QPointer<MessageArea> area = MessageArea::of(context);
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool opened = false;
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // A launcher that throws is treated like one that returns false, so both end in the same
        // message.
        try {
            opened = urlLauncherFor(context)->launch(url);
        } catch (...) {
            opened = false;
        }
    }
    if (!opened && context)
        showMessage(area, linkFailureText());
}

// The pointer is taken by value so that the coroutine frame holds its own copy, which turns null
// if the widget is destroyed during an await.
QFuture<void> checkForUpdatesManually(QPointer<QWidget> mounted)
{
    const QPointer<MessageArea> area = MessageArea::of(mounted);
    logDebug(QStringLiteral("SelfHostUpdate: check started"), QStringLiteral("Settings"));
    std::optional<AppRelease> release;
    std::exception_ptr failure;
    // Only the check is inside the try block; an exception from showing the dialog further down is
    // not reported as a failed check.
    try {
        // The checker is a temporary that is gone before the await. That works because
        // checkForUpdate hands its coroutine copies of what it needs.
        const auto pending = makeChecker(containerOf(mounted)).checkForUpdate();
        release = co_await pending;
        logDebug(QStringLiteral("SelfHostUpdate: result=") +
                     (release ? release->version : QStringLiteral("up-to-date")),
                 QStringLiteral("Settings"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is logged even when the widget has gone; only the message needs it alive.
    if (failure) {
        logWarning(QStringLiteral("SelfHostUpdate: check failed: ") + errorText(failure), QStringLiteral("Settings"));
        if (!mounted)
            co_return;
        showMessage(area, isNetworkError(failure)
                              ? updateText(QT_TRANSLATE_NOOP(
                                    "UpdateCheck", "Network unavailable. Please check your connection and try again."))
                              : updateText(QT_TRANSLATE_NOOP("UpdateCheck", "Error: ")) + errorText(failure));
        co_return;
    }
    // The await may have outlived the widget; a release found by then is dropped without a dialog.
    if (!mounted)
        co_return;
    if (!release) {
        showMessage(area, updateText(QT_TRANSLATE_NOOP("UpdateCheck", "You're already on the latest version.")));
        co_return;
    }
    const auto pending2 = showUpdateDialog(mounted, *release);
    co_await pending2;
}

QFuture<void> runAutomaticUpdateCheck(QPointer<QWidget> mounted)
{
    if (!mounted)
        co_return;
    // Unlike in the manual flow, the dialog is awaited inside the try block too, so a failure of
    // either step ends in the handler below and not in the returned future.
    try {
        const auto pending = makeChecker(containerOf(mounted)).checkForUpdate();
        const std::optional<AppRelease> release = co_await pending;
        if (!release || !mounted)
            co_return;
        const auto pending2 = showUpdateDialog(mounted, *release);
        co_await pending2;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!isNetworkError(failure))
            debugLogSink(QStringLiteral("[SelfHostUpdate] Check failed: ") + errorText(failure));
    }
}
