#pragma once
// The entry point of the English script readings: every way a speaker is
// likely to say one script word, in a fixed order of precedence (dotted host
// and file names, "@" handles and "/" paths, camel case, letters glued to
// digits, the numeric and abbreviation rule chain, heteronyms, the plain
// reading). Pure functions; they never throw.
#include "language/english/EnglishReadings.h"

SpokenVariants englishSpokenVariants(const EnglishPronouncer &pronouncer, const QString &word);
// None when no rule applies to the trimmed word.
std::optional<SpokenVariants> englishRuleVariants(const EnglishPronouncer &pronouncer, const QString &word);
SpokenVariants dedupeSpokenVariants(const SpokenVariants &variants);
// ^[A-Za-z][A-Za-z0-9]*$: a label of a dotted host or file name.
bool isEnglishLabel(QStringView text);
// The identity of a reading for duplicate removal: values and source texts, not kinds.
QString spokenReadingKey(const Reading &reading);

SpokenVariants dottedHostVariants(const EnglishPronouncer &pronouncer, const QString &word);
SpokenVariants handlePrefixVariants(const EnglishPronouncer &pronouncer, const QString &word);
SpokenVariants camelCaseVariants(const EnglishPronouncer &pronouncer, const QString &word);
SpokenVariants letterDigitVariants(const EnglishPronouncer &pronouncer, const QString &word);
QStringList splitCamelCase(const QString &word);

std::optional<SpokenVariants> abbreviationVariants(const EnglishPronouncer &pronouncer, const QString &word);
std::optional<SpokenVariants> spelledLetterVariants(const EnglishPronouncer &pronouncer, const QString &word);

// Lower-case lookups into the shared tables.
bool isPeriodOnlyAbbreviation(const QString &lower);
bool isHostSuffix(const QString &lower);
