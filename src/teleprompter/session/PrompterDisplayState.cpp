/*
 * Builds the value that a prompter output draws from. Settings, script, focus, recognition state
 * and language are watched, so a change published by one of them rebuilds the whole state. Sizes
 * and layout come from a single settings value, so they agree with each other within one state.
 */
#include "teleprompter/session/PrompterDisplayState.h"

#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"

// With fontSize 40, a floating size of 16.0 gives 40 and one of 18.0 gives 18. The comparison is
// exact, so 16.5 is used as it stands.
double outputFontSizeFor(double floatingPrompterFontSize, double fontSize)
{
    return floatingPrompterFontSize == 16.0 ? fontSize : floatingPrompterFontSize;
}

const Provider<TextMirrorMode>
    effectiveMirrorModeProvider([](ProviderRef &ref) { return ref.watch(settingsProvider).textMirrorMode; },
                                "effectiveMirrorModeProvider");

const Provider<PrompterDisplayState> prompterDisplayStateProvider(
    [](ProviderRef &ref) {
        const AppSettings settings = ref.watch(settingsProvider);
        PrompterDisplayState state;
        state.content = ref.watch(preparedScriptProvider);
        // Without a script the text is empty, while content stays nullopt and still tells this
        // case from a script whose text is empty.
        state.text = state.content ? state.content->rawText : QString();
        state.focus = ref.watch(visualFocusProvider);
        state.isListening = ref.watch(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
        state.highlightsActivated = ref.watch(highlightsActivatedProvider);
        state.speechLanguage = ref.watch(effectiveSpeechLanguageProvider);
        state.textMirrorMode = ref.watch(effectiveMirrorModeProvider);
        state.lineSpacing = ref.watch(preparedAlignmentScriptProvider);
        state.fontSize = settings.fontSize;
        state.lineHeight = settings.lineHeight;
        state.outputFontSize = outputFontSizeFor(settings.floatingPrompterFontSize, settings.fontSize);
        state.layoutSpec = layoutSpecFromSettings(settings);
        return state;
    },
    "prompterDisplayStateProvider");
