#pragma once
// Compiles a preprocessed script for one language pack: sets aside what is not
// read aloud, merges and compiles the readable words into units, checks units
// and spans against the text, and attaches a reading index cached per key.
#include "language/AlignmentLanguagePack.h"
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QString>
#include <memory>

// Throws LanguageArgumentError on the first contract violation.
CompiledScript compileScriptForAlignment(const ScriptContent &content, const AlignmentLanguagePack &pack);

QString compileKey(const QString &rawText, const AlignmentLanguagePack &pack);
std::shared_ptr<const ReadingIndex> cachedReadingIndex(const QList<ScriptUnit> &units, const QString &key);
// The number of keys the reading-index cache holds.
qsizetype readingIndexCacheSize();

void validateCompiledUnits(const QString &text, const QList<ScriptUnit> &units);
void validateStructuralSpans(const QString &text, const QList<ScriptUnit> &units, const QList<StructuralSpan> &spans);
