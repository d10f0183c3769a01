#pragma once
// What the teleprompter screen hands its chrome on every change: the texts and states the
// status and transport bars show, and the actions behind their controls. An absent action
// shows its control disabled (or, for the output controls, not at all).
#include "settings/TextMirrorMode.h"

#include <QString>
#include <functional>

struct DesktopPrompterChromeInputs {
    using Action = std::function<void()>;

    QString title;
    QString statusText;
    bool isListening = false;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    double fontSize = 32;
    bool canRewind = false;
    bool canStop = false;
    bool isOutputOpen = false;
    bool isOutputInterrupted = false;
    bool isAlwaysOnTop = false;
    bool isTopStripActive = false;

    Action onBack;
    Action onToggleMirror;
    Action onEditScript;
    Action onOpenSettings;
    Action onToggleAlwaysOnTop;
    Action onToggleTopStrip;
    Action onStartPause;
    Action onStop;
    Action onDecreaseFont;
    Action onIncreaseFont;
    Action onShowOutputPicker;
    Action onSwitchOutput;
    Action onCloseOutput;
    Action onResetFloatingPosition;
    Action onRewind;

    // The screen's wish; the chrome reports its effective visibility back.
    bool controlsVisible = true;
    std::function<void(bool visible)> onVisibilityChanged;
    int autoHideDelayMs = 3000;
};

// The font stepper's limits: decrease above 16, increase below 72; a size that is not a number
// enables neither.
bool canDecreasePrompterFont(double fontSize);
bool canIncreasePrompterFont(double fontSize);
