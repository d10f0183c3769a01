#pragma once
// Makes the output window's resource: a new output engine running the output entry, its view
// and the panel that shows it. `make` takes each step as a function so that they can be
// replaced one at a time; the resource factory fills them in with the real engine and panel.
#include "core/BinaryMessenger.h"
#include "core/Timers.h"
#include "host/PrompterOutputResource.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class PrompterWindowBridge;

// The output engine did not run its entry.
class PrompterEngineStartError : public std::runtime_error
{
public:
    PrompterEngineStartError() : std::runtime_error("The prompter output engine could not be started.") {}
};

namespace PrompterOutputResourceFactory {

inline const QString outputEngineName = QStringLiteral("OratellePrompterOutput");

template<class Engine, class Controller, class Window>
struct Steps {
    std::function<std::shared_ptr<Engine>()> makeEngine;
    std::function<bool(Engine &, const QString &entrypoint)> runEngine;
    std::function<Controller *(Engine &)> makeController;
    std::function<std::shared_ptr<Window>(Controller *)> makeWindow;
    std::function<void(Engine &)> attachMessenger;
    std::function<void(Engine &)> activateOutput;
    std::function<void(Window &, Controller *, Engine &)> detachController;
    std::function<void(Engine &)> shutDownEngine;
};

// A failed run shuts the engine down and throws PrompterEngineStartError; the window and the
// view are dropped without the detach step.
template<class Engine, class Controller, class Window>
std::shared_ptr<PrompterOutputResource> make(const QString &entrypoint, Steps<Engine, Controller, Window> steps)
{
    const std::shared_ptr<Engine> engine = steps.makeEngine();
    Controller *controller = steps.makeController(*engine);
    const std::shared_ptr<Window> window = steps.makeWindow(controller);
    if (!steps.runEngine(*engine, entrypoint)) {
        steps.shutDownEngine(*engine);
        throw PrompterEngineStartError();
    }
    steps.attachMessenger(*engine);
    return std::make_shared<PrompterOutputResource>(
        window, [engine, activate = steps.activateOutput] { activate(*engine); },
        [engine, window, controller, detach = steps.detachController, shutDown = steps.shutDownEngine] {
            detach(*window, controller, *engine);
            shutDown(*engine);
        });
}

struct Options {
    // The host's endpoint, which sends the engine its lifecycle states.
    BinaryMessenger *hostMessenger = nullptr;
    // The library's preferences, read for the engine's language at every start.
    QString preferencesPath;
    std::shared_ptr<TimerScheduler> timers;
    MessageHub *hub = nullptr;
    bool driveFrames = true;
};

// The window manager's factory: a new engine on each call, null when it did not start.
std::function<std::shared_ptr<PrompterOutputResource>()> resourceFactory(std::weak_ptr<PrompterWindowBridge> bridge,
                                                                         Options options);

} // namespace PrompterOutputResourceFactory
