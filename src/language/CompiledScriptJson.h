#pragma once
// A readable JSON form of a compiled script, for the developer tool and the
// golden tests (not the wire form the alignment worker receives).
#include "language/CompiledScript.h"

#include <QJsonArray>
#include <QJsonObject>

QJsonObject compiledScriptToJson(const CompiledScript &script);
QJsonArray alignmentTokensToJson(const QList<AlignmentToken> &tokens);
QJsonArray structuralSpansToJson(const QList<StructuralSpan> &spans);
