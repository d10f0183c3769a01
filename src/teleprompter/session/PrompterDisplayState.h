#pragma once
// What a prompter output shows at this moment, and the screen-level providers it is made of.
// PrompterDisplayState has no equality on purpose: every recomputation is a new value for the
// listeners (the output coordinator coalesces them per frame).
#include "alignment/VisualFocusState.h"
#include "core/Providers.h"
#include "language/ScriptContent.h"
#include "settings/TextMirrorMode.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"

#include <optional>

struct PrompterDisplayState {
    std::optional<ScriptContent> content;
    QString text;
    VisualFocusState focus;
    bool isListening = false;
    bool highlightsActivated = false;
    double fontSize = 0;
    double lineHeight = 0;
    double outputFontSize = 0;
    TextMirrorMode textMirrorMode = TextMirrorMode::off;
    QString speechLanguage;
    std::optional<LineSpacingInfo> lineSpacing;
    PrompterLayoutSpec layoutSpec;
};

// The settings' textMirrorMode alone: publishes only when that field changes.
extern const Provider<TextMirrorMode> effectiveMirrorModeProvider;
extern const Provider<PrompterDisplayState> prompterDisplayStateProvider;

// floatingPrompterFontSize, except that exactly 16.0 means the prompter's own fontSize.
double outputFontSizeFor(double floatingPrompterFontSize, double fontSize);
