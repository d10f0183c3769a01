/*
 * Connects the imported-text flow to the script editor page: the override yields a callback that
 * checks the calling screen, opens the page with the given texts and turns the page's closing
 * value into an optional script.
 */
#include "library/ui/ScriptEditorPageOpener.h"

#include "core/AsyncSupport.h"
#include "core/StateError.h"
#include "core/ui/Navigator.h"
#include "library/documents/ImportedTextFlow.h"
#include "library/ui/ScriptEditorScreen.h"

ProviderOverride scriptEditorPageOpener()
{
    return scriptEditorOpenerProvider.overrideWith([](ProviderRef &) -> ScriptEditorOpener {
        return [](const CallingScreen &screen, const QString &routeName, const QString &title, const QString &content,
                  const QString &description) -> QFuture<std::optional<OraScript>> {
            // A failed future, not an empty result, so the caller can tell an editor that could
            // not open from one closed without a script.
            if (!screen.isShown() || !screen.container || !Navigator::of(screen.widget))
                return failedFuture<std::optional<OraScript>>(
                    std::make_exception_ptr(StateError(QStringLiteral("The script editor is not available"))));
            ScriptEditorConfig config;
            config.initialTitle = title;
            config.initialContent = content;
            config.initialDescription = description;
            const bool imported = routeName == QLatin1String(importEditorRouteName);
            return openScriptEditor(screen.widget, *screen.container, std::move(config), imported)
                .then([](const QVariant &result) {
                    // A pop with an empty QVariant, as after Discard, becomes no script.
                    return result.canConvert<OraScript>() ? std::optional<OraScript>(result.value<OraScript>())
                                                          : std::optional<OraScript>();
                });
        };
    });
}
