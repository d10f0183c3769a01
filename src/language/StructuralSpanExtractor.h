#pragma once
// Finds the text a speaker does not read aloud (speaker labels, bracketed stage
// directions) and, once units exist, classes every gap between them and derives
// line and speaker-turn ranges.
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QList>
#include <QString>

class StructuralSpanExtractor
{
public:
    // The type name that enters compile keys.
    static QString typeName() { return QStringLiteral("StructuralSpanExtractor"); }

    static StructuralSplit extractStructuralSpans(const QString &text, const QList<ScriptWord> &words);
    static StructuralProjection projectStructuralSpans(const QList<StructuralSpan> &extracted, const QString &text,
                                                       const QList<ScriptUnit> &units);
    static bool isSpeakerLabel(const QString &label, const QString &restOfLine);
    static bool isStageDirection(const QString &note);
};
