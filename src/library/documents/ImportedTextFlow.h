#pragma once
// Imported text becomes a script only through the editor: the user sees it, may change title,
// description and content, and saves or leaves. A busy prompting or recording session defers it.
#include "core/Providers.h"
#include "library/CallingScreen.h"
#include "library/OraScript.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class TimerScheduler;

enum class ImportedTextOutcome { saved, discarded, deferredForSession, failed };

// Opens the script editor on a new script prefilled with title, content and description, under
// the given route name; answers the script the editor returns, or nothing when the user left
// without saving.
using ScriptEditorOpener = std::function<QFuture<std::optional<OraScript>>(
    const CallingScreen &screen, const QString &routeName, const QString &title, const QString &content,
    const QString &description)>;

// The context of one import.
struct ImportedTextFlow {
    ProviderContainer *container = nullptr;
    int loadTimeoutMs = 5000;
    ScriptEditorOpener openEditor;
    // True while a prompting session, a recording or voice follow is running.
    std::function<bool()> isSessionBusy;
    // Where waits and deadlines come from; the app's real ones when null.
    TimerScheduler *timers = nullptr;
    const Clock *clock = nullptr;
};

inline constexpr const char *importEditorRouteName = "editor_import";

// The app's editor opener: the application installs the editor page here
// (library/ui/ScriptEditorPageOpener.h); without it opening fails with a StateError.
extern const Provider<ScriptEditorOpener> scriptEditorOpenerProvider;

// Pushes the editor page through the installed opener.
QFuture<std::optional<OraScript>> openScriptEditor(const CallingScreen &screen, const QString &routeName,
                                                   const QString &title, const QString &content,
                                                   const QString &description);

// True once the live script list has delivered a value; false after the load timeout or when the
// screen goes away. Looks again every 50 ms.
QFuture<bool> waitForScriptsLoaded(ImportedTextFlow flow, CallingScreen screen);

// retry: offered as "Import now" when the script list is still loading.
QFuture<ImportedTextOutcome> openImportedText(ImportedTextFlow flow, CallingScreen screen, QString content,
                                              QString title, std::function<void()> retry = {});

// The library's Import command: pick a document, read it, open it as imported text.
QFuture<void> importDocumentFromPicker(CallingScreen screen, ImportedTextFlow flow);

QString sessionDeferralText();
