#pragma once
// What the teleprompter screen's chrome shows, read from the engine's state at one moment: the
// chrome's inputs are made from it alone, so they depend on nothing else.
#include "core/Providers.h"
#include "settings/TextMirrorMode.h"
#include "speech/decoder/SpeechEnums.h"
#include "speech/session/SpeechSetupProblem.h"

#include <QString>
#include <optional>

struct PrompterScreenState {
    std::optional<QString> scriptTitle; // none without a selected script
    SpeechRecognitionState recognition = SpeechRecognitionState::idle;
    std::optional<QString> speechError;
    std::optional<SpeechSetupProblem> setupProblem;
    QString speechLanguageSetting = QStringLiteral("system");
    QString effectiveSpeechLanguage;
    TextMirrorMode mirrorMode = TextMirrorMode::off;
    double fontSize = 32;
    bool alwaysOnTop = false;
    bool hasReadingProgress = false;
    bool topStripActive = false;
    bool controlsVisible = true;
};

PrompterScreenState readPrompterScreenState(ProviderContainer &container);
