#pragma once
// English unit compilation: the shared compilation wrapped in two passes. The
// first re-joins what word segmentation cut apart but the English rules need
// whole ("@" and "/" prefixes, dotted host and file names, a currency sign one
// blank before its amount, the period of a few abbreviations); the last gives
// a day number after a month name its ordinal readings.
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"
#include "language/english/EnglishWords.h"

#include <optional>

class EnglishLanguagePack;

struct DottedHostMatch {
    int endChar = 0;   // exclusive
    int wordCount = 0; // covered words, the first included
};

// Throws what the shared compilation throws.
QList<ScriptUnit> englishCompileUnits(const EnglishLanguagePack &pack, const ScriptContent &content);
// The words the shared compilation gets: the prefix and join passes.
QList<ScriptWord> englishJoinedWords(const QString &rawText, const QList<ScriptWord> &words);

std::optional<int> handlePrefixStart(const QString &rawText, const ScriptWord &word);
bool isPrefixBoundary(const QString &rawText, int index);
std::optional<DottedHostMatch> findDottedHost(const QString &rawText, const QList<ScriptWord> &words, int j);
QString stripHandlePrefix(const QString &text);
QList<ScriptUnit> addDateOrdinalReadings(const EnglishPronouncer &pronouncer, const QList<ScriptUnit> &units,
                                         const QList<ScriptWord> &words);
