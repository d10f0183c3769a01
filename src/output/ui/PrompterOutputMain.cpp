/*
 * Starts an engine with PrompterOutputApp as its root widget, and registers that start function by
 * name during the library's static initialisation.
 */
#include "output/ui/PrompterOutputMain.h"

#include "core/AppLocalizations.h"
#include "core/CrashCapture.h"
#include "core/UiEngine.h"
#include "output/OutputEngineLog.h"
#include "output/ui/PrompterOutputApp.h"

void prompterOutputMain(UiEngine &engine, const QStringList &arguments)
{
    // Set first, so that it is in place while the root widget is being constructed.
    engine.setUncaughtErrorHandler([](std::exception_ptr error) {
        logOutputEngineError(QStringLiteral("Uncaught output engine error"), error, currentStackTrace());
    });
    PrompterOutputAppConfig config;
    if (!arguments.isEmpty())
        config.initialLocale = localeForAppLanguage(arguments.first());
    // The root is created inside guard(), like the app's own timer callback.
    engine.guard([&] { engine.setRoot(new PrompterOutputApp(engine, config)); });
}

void registerPrompterOutputEntrypoint()
{
    registerUiEngineEntrypoint(prompterOutputEntrypointName, prompterOutputMain);
}

namespace {
// The library's entries are known as soon as it is loaded.
const bool registered = (registerPrompterOutputEntrypoint(), true);
} // namespace
