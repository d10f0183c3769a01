#pragma once
// Compiles a preprocessed script for one language pack: sets aside what is not
// read aloud, merges and compiles the readable words into units, checks units
// and spans against the text, and attaches the reading index. The last few
// results of scripts that are not too long are kept, so reloading an unchanged
// script does no work again.
#include "language/AlignmentLanguagePack.h"
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QString>
#include <memory>

// Throws LanguageArgumentError on the first contract violation.
CompiledScript compileScriptForAlignment(const ScriptContent &content, const AlignmentLanguagePack &pack);

QString compileKey(const QString &rawText, const AlignmentLanguagePack &pack);
// The number of compiles kept (at most a few).
qsizetype compileCacheSize();

void validateCompiledUnits(const QString &text, const QList<ScriptUnit> &units);
void validateStructuralSpans(const QString &text, const QList<ScriptUnit> &units, const QList<StructuralSpan> &spans);
