/*
 * Turns one reading of the screen's state, together with its commands, into the struct of plain
 * values the chrome displays. Texts, flags and actions are copied across first, then the output
 * controls are added if the coordinator offers them. Nothing is kept between calls: each call
 * builds a fresh struct, whose closures own copies of the commands they need and hold the
 * coordinator only weakly.
 */
#include "teleprompter/ScreenChromeInputs.h"

#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/session/PromptingSessionServices.h"

#include <QCoreApplication>

QString prompterTitleText(const PrompterScreenState &state)
{
    return state.scriptTitle.value_or(QStringLiteral("Oratelle"));
}

QString prompterStatusText(const PrompterScreenState &state)
{
    // Tested first, so an error text still in the state does not cover a running recognition.
    if (state.recognition == SpeechRecognitionState::listening)
        return QCoreApplication::translate("TeleprompterScreen", "Listening");
    // An error without a text falls through to the language label, so the dereference below always
    // has a value.
    if (state.recognition == SpeechRecognitionState::error && state.speechError) {
        // What the user has to fix, in their language; the error text names the engine's parts.
        if (state.setupProblem)
            return state.setupProblem->kind == SpeechSetupProblemKind::speechModelMissing
                       ? QCoreApplication::translate("TeleprompterScreen", "Speech model missing")
                       : QCoreApplication::translate("TeleprompterScreen", "No microphone");
        return *state.speechError;
    }
    return speechStatusLabel(state.speechLanguageSetting, state.effectiveSpeechLanguage);
}

DesktopPrompterChromeInputs prompterChromeInputs(const PrompterScreenState &state,
                                                 const std::shared_ptr<PrompterOutputCoordinator> &output,
                                                 const PrompterScreenCommands &commands)
{
    const bool listening = state.recognition == SpeechRecognitionState::listening;
    DesktopPrompterChromeInputs inputs;
    inputs.title = prompterTitleText(state);
    inputs.statusText = prompterStatusText(state);
    inputs.isListening = listening;
    inputs.textMirrorMode = state.mirrorMode;
    inputs.fontSize = state.fontSize;
    inputs.canRewind = state.hasReadingProgress;
    inputs.canStop = listening;
    inputs.isAlwaysOnTop = state.alwaysOnTop;
    inputs.isTopStripActive = state.topStripActive;
    inputs.onBack = commands.exit;
    inputs.onToggleMirror = commands.toggleMirror;
    inputs.onEditScript = commands.openQuickEdit;
    inputs.onOpenSettings = commands.openSettings;
    inputs.onToggleAlwaysOnTop = commands.toggleAlwaysOnTop;
    inputs.onToggleTopStrip = commands.toggleTopStrip;
    inputs.onStartPause = commands.toggleVoiceFollow;
    inputs.onStop = commands.stop;
    // Copied out so the two closures own the function; the commands parameter may be gone by the
    // time a font button is clicked.
    const auto stepFont = commands.stepFont;
    inputs.onDecreaseFont = [stepFont] {
        if (stepFont)
            stepFont(-1);
    };
    inputs.onIncreaseFont = [stepFont] {
        if (stepFont)
            stepFont(1);
    };
    // Otherwise onRewind stays empty, which agrees with canRewind being false.
    if (inputs.canRewind)
        inputs.onRewind = commands.rewind;
    if (output && output->offersOutputControls()) {
        // Shadows the screen's state inside this block only; controlsVisible further down is read
        // from the screen's state again.
        const PrompterOutputControlState state = output->outputControlState();
        inputs.isOutputOpen = state.isOpen;
        inputs.isOutputInterrupted = state.isInterrupted;
        // The chrome stores these inputs, so a strong pointer in the closures would keep the
        // coordinator alive as long as they are.
        std::weak_ptr<PrompterOutputCoordinator> weak = output;
        const auto page = commands.page;
        // Coordinator and page are looked up at click time, and either one missing makes the click
        // do nothing.
        auto picker = [page, weak] {
            if (auto out = weak.lock())
                if (QWidget *over = page ? page() : nullptr)
                    out->openOutputPicker(over);
        };
        inputs.onShowOutputPicker = picker;
        inputs.onSwitchOutput = picker;
        inputs.onCloseOutput = [page, weak] {
            if (auto out = weak.lock())
                if (QWidget *over = page ? page() : nullptr)
                    out->closeOutputFromPrompter(over);
        };
        // The status bar shows its More button only when this action is set, so a window that is
        // not floating gets no such menu.
        if (state.isFloating)
            inputs.onResetFloatingPosition = [page, weak] {
                if (auto out = weak.lock(); out && page && page())
                    out->resetFloatingFromPrompter();
            };
    }
    inputs.controlsVisible = state.controlsVisible;
    inputs.onVisibilityChanged = commands.setControlsVisible;
    inputs.autoHideDelayMs = 3000;
    return inputs;
}
