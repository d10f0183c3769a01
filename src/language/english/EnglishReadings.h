#pragma once
// How an English script word may be spoken: the reading builders every English
// rule uses, the number helpers, and the rules for ordinals with a suffix,
// clock times, fractions, "per cent", degrees, number words and roman numerals.
// Each rule is a pure function of one script word and never throws; the order
// of the variants it returns matters, because a unit keeps only the first ten.
#include "language/CompiledScript.h"
#include "language/english/EnglishWords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct SpokenVariant {
    std::optional<QString> ruleId; // none for a plain reading
    Reading reading;
};

using SpokenVariants = QList<SpokenVariant>;

// Reading builders.
Reading englishPlainReading(const EnglishPronouncer &pronouncer, const QString &word);
Reading englishWordsReading(const EnglishPronouncer &pronouncer, const QStringList &words, bool spelled = false,
                            bool generated = false);
Reading numberKeyTokens(const QString &text, const QString &sourceText);
Reading looseDigitTokens(const QString &text, const QString &sourceText);

// Number helpers.
std::optional<QStringList> spellEnglishOrdinal(std::int64_t n);
std::optional<QStringList> fractionDenominatorWords(std::int64_t denominator, bool plural, bool ordinalQuarter = false);
std::optional<int> romanNumeralValue(const QString &word);
// Digits after a decimal point for h hundredths: 5 -> "05", 25 -> "25", 50 -> "5".
QString twoDigitFractionText(std::int64_t hundredths);
QString englishDigitName(QChar digit);
// The value of a ones or tens word or "oh"; none for anything else.
std::optional<int> englishNumberWordValue(const QString &word);

// The rules. Each gives none when its trigger does not hold, so the chain goes on.
bool isOrdinalSuffixWord(const QString &word);
// Ordinal suffix: none when the number cannot be read, which ends the chain.
std::optional<SpokenVariants> ordinalSuffixVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> clockTimeVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> fractionRuleVariants(const EnglishPronouncer &pronouncer, const QString &word);
SpokenVariants fractionVariants(const EnglishPronouncer &pronouncer, const QString &word, std::int64_t denominator,
                                std::int64_t numerator, std::optional<std::int64_t> whole);
std::optional<SpokenVariants> perCentVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> degreeVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> numberWordsVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> romanNumeralVariants(const EnglishPronouncer &pronouncer, const QString &word);

// Shared by the rule files.
// A variant of the rule `tag` (none: a plain reading).
SpokenVariant spokenVariant(const char *tag, Reading reading);
// The end of \d+(?:,\d{3})*(?:\.\d+)? matched at start, or -1.
qsizetype matchEnglishDecimalAt(QStringView text, qsizetype start);
// The whole text is such a number (12, 1,000 or 3.25).
bool isEnglishDecimal(QStringView text);
// The end of \d+(?:,\d{3})*(?:\.\d+|:\d{2})?[%％]? matched at start, or -1.
qsizetype matchEnglishNumberAt(QStringView text, qsizetype start);
// A whole number text holding one of . , : % ％ (1,000 or 12.5% or 9:30).
bool isSeparatedEnglishNumber(QStringView text);
