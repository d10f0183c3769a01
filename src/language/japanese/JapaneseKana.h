#pragma once
// Kana and kanji character classes, the digit tables and the kana near-miss
// pricing of the Japanese pack. Recognised text and script readings meet on
// hiragana: katakana folds to hiragana per character, kanji stay as written.
#include "language/AlignmentCostConfig.h"

#include <QString>
#include <QStringView>
#include <optional>

// Kanji that may key a token: Han of the Basic Multilingual Plane (core/CharacterClasses.h).
bool isJapaneseKanjiKeyCharacter(char32_t codePoint);
// Kanji the support check asks a reading for: the key class plus plane 2's ideographs.
bool isJapaneseSupportKanji(char32_t codePoint);
// The pack's own letter classes, narrower than the kana blocks: the hiragana letters and
// iteration marks (U+3041-3096, U+309D-309F; no combining or spacing voicing marks) ...
bool isHiraganaCharacter(char32_t codePoint);
// ... and the katakana letters with the prolonged sound mark and the iteration marks
// (U+30A1-30FA, U+30FC-30FF; no middle dot).
bool isKatakanaCharacter(char32_t codePoint);

// ァ..ヶ become ぁ..ゖ; everything else (ー, ヷ..ヺ, ヽ, ヾ, ヿ) is kept.
QString katakanaToHiragana(const QString &text);

// The key of one code point: ー, a kanji or hiragana as itself, katakana as
// hiragana, a Latin word character lower-cased; empty for anything else.
QString japaneseCharacterKey(const QString &codePoint);

// 〇 零 一 .. 九 -> "0".."9"; none for any other text.
std::optional<QChar> japaneseNumeralDigit(const QString &text);
// "0".."9" -> ぜろ いち に さん よん ご ろく なな はち きゅう.
QString japaneseDigitReading(QChar digit);

// The unvoiced base of a voiced or half-voiced kana (が -> か, ぱ -> は); others unchanged.
QChar dakutenBaseKana(QChar kana);
// ぢ -> じ, づ -> ず, ゐ -> い, ゑ -> え.
QChar foldKanaHomophone(QChar kana);
QString foldKanaHomophones(const QString &text);

// Levenshtein distance over UTF-16 units, every edit costing 1.
int kanaEditDistance(QStringView a, QStringView b);

// The price of hearing `heard` where the reading says `reading` (both trimmed
// here), or none when the two are not near misses of each other.
std::optional<double> japaneseKanaConfusionCost(QStringView reading, QStringView heard,
                                                const AlignmentCostConfig &config);
