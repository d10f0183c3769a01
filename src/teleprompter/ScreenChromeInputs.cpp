#include "teleprompter/ScreenChromeInputs.h"

#include "core/DesktopWindowCommands.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/PrompterDisplayState.h"
#include "teleprompter/session/PromptingSessionServices.h"

#include <QCoreApplication>

QString prompterTitleText(ProviderContainer &container)
{
    const std::optional<OraScript> script = container.read(selectedScriptProvider);
    return script ? script->title : QStringLiteral("Oratelle");
}

QString prompterStatusText(ProviderContainer &container)
{
    const SpeechRecognitionState state = container.read(speechRecognitionStateProvider);
    if (state == SpeechRecognitionState::listening)
        return QCoreApplication::translate("TeleprompterScreen", "Listening");
    const std::optional<QString> error = container.read(speechErrorMessageProvider);
    if (state == SpeechRecognitionState::error && error) {
        // What the user has to fix, in their language; the error text names the engine's parts.
        if (const auto problem = container.read(speechSetupProblemProvider))
            return problem->kind == SpeechSetupProblemKind::speechModelMissing
                       ? QCoreApplication::translate("TeleprompterScreen", "Speech model missing")
                       : QCoreApplication::translate("TeleprompterScreen", "No microphone");
        return *error;
    }
    return speechStatusLabel(container.read(settingsProvider).speechLanguage,
                             container.read(effectiveSpeechLanguageProvider));
}

DesktopPrompterChromeInputs prompterChromeInputs(ProviderContainer &container,
                                                 const std::shared_ptr<PrompterOutputCoordinator> &output,
                                                 const PrompterScreenCommands &commands)
{
    const AppSettings settings = container.read(settingsProvider);
    const bool listening = container.read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
    DesktopPrompterChromeInputs inputs;
    inputs.title = prompterTitleText(container);
    inputs.statusText = prompterStatusText(container);
    inputs.isListening = listening;
    inputs.textMirrorMode = container.read(effectiveMirrorModeProvider);
    inputs.fontSize = settings.fontSize;
    inputs.canRewind = hasReadingProgress(container);
    inputs.canStop = listening;
    inputs.isAlwaysOnTop = settings.mainWindowAlwaysOnTop;
    inputs.isTopStripActive = container.read(mainWindowTopStripActiveProvider);
    inputs.onBack = commands.exit;
    inputs.onToggleMirror = commands.toggleMirror;
    inputs.onEditScript = commands.openQuickEdit;
    inputs.onOpenSettings = commands.openSettings;
    inputs.onToggleAlwaysOnTop = commands.toggleAlwaysOnTop;
    inputs.onToggleTopStrip = commands.toggleTopStrip;
    inputs.onStartPause = commands.toggleVoiceFollow;
    inputs.onStop = commands.stop;
    const auto stepFont = commands.stepFont;
    inputs.onDecreaseFont = [stepFont] {
        if (stepFont)
            stepFont(-1);
    };
    inputs.onIncreaseFont = [stepFont] {
        if (stepFont)
            stepFont(1);
    };
    if (inputs.canRewind)
        inputs.onRewind = commands.rewind;
    if (output && output->offersOutputControls()) {
        const PrompterOutputControlState state = output->outputControlState();
        inputs.isOutputOpen = state.isOpen;
        inputs.isOutputInterrupted = state.isInterrupted;
        std::weak_ptr<PrompterOutputCoordinator> weak = output;
        const auto page = commands.page;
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
        if (state.isFloating)
            inputs.onResetFloatingPosition = [page, weak] {
                if (auto out = weak.lock(); out && page && page())
                    out->resetFloatingFromPrompter();
            };
    }
    inputs.controlsVisible = container.read(prompterControlsVisibleProvider);
    inputs.onVisibilityChanged = commands.setControlsVisible;
    inputs.autoHideDelayMs = 3000;
    return inputs;
}
