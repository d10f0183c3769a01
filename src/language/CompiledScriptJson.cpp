/*
 * Turns a compiled script into nested JSON. compiledScriptToJson walks units, their alternative
 * readings and the tokens inside them, then adds line and turn ranges, and calls
 * structuralSpansToJson for the spans; alignmentTokensToJson does the same job for a plain token
 * list. Input order is kept in the arrays and nothing is validated. The reading index that
 * compileScriptForAlignment derives from the units is not written.
 */
#include "language/CompiledScriptJson.h"

QJsonArray structuralSpansToJson(const QList<StructuralSpan> &spans)
{
    QJsonArray array;
    for (const StructuralSpan &span : spans)
        array.append(
            QJsonObject{{"start", span.start}, {"end", span.end}, {"kind", structuralSpanKindName(span.kind)}});
    return array;
}

QJsonArray alignmentTokensToJson(const QList<AlignmentToken> &tokens)
{
    QJsonArray array;
    for (const AlignmentToken &token : tokens) {
        QJsonObject object{{"key", token.key}, {"kind", alignmentTokenKindName(token.kind)}};
        // An absent surface leaves the key out, so a reader can tell it from an empty string.
        if (token.surface)
            object.insert("surface", *token.surface);
        array.append(object);
    }
    return array;
}

QJsonObject compiledScriptToJson(const CompiledScript &script)
{
    QJsonArray units;
    for (const ScriptUnit &unit : script.units) {
        QJsonArray alternatives;
        for (const Reading &reading : unit.alternatives) {
            QJsonArray tokens;
            for (const ReadingToken &token : reading) {
                QJsonObject object{{"value", token.value}, {"kind", alignmentTokenKindName(token.kind)}};
                if (token.sourceText)
                    object.insert("sourceText", *token.sourceText);
                tokens.append(object);
            }
            // Appended only once it is full: the array stores its own value, so tokens added to
            // the local one later would not show up in it.
            alternatives.append(tokens);
        }
        units.append(QJsonObject{{"index", unit.index},
                                 {"source", unit.source},
                                 {"start", unit.start},
                                 {"end", unit.end},
                                 {"weight", unit.weight},
                                 {"alternatives", alternatives}});
    }
    QJsonArray lines;
    for (const ScriptLineRange &line : script.lineRanges)
        lines.append(QJsonObject{{"startUnit", line.startUnit},
                                 {"endUnit", line.endUnit},
                                 {"startChar", line.startChar},
                                 {"endChar", line.endChar}});
    QJsonArray turns;
    for (const SpeakerTurnRange &turn : script.speakerTurnRanges)
        turns.append(QJsonObject{{"startUnit", turn.startUnit},
                                 {"endUnit", turn.endUnit},
                                 {"startChar", turn.startChar},
                                 {"endChar", turn.endChar}});
    // The four keys are present even when their lists are empty. QJsonObject sorts its keys, so
    // the order written here does not affect the output.
    return QJsonObject{{"units", units},
                       {"structuralSpans", structuralSpansToJson(script.structuralSpans)},
                       {"lineRanges", lines},
                       {"speakerTurnRanges", turns}};
}
