#pragma once
// Chooses the language pack a script is compiled and aligned with. Under the
// "system" setting the script being loaded decides first (its detected
// language), then the effective speech language; otherwise the setting does.
// "en…" gives the English pack, "ja…" the Japanese pack, anything else the
// constant Chinese pack. The caller waits for both lexicon loads first; the
// choice loads nothing itself.
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"

#include <memory>

// The Japanese pack's built-in kanji words (日本語 -> にほんご, ...), which keep
// the common ones readable when the lexicon could not be loaded.
const JapaneseKanjiReadings &builtInJapaneseKanjiReadings();

// The choice from its inputs: the display text of the script, the speech-language
// setting as stored, the effective speech language and the two dictionaries.
// Writes one debug line (tag "Teleprompter"). Every call builds a new English or
// Japanese pack; the Chinese pack is the one constant pack.
std::shared_ptr<const AlignmentLanguagePack> languagePackForScript(const QString &displayText,
                                                                   const QString &speechLanguageSetting,
                                                                   const QString &effectiveSpeechLanguage,
                                                                   const CmuDictProvider &cmuDictionary,
                                                                   const JapaneseDictProvider &japaneseDictionary);

// The choice with the app's providers, read through a ProviderContainer or a ProviderRef.
template<class Reader>
std::shared_ptr<const AlignmentLanguagePack> languagePackForScript(Reader &providers, const QString &displayText)
{
    const AppSettings settings = providers.read(settingsProvider);
    const QString effective = providers.read(effectiveSpeechLanguageProvider);
    const std::shared_ptr<CmuDictProvider> cmu = providers.read(cmuDictionaryProvider);
    const std::shared_ptr<JapaneseDictProvider> japanese = providers.read(japaneseDictionaryProvider);
    return languagePackForScript(displayText, settings.speechLanguage, effective, *cmu, *japanese);
}
