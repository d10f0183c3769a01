#pragma once
// Map forms of the compiled script's parts, as they cross to the alignment worker:
// units with their readings, structural spans, and line and speaker-turn ranges.
// Decoders throw WireTypeError for a value of the wrong type and WireStateError for
// a kind name that matches no value; other keys are ignored. Decoded units are not
// validated here (the alignment DP checks them).
#include "language/CompiledScript.h"

#include <QVariantMap>

QVariantMap encodeScriptUnit(const ScriptUnit &unit);
ScriptUnit decodeScriptUnit(const QVariantMap &map);

QVariantMap encodeStructuralSpan(const StructuralSpan &span);
StructuralSpan decodeStructuralSpan(const QVariantMap &map);

QVariantMap encodeUnitRange(const ScriptLineRange &range);
QVariantMap encodeUnitRange(const SpeakerTurnRange &range);
ScriptLineRange decodeLineRange(const QVariantMap &map);
SpeakerTurnRange decodeSpeakerTurnRange(const QVariantMap &map);

// Element-by-element list forms, for the worker's start-up list.
QVariantList encodeScriptUnits(const QList<ScriptUnit> &units);
QVariantList encodeStructuralSpans(const QList<StructuralSpan> &spans);
QVariantList encodeLineRanges(const QList<ScriptLineRange> &ranges);
QVariantList encodeSpeakerTurnRanges(const QList<SpeakerTurnRange> &ranges);
QList<ScriptUnit> decodeScriptUnits(const QVariantList &list);
QList<StructuralSpan> decodeStructuralSpans(const QVariantList &list);
QList<ScriptLineRange> decodeLineRanges(const QVariantList &list);
QList<SpeakerTurnRange> decodeSpeakerTurnRanges(const QVariantList &list);

// The units and spans as the app hands them to its own worker thread: the lists themselves,
// shared and never changed, instead of a map per element (a long script has tens of thousands
// of units, and copying them into maps and back cost more than compiling them). The readers
// take either form.
QVariant sharedScriptUnits(const QList<ScriptUnit> &units);
QVariant sharedStructuralSpans(const QList<StructuralSpan> &spans);
QList<ScriptUnit> scriptUnitsFromWire(const QVariant &value);
QList<StructuralSpan> structuralSpansFromWire(const QVariant &value);

bool operator==(const ReadingToken &a, const ReadingToken &b);
bool operator==(const ScriptUnit &a, const ScriptUnit &b);
