#pragma once
// Spoken variants of amounts: a number with an optional currency sign in front
// and an optional per-cent sign, measure unit or short letter code behind
// ($5, 12.5%, 5kg, 5XL, 2,500,000, 1984, 007).
#include "language/english/EnglishReadings.h"

#include <QChar>
#include <optional>

// None when the word is no amount, so the rule chain goes on. A sign parted
// from its number by blanks ("$ 5") counts as written together.
std::optional<SpokenVariants> amountRuleVariants(const EnglishPronouncer &pronouncer, const QString &word);

SpokenVariants amountVariants(const EnglishPronouncer &pronouncer, const QString &word, std::optional<QChar> currency,
                              const QString &numberText, const std::optional<QString> &suffix);
void largeScaledVariants(const EnglishPronouncer &pronouncer, SpokenVariants &variants, bool isCurrency,
                         std::int64_t value, const QStringList &cardinalWords, const Reading &suffixTokens,
                         const QString &word);
QStringList digitWords(const QString &digits);
std::optional<QStringList> insertHundredAnd(const QStringList &cardinalWords);
