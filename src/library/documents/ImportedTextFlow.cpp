/*
 * Takes imported text through the script editor into the script list. A picked document goes to
 * openImportedText, which turns it away during a session, waits for the scripts to load, then
 * repeats edit and save until a save succeeds, the user discards or the screen goes. The steps are
 * coroutines, so the screen can vanish during any wait and is checked again before it is used.
 * Clock, timers and editor come from the flow when set, otherwise from app-wide defaults.
 */
#include "library/documents/ImportedTextFlow.h"

#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/StateError.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentPicker.h"

#include <QCoreApplication>

namespace {

// The fallback scheduler is built on first use and shared by the flows that bring none.
TimerScheduler &timersOf(const ImportedTextFlow &flow)
{
    static QtTimerScheduler appTimers;
    return flow.timers ? *flow.timers : appTimers;
}

const Clock &clockOf(const ImportedTextFlow &flow)
{
    return flow.clock ? *flow.clock : appClock();
}

// Keeps the timer until it has fired.
QFuture<void> elapsedHolding(QFuture<void> elapsed, [[maybe_unused]] std::shared_ptr<Timer> timer)
{
    co_await elapsed;
}

// The callback holds its own copy of the completer, so it can still complete the future after this
// function has returned.
QFuture<void> delayFor(TimerScheduler &timers, int ms)
{
    Completer<void> completer;
    std::shared_ptr<Timer> timer = timers.singleShot(ms, [completer]() mutable { completer.complete(); });
    return elapsedHolding(completer.future(), std::move(timer));
}

} // namespace

const Provider<ScriptEditorOpener> scriptEditorOpenerProvider(
    [](ProviderRef &) -> ScriptEditorOpener {
        // Reports through a failed future instead of throwing, so the error surfaces where the
        // caller awaits the editor.
        return [](const CallingScreen &, const QString &, const QString &, const QString &,
                  const QString &) -> QFuture<std::optional<OraScript>> {
            return failedFuture<std::optional<OraScript>>(
                std::make_exception_ptr(StateError(QStringLiteral("The script editor is not available"))));
        };
    },
    "scriptEditorOpenerProvider");

QFuture<std::optional<OraScript>> openScriptEditor(const CallingScreen &screen, const QString &routeName,
                                                   const QString &title, const QString &content,
                                                   const QString &description)
{
    return screen.container->read(scriptEditorOpenerProvider)(screen, routeName, title, content, description);
}

QString sessionDeferralText()
{
    return QCoreApplication::translate("ImportedText",
                                       "Text received. The import will open once the current session ends");
}

// Polls about every 50 ms. The scripts are tested before the deadline, so even a zero timeout
// succeeds when they are already loaded. False means either a timeout or a screen that has gone;
// the caller tells them apart with isShown().
QFuture<bool> waitForScriptsLoaded(ImportedTextFlow flow, CallingScreen screen)
{
    // Widened before multiplying: in a 32-bit int, anything above 2,147,483 ms would overflow as
    // microseconds.
    const qint64 deadline = clockOf(flow).monotonicMicros() + qint64(flow.loadTimeoutMs) * 1000;
    while (screen.isShown()) {
        if (flow.container->read(scriptsProvider).hasValue())
            co_return true;
        if (clockOf(flow).monotonicMicros() > deadline)
            co_return false;
        QFuture<void> pause = delayFor(timersOf(flow), 50);
        co_await pause;
    }
    co_return false;
}

// Arguments are taken by value because the coroutine outlives the call that starts it. The session
// is checked once, before any wait. On deferral or a load failure nothing is stored here, so the
// caller must still hold the text to try again.
QFuture<ImportedTextOutcome> openImportedText(ImportedTextFlow flow, CallingScreen screen, QString content,
                                              QString title, std::function<void()> retry)
{
    if (flow.isSessionBusy && flow.isSessionBusy()) {
        screen.show({sessionDeferralText()});
        co_return ImportedTextOutcome::deferredForSession;
    }
    // Awaited calls get named arguments only (see ShareImportManifest.cpp).
    QFuture<bool> loading = waitForScriptsLoaded(flow, screen);
    if (!co_await loading) {
        if (screen.isShown()) {
            SnackMessage message{QCoreApplication::translate(
                "ImportedText",
                "Your script list is still loading. The imported text is kept — please try again shortly")};
            // Without a retry callback the message appears with no button.
            if (retry) {
                message.actionLabel = QCoreApplication::translate("ImportedText", "Import now");
                message.action = retry;
            }
            screen.show(message);
        }
        co_return ImportedTextOutcome::failed;
    }

    using OpenerFunction = QFuture<std::optional<OraScript>> (*)(const CallingScreen &, const QString &,
                                                                 const QString &, const QString &, const QString &);
    const ScriptEditorOpener open =
        flow.openEditor ? flow.openEditor : ScriptEditorOpener(static_cast<OpenerFunction>(openScriptEditor));
    const QString route = QString::fromLatin1(importEditorRouteName);
    QString description;
    for (;;) {
        if (!screen.isShown())
            co_return ImportedTextOutcome::failed;
        QFuture<std::optional<OraScript>> editing = open(screen, route, title, content, description);
        const std::optional<OraScript> edited = co_await editing;
        if (!edited)
            co_return ImportedTextOutcome::discarded;
        if (!screen.isShown())
            co_return ImportedTextOutcome::failed;
        // A later pass reopens the editor with the user's edits.
        title = edited->title;
        content = edited->content;
        description = edited->description;
        QString error;
        try {
            // Read inside the try, so a failure to obtain the actions is also shown as a failed
            // save and leads back to the editor.
            const std::shared_ptr<ScriptActions> actions = flow.container->read(scriptActionsProvider);
            if (edited->isPersisted())
                actions->updateScriptRecord(*edited);
            else
                actions->createScriptRecord(content, description, title, edited->tags);
            // Reached only when the save did not throw; a std::exception goes round again with the
            // edited values, anything else leaves the coroutine.
            break;
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
        }
        if (!screen.isShown())
            co_return ImportedTextOutcome::failed;
        screen.show(
            {QCoreApplication::translate("ImportedText", "Save failed: %1. Your edits stay in the editor").arg(error)});
    }
    // Kept outside the try: an exception here must not reopen the editor and save a new script
    // twice.
    flow.container->read(analyticsServiceProvider)->captureEvent(QStringLiteral("import_script_share"));
    co_return ImportedTextOutcome::saved;
}

// A cancelled pick ends silently. The outcome is ignored because openImportedText shows its own
// messages; only exceptions, including a failed editor future, are reported here.
QFuture<void> importDocumentFromPicker(CallingScreen screen, ImportedTextFlow flow)
{
    std::exception_ptr failure;
    try {
        QFuture<std::optional<ImportedDocument>> picking = pickAndReadDocument(screen);
        const std::optional<ImportedDocument> document = co_await picking;
        if (!document)
            co_return;
        const std::function<void()> noRetry;
        QFuture<ImportedTextOutcome> importing =
            openImportedText(flow, screen, document->text, document->title, noRetry);
        co_await importing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && screen.isShown())
        screen.show({importFailedText(errorText(failure))});
}
