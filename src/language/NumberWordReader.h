#pragma once
// Reads and spells numbers in words: English cardinals, year readings and digit
// sequences, and Chinese numerals. Reading is strict: a phrase is a number only
// when spelling that number back gives the same words. Never throws.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace NumberWordReader {

bool isEnglishNumberWord(const QString &word);
QStringList spellEnglishBelowThousand(int n);
std::optional<QStringList> spellEnglishNumber(std::int64_t n);
std::optional<std::int64_t> parseEnglishCardinal(const QStringList &words);
std::optional<QStringList> spellEnglishYear(std::int64_t year);
// The number as decimal digits (leading zeros kept for digit sequences), or none.
std::optional<QString> readEnglishNumberWords(const QStringList &words);

std::optional<QString> parseChineseNumeral(const QString &text);
QString spellChineseBelowTenThousand(int n, bool useLiang);
std::optional<QString> spellChineseNumber(std::int64_t n, bool useLiang = false);

// The value of a Chinese digit character (零〇一幺二两三...九), or -1.
int chineseDigitValue(QChar c);

} // namespace NumberWordReader
