#pragma once
// Chooses the language pack a script is compiled and aligned with, from the
// speech-language setting, the script's own language and the effective speech
// language.
#include "language/japanese/JapaneseLanguagePack.h"

// The Japanese pack's built-in kanji words (日本語 -> にほんご, ...), which keep
// the common ones readable when the lexicon could not be loaded.
const JapaneseKanjiReadings &builtInJapaneseKanjiReadings();
