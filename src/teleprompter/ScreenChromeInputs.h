#pragma once
// The chrome's inputs as the teleprompter screen computes them, without widgets: the texts and
// states from the engine's state read at one moment, and the actions from the screen's commands.
#include "teleprompter/PrompterScreenState.h"
#include "teleprompter/chrome/PrompterChromeInputs.h"

#include <QString>
#include <functional>
#include <memory>

class PrompterOutputCoordinator;
class QWidget;

// What the screen does for the chrome's controls. The screen makes each one safe to call once it
// has closed (then it does nothing).
struct PrompterScreenCommands {
    using Action = std::function<void()>;

    Action exit;
    Action toggleVoiceFollow;
    Action stop;
    Action rewind;
    Action openQuickEdit; // none: the Edit control is disabled
    Action openSettings;
    Action toggleMirror;
    Action toggleAlwaysOnTop;
    Action toggleTopStrip;
    std::function<void(int direction)> stepFont;
    std::function<void(bool visible)> setControlsVisible;
    // The page the output's dialogs open over; null once it is closing, and then the output's
    // controls do nothing.
    std::function<QWidget *()> page;
};

// The script's title, "Oratelle" without a script.
QString prompterTitleText(const PrompterScreenState &state);
// "Listening", the speech error (or what to fix: a missing speech model, no microphone), else
// the speech language as set and as detected.
QString prompterStatusText(const PrompterScreenState &state);
// The inputs for the state: rewind only with reading progress, the output controls only when
// output offers them.
DesktopPrompterChromeInputs prompterChromeInputs(const PrompterScreenState &state,
                                                 const std::shared_ptr<PrompterOutputCoordinator> &output,
                                                 const PrompterScreenCommands &commands);
