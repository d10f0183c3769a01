/*
 * Supplies the real engine, view and panel for each step of make() and returns a function that
 * builds one output resource per call. Within a call, the engine is made first, then the view,
 * then the panel around it, and the entry runs last. The engine is shared with the resource's
 * handlers, while the panel's visibility handler and the bridge are reached through weak pointers.
 * A failed start is logged and becomes a null result, so callers must test for it.
 */
#include "host/PrompterOutputResourceFactory.h"

#include "core/UiEngine.h"
#include "core/ui/UiEngineView.h"
#include "host/HostLog.h"
#include "host/MainWindowConfiguration.h"
#include "host/PrompterPanel.h"
#include "host/PrompterWindowBridge.h"
#include "output/ui/PrompterOutputMain.h"

#include <QPointer>

namespace {

void sendLifecycle(BinaryMessenger *host, UiEngine &engine, UiEngineLifecycleState state)
{
    // The host pointer becomes null when the messenger is destroyed, and an engine that was shut
    // down gets no more states.
    if (host && !engine.isShutDown())
        host->sendTo(engine.endpointName(), uiEngineLifecycleChannel, uiEngineLifecycleName(state).toUtf8());
}

} // namespace

std::function<std::shared_ptr<PrompterOutputResource>()>
PrompterOutputResourceFactory::resourceFactory(std::weak_ptr<PrompterWindowBridge> bridge, Options options)
{
    registerPrompterOutputEntrypoint();
    return [bridge, options]() -> std::shared_ptr<PrompterOutputResource> {
        // Each engine starts with the language stored at that moment.
        const QStringList arguments =
            MainWindowConfiguration::outputEntrypointArguments(options.preferencesPath).value_or(QStringList());
        const QPointer<BinaryMessenger> host(options.hostMessenger);

        // Filled in by makeEngine and read by makeWindow, which relies on make() running them in
        // that order.
        std::weak_ptr<UiEngine> madeEngine;

        Steps<UiEngine, QWidget, PrompterPanel> steps;
        steps.makeEngine = [&options, &madeEngine] {
            UiEngine::Options engineOptions;
            engineOptions.driveFrames = options.driveFrames;
            engineOptions.hub = options.hub;
            // Runs headless too: the engine goes on while no view shows it.
            auto engine = std::make_shared<UiEngine>(outputEngineName, std::move(engineOptions));
            madeEngine = engine;
            return engine;
        };
        steps.makeController = [](UiEngine &engine) {
            auto *view = new QWidget;
            view->setMouseTracking(true);
            view->setAttribute(Qt::WA_TranslucentBackground);
            attachUiEngineView(engine, view);
            return view;
        };
        steps.makeWindow = [&options, &madeEngine, host](QWidget *view) {
            PrompterPanel::Services services;
            services.timers = options.timers;
            auto panel = std::make_shared<PrompterPanel>(services);
            panel->setContent(view);
            // The panel tells the engine whether it is seen; nothing once the engine is gone.
            panel->lifecycleVisibilityHandler = [engine = madeEngine, host](bool visible) {
                if (const std::shared_ptr<UiEngine> held = engine.lock())
                    sendLifecycle(host, *held,
                                  visible ? UiEngineLifecycleState::resumed : UiEngineLifecycleState::hidden);
            };
            return panel;
        };
        steps.runEngine = [&arguments](UiEngine &engine, const QString &entrypoint) {
            return engine.run(entrypoint, arguments);
        };
        steps.attachMessenger = [bridge](UiEngine &engine) {
            if (const std::shared_ptr<PrompterWindowBridge> held = bridge.lock())
                held->attachOutputMessenger(engine.endpointName());
        };
        // This step and the next two are copied into the resource and run after this call has
        // returned, so they must not capture its locals by reference.
        steps.activateOutput = [host](UiEngine &engine) {
            sendLifecycle(host, engine, UiEngineLifecycleState::resumed);
        };
        steps.detachController = [](PrompterPanel &panel, QWidget *view, UiEngine &engine) {
            // The panel and the engine both let go of the view before it is deleted, so neither is
            // left pointing at it. Each is cleared just if it still holds this very view.
            if (panel.content() == view)
                panel.setContent(nullptr);
            if (uiEngineView(engine) == view)
                attachUiEngineView(engine, nullptr);
            delete view;
        };
        steps.shutDownEngine = [](UiEngine &engine) { engine.shutdown(); };

        try {
            return make(prompterOutputEntrypointName, steps);
        } catch (const PrompterEngineStartError &error) {
            qCWarning(hostLog) << error.what();
            return nullptr;
        }
    };
}
