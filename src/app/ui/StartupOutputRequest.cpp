#include "app/ui/StartupOutputRequest.h"

#include "app/ui/HomeActions.h"
#include "app/ui/StartupGate.h"
#include "app/ui/UiScriptHook.h"
#include "core/AsyncSupport.h"
#include "core/Log.h"
#include "core/ui/MessageArea.h"
#include "core/ui/Navigator.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRepository.h"
#include "output/PrompterOutputClient.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

std::optional<StartupOutputMode> &requestedMode()
{
    static std::optional<StartupOutputMode> mode;
    return mode;
}

// The message area of the page on top of home's navigator (the prompter just opened).
MessageArea *topPageMessages(const QPointer<QWidget> &home)
{
    Navigator *navigator = home ? Navigator::of(home) : nullptr;
    QWidget *page = navigator ? navigator->topPage() : nullptr;
    return page ? MessageArea::of(page) : nullptr;
}

void askForOutput(StartupOutputMode mode, BinaryMessenger *messenger, QPointer<QWidget> home)
{
    const PrompterOutputClient client(processPrompterOutputMainChannel(messenger));
    if (mode == StartupOutputMode::floating) {
        client.showFloatingOutput();
        return;
    }
    whenFinished(client.listOutputDisplays(), [client, home](QFuture<QList<PrompterOutputDisplay>> displays) {
        QList<PrompterOutputDisplay> offered;
        try {
            offered = displays.result();
        } catch (...) {
        }
        if (offered.isEmpty()) {
            logWarning(QStringLiteral("No external display detected"), QStringLiteral("Settings"));
            // The output was asked for on the command line: say why it does not open.
            if (MessageArea *messages = topPageMessages(home))
                messages->showMessage(
                    QCoreApplication::translate("PrompterOutputPicker", "No external display detected"));
            return;
        }
        client.showExternalOutput(offered.first().id);
    });
}

// Opens the newest script; false while the live list has none yet (the demo scripts may still
// be on their way on a first start).
bool openNewestScript(ProviderContainer &container, QWidget *home, StartupOutputMode mode, BinaryMessenger *messenger)
{
    const ScriptListState state = container.read(scriptsProvider);
    const QList<ScriptSummary> *scripts = state.isLoading() ? nullptr : state.valueOrNull();
    if (!scripts || scripts->isEmpty())
        return false;
    const std::optional<OraScript> script =
        container.read(scriptRepositoryProvider)->findActiveScript(scripts->first().id);
    if (!script)
        return true;
    HomeActions(container).startPrompter(home, *script);
    // The prompter screen sets its output up as it opens; the request follows it.
    QTimer::singleShot(0, qApp,
                       [mode, messenger, home = QPointer<QWidget>(home)] { askForOutput(mode, messenger, home); });
    return true;
}

} // namespace

void requestOutputAtStartup(std::optional<StartupOutputMode> mode)
{
    requestedMode() = mode;
}

std::optional<StartupOutputMode> startupOutputRequest()
{
    return requestedMode();
}

std::optional<StartupOutputMode> parseStartupOutputMode(const QString &text)
{
    if (text == QLatin1String("floating"))
        return StartupOutputMode::floating;
    if (text == QLatin1String("external"))
        return StartupOutputMode::external;
    return std::nullopt;
}

void watchStartupOutput(StartupGate *gate, ProviderContainer &container, BinaryMessenger *messenger)
{
    const std::optional<StartupOutputMode> mode = requestedMode();
    if (!mode)
        return;
    whenHomeFirstPainted(gate, [gate, &container, mode, messenger] {
        const QPointer<QWidget> home = gate->home();
        if (!home || openNewestScript(container, home, *mode, messenger))
            return;
        // No script listed yet: open the first one that arrives.
        auto subscription = std::make_shared<std::optional<ProviderSubscription>>();
        *subscription = container.listen(scriptsProvider, [&container, home, mode, messenger, subscription](
                                                              const ScriptListState &, const ScriptListState &) {
            if (!subscription->has_value())
                return;
            if (!home || openNewestScript(container, home, *mode, messenger))
                QTimer::singleShot(0, qApp, [subscription] { subscription->reset(); });
        });
    });
}
