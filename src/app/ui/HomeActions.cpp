/*
 * Carries out what the home's commands do to scripts, reading each service from the container at
 * the moment it is needed. Opening the editor or the prompter returns a future that finishes when
 * that page closes. Deleting takes two steps: a dialog, then the removal the caller supplied. The
 * selection lives in two providers, the script and its id, which selectScript() writes together;
 * the editor and the prompter paths both go through it. Exceptions from reading, deleting and
 * analytics are logged here and do not reach the caller.
 */
#include "app/ui/HomeActions.h"

#include "app/ImportGate.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/ProviderContainerHandle.h"
#include "core/StateError.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/CancelFirstFocus.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"
#include "library/documents/ImportedTextFlow.h"
#include "library/documents/ScriptExport.h"
#include "library/ui/ExportFormatDialog.h"
#include "library/ui/ScriptEditorScreen.h"
#include "library/ui/WidgetCallingScreen.h"
#include "teleprompter/ui/TeleprompterScreen.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The provider is read inside the try as well, so a service that cannot be built is treated like
// an event that cannot be sent: a warning, and the user's action goes on. A null service sends
// nothing.
void captureEvent(ProviderContainer &container, const QString &name)
{
    try {
        if (auto analytics = container.read(analyticsServiceProvider))
            analytics->captureEvent(name);
    } catch (const std::exception &error) {
        logWarning(u"Analytics event failed: "_s + QString::fromUtf8(error.what()));
    }
}
} // namespace

// For the title Intro the English parts give: Are you sure you want to delete "Intro"? The choice
// depends on the last character of the translated first part, not on the locale, so a translation
// ending in a corner bracket gets the title without quotes and has to close the bracket in its
// second part.
QString deleteScriptMessage(const QString &title)
{
    const QString before = QCoreApplication::translate("HomeActions", "Are you sure you want to delete ");
    const QString after = QCoreApplication::translate("HomeActions", "?");
    // The Japanese parts carry their own corner brackets.
    if (before.endsWith(u'「'))
        return before + title + after;
    return before + u'"' + title + u'"' + after;
}

