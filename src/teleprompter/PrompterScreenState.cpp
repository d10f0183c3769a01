/*
 * Collects the values the prompter's chrome needs from many providers into one plain struct. The
 * struct holds values rather than links to the providers, so a later change shows up only after
 * another call.
 */
#include "teleprompter/PrompterScreenState.h"

#include "core/DesktopWindowCommands.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/session/PrompterDisplayState.h"

PrompterScreenState readPrompterScreenState(ProviderContainer &container)
{
    PrompterScreenState state;
    // Without a selected script the title stays unset, which differs from a script whose title is
    // empty.
    if (const std::optional<OraScript> script = container.read(selectedScriptProvider))
        state.scriptTitle = script->title;
    state.recognition = container.read(speechRecognitionStateProvider);
    state.speechError = container.read(speechErrorMessageProvider);
    state.setupProblem = container.read(speechSetupProblemProvider);
    // The settings are read once, so the language, font size and always-on-top fields all come
    // from the same copy.
    const AppSettings settings = container.read(settingsProvider);
    state.speechLanguageSetting = settings.speechLanguage;
    state.fontSize = settings.fontSize;
    state.alwaysOnTop = settings.mainWindowAlwaysOnTop;
    // Kept beside the stored preference because that one may be "system", which names no language
    // by itself.
    state.effectiveSpeechLanguage = container.read(effectiveSpeechLanguageProvider);
    state.mirrorMode = container.read(effectiveMirrorModeProvider);
    // Uses the shared rule from the screen actions, so the chrome agrees with its other callers on
    // what counts as progress.
    state.hasReadingProgress = hasReadingProgress(container);
    state.topStripActive = container.read(mainWindowTopStripActiveProvider);
    state.controlsVisible = container.read(prompterControlsVisibleProvider);
    return state;
}