// Returns while the dialog is still open, so the caller connects to accepted() on the returned
// pointer right away. The pointer must not be kept beyond that, because closing deletes the
// dialog. Without a context the dialog has no parent window.
QDialog *openDeleteScriptDialog(QWidget *context, const QString &title)
{
    // Not exec(): the confirmation must not hold a nested event loop while it is open.
    auto *dialogPtr = new QDialog(context ? context->window() : nullptr);
    QDialog &dialog = *dialogPtr;
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setObjectName(u"desktop-script-delete-dialog"_s);
    dialog.setWindowTitle(QCoreApplication::translate("HomeActions", "Delete Script"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(QCoreApplication::translate("HomeActions", "Delete Script"), &dialog);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    // Scales the style's own size, so a 10 point label font becomes 12 points.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *message = new QLabel(deleteScriptMessage(title), &dialog);
    message->setObjectName(u"desktop-script-delete-message"_s);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto *buttons = new QDialogButtonBox(&dialog);
    auto *cancel =
        buttons->addButton(QCoreApplication::translate("HomeActions", "Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"desktop-script-cancel-delete"_s);
    auto *confirm =
        buttons->addButton(QCoreApplication::translate("HomeActions", "Delete"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(u"desktop-script-confirm-delete"_s);
    confirm->setStyleSheet(u"color: #D32F2F;"_s);
    // The roles given above decide which signal a button raises: Delete emits accepted, Cancel
    // emits rejected. Both then close the dialog and emit finished.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The keys start on Cancel: deleting is never what Space or Enter does unasked.
    CancelFirstFocus::install(&dialog, cancel);
    // Keyboard focus goes back to the main window, whichever way the dialog closed.
    const QPointer<QWidget> window = context ? context->window() : nullptr;
    QObject::connect(&dialog, &QDialog::finished, [window] {
        if (window)
            window->activateWindow();
    });
    dialog.open();
    return dialogPtr;
}

// The script is written before the id, so whoever listens to the id, as the home screen does,
// already finds the matching script. Changing one provider without the other would leave the two
// disagreeing.
void HomeActions::selectScript(const OraScript &script)
{
    m_container.notifier(selectedScriptProvider)->update([&](const auto &) {
        return std::optional<OraScript>(script);
    });
    m_container.notifier(selectedScriptIdProvider)->update([&](const auto &) {
        return std::optional<qint64>(script.id);
    });
}

// An id without an active script and a read that throws end the same way: script stays empty and
// the present selection is kept.
void HomeActions::selectScriptId(qint64 id)
{
    std::optional<OraScript> script;
    try {
        script = m_container.read(scriptRepositoryProvider)->findActiveScript(id);
    } catch (const std::exception &error) {
        logWarning(u"Reading the selected script failed: "_s + QString::fromUtf8(error.what()));
    }
    if (script)
        selectScript(*script);
}

QFuture<void> HomeActions::createNewScript(QWidget *context)
{
    return runEditor(context, ScriptEditorConfig{}, true);
}

QFuture<void> HomeActions::editScript(QWidget *context, const OraScript &script)
{
    return runEditor(context, ScriptEditorConfig{.script = script}, false);
}

// Shared path of creating and editing. With no context, or no Navigator around it, nothing opens
// and the caller gets a ready future to wait on.
QFuture<void> HomeActions::runEditor(QWidget *context, ScriptEditorConfig config, bool isNew)
{
    if (!context || !Navigator::of(context))
        return readyFuture();
    // The closures below may run after this object is gone, since callers use HomeActions as a
    // temporary. They therefore hold a container handle and never capture this.
    const ProviderContainerHandle container = m_container;
    // Save and Exit stores before the editor closes: a store that fails (a full disk) keeps the
    // editor open with the user's texts and says so there.
    config.storeOnClose = [container](const OraScript &script) {
        auto actions = container->read(scriptActionsProvider);
        // autoIncrementId marks a script without a record yet. Creating one yields the real id,
        // which goes into the returned copy so that the code after closing can select it; any
        // other id updates its record and comes back unchanged.
        if (script.id != autoIncrementId) {
            actions->updateScriptRecord(script);
            return script;
        }
        OraScript stored = script;
        stored.id = actions->createScriptRecord(script.content, script.description, script.title, script.tags);
        return stored;
    };
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QPointer<QWidget> home(context);
    openScriptEditor(context, m_container, std::move(config))
        .then(context, [container, home, promise, isNew](const QVariant &result) {
            // Only a new script that came back with a result is selected and counted. An edit, or
            // an editor closed without a script, falls through to finish(), so the waiting caller
            // is released in those cases too.
            if (result.isValid() && home && container && isNew) {
                // The new script is the one the home shows and highlights next.
                HomeActions(*container).selectScriptId(result.value<OraScript>().id);
                captureEvent(*container, u"create_script"_s);
            }
            promise->finish();
        });
    return promise->future();
}

// The screen is handed the container and not the script, so the selection is set before it is
// built. This also comes before the navigator check: the script becomes the selected one even when
// no page can open.
QFuture<void> HomeActions::startPrompter(QWidget *context, const OraScript &script)
{
    selectScript(script);
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        return readyFuture();
    auto *screen = new TeleprompterScreen(m_container);
    QFuture<QVariant> closed = navigator->push(screen, u"teleprompter"_s);
    // Back and a home command that leaves the page run the prompter's exit, which closes it.
    QPointer<TeleprompterScreen> guard(screen);
    // While the screen lives, its own answer decides whether the page may go. Once it is gone the
    // guard says yes, so it cannot block navigation.
    navigator->setPopGuard(screen, [guard] { return guard ? guard->handleMaybePop() : true; });
    return closed.then([](const QVariant &) {});
}

QString HomeActions::deleteFailedMessage(const QString &error)
{
    return QCoreApplication::translate("HomeActions", "The script could not be deleted: %1").arg(error);
}

void HomeActions::deleteScript(QWidget *context, const OraScript &script)
{
    try {
        m_container.read(scriptActionsProvider)->deleteScriptRecord(script.id);
    } catch (const std::exception &error) {
        logWarning(u"Deleting the script failed: "_s + QString::fromUtf8(error.what()));
        // The script stays in the list; the user learns why it did not go.
        if (MessageArea *messages = context ? MessageArea::of(context) : nullptr)
            messages->showMessage(deleteFailedMessage(QString::fromUtf8(error.what())));
        // Leaves before the event below, so only deletions that went through are counted.
        return;
    }
    captureEvent(m_container, u"delete_script"_s);
}

// Returns before the user has answered. The callback is copied into the connection and runs on
// Delete alone, possibly much later, so it must check for itself that what it captured still
// exists.
void HomeActions::confirmAndDeleteScript(QWidget *context, const OraScript &script, const std::function<void()> &remove)
{
    QDialog *dialog = openDeleteScriptDialog(context, script.title);
    QObject::connect(dialog, &QDialog::accepted, dialog, [remove] {
        if (remove)
            remove();
    });
}

// The leading :: picks the free function; without it the name would mean this method.
void HomeActions::importDocumentFromPicker(QWidget *context)
{
    if (!context)
        return;
    ::importDocumentFromPicker(callingScreenOf(context, m_container), newImportedTextFlow(m_container));
}

void HomeActions::exportScript(QWidget *context, const OraScript &script, std::optional<QRect> origin)
{
    if (!context)
        return;
    // The screen is captured before the chooser, so the outcome still shows after it closed.
    const CallingScreen screen = callingScreenOf(context, m_container);
    // The script is copied into the callback because the caller's reference may be dead when the
    // choice arrives. No chosen format, or a screen no longer shown, exports nothing; a missing
    // origin becomes an empty rectangle.
    whenFinished(exportFormatDialog(context), [screen, script, origin](QFuture<std::optional<ExportFormat>> chosen) {
        const std::optional<ExportFormat> format = chosen.result();
        if (format && screen.isShown())
            ::exportScript(screen, script, *format, origin.value_or(QRect()));
    });
}
