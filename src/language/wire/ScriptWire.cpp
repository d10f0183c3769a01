/*
 * Converts script units, structural spans and unit ranges to variant maps and lists, and back. The
 * list functions run one element codec over a whole list through encodeAll or decodeAll; a unit
 * nests two levels deeper, into alternative readings and their tokens. Units and spans also have a
 * shared form, where the typed list itself sits in a QVariant and no maps are built, and
 * scriptUnitsFromWire and structuralSpansFromWire accept either form. An unknown kind name throws
 * WireStateError, which abandons the whole list being decoded.
 */
#include "language/wire/ScriptWire.h"

#include "language/wire/WireValues.h"

namespace {

QVariantMap encodeToken(const ReadingToken &token)
{
    QVariantMap map;
    map.insert(QStringLiteral("value"), token.value);
    map.insert(QStringLiteral("kind"), alignmentTokenKindName(token.kind));
    // The key is left out when there is no source text. A present but empty text is still written,
    // so the two cases stay distinct on the wire.
    if (token.sourceText)
        map.insert(QStringLiteral("sourceText"), *token.sourceText);
    return map;
}

ReadingToken decodeToken(const QVariantMap &map)
{
    ReadingToken token;
    token.value = wireText(map, QStringLiteral("value"));
    // The kind crosses as its name and not as a number, so reordering the enum does not change the
    // wire form, but renaming a kind does.
    const QString kindName = wireText(map, QStringLiteral("kind"));
    const auto kind = alignmentTokenKindFromName(kindName);
    if (!kind)
        throw WireStateError(QStringLiteral("No element: AlignmentTokenKind named \"%1\".").arg(kindName));
    token.kind = *kind;
    token.sourceText = wireOptionalText(map, QStringLiteral("sourceText"));
    return token;
}

// Serves both range types, which need only share these four member names.
template<typename Range>
QVariantMap encodeRange(const Range &range)
{
    QVariantMap map;
    map.insert(QStringLiteral("startUnit"), range.startUnit);
    map.insert(QStringLiteral("endUnit"), range.endUnit);
    map.insert(QStringLiteral("startChar"), range.startChar);
    map.insert(QStringLiteral("endChar"), range.endChar);
    return map;
}

template<typename Range>
Range decodeRange(const QVariantMap &map)
{
    Range range;
    range.startUnit = wireInt(map, QStringLiteral("startUnit"));
    range.endUnit = wireInt(map, QStringLiteral("endUnit"));
    range.startChar = wireInt(map, QStringLiteral("startChar"));
    range.endChar = wireInt(map, QStringLiteral("endChar"));
    return range;
}

template<typename T, typename Encode>
QVariantList encodeAll(const QList<T> &items, Encode encode)
{
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list.append(encode(item));
    return list;
}

// T appears only in the return type, so callers must name it. The label in `what` is the same for
// every element, so it does not tell which element was wrong.
template<typename T, typename Decode>
QList<T> decodeAll(const QVariantList &list, const QString &what, Decode decode)
{
    QList<T> items;
    items.reserve(list.size());
    for (const QVariant &element : list)
        items.append(decode(wireAsMap(element, what)));
    return items;
}

} // namespace

QVariantMap encodeScriptUnit(const ScriptUnit &unit)
{
    QVariantMap map;
    map.insert(QStringLiteral("index"), unit.index);
    map.insert(QStringLiteral("source"), unit.source);
    map.insert(QStringLiteral("start"), unit.start);
    map.insert(QStringLiteral("end"), unit.end);
    map.insert(QStringLiteral("weight"), unit.weight);
    QVariantList alternatives;
    alternatives.reserve(unit.alternatives.size());
    for (const Reading &reading : unit.alternatives) {
        QVariantList tokens;
        tokens.reserve(reading.size());
        for (const ReadingToken &token : reading)
            tokens.append(encodeToken(token));
        // The explicit QVariant keeps a reading together as one element. Appending the bare list
        // would choose the overload that joins lists, and readings of two and three tokens would
        // become five loose elements instead of two.
        alternatives.append(QVariant(tokens));
    }
    map.insert(QStringLiteral("alternatives"), alternatives);
    return map;
}

ScriptUnit decodeScriptUnit(const QVariantMap &map)
{
    ScriptUnit unit;
    unit.index = wireInt(map, QStringLiteral("index"));
    unit.start = wireInt(map, QStringLiteral("start"));
    unit.end = wireInt(map, QStringLiteral("end"));
    unit.source = wireText(map, QStringLiteral("source"));
    unit.weight = wireDouble(map, QStringLiteral("weight"));
    const QVariantList alternatives = wireList(map, QStringLiteral("alternatives"));
    unit.alternatives.reserve(alternatives.size());
    // Order is kept at both levels, and a reading without tokens stays in place as an empty one.
    // The brackets in the labels show the depth: one pair for a reading, two for a token.
    for (const QVariant &readingValue : alternatives) {
        const QVariantList tokens = wireAsList(readingValue, QStringLiteral("alternatives[]"));
        Reading reading;
        reading.reserve(tokens.size());
        for (const QVariant &tokenValue : tokens)
            reading.append(decodeToken(wireAsMap(tokenValue, QStringLiteral("alternatives[][]"))));
        unit.alternatives.append(reading);
    }
    return unit;
}

QVariantMap encodeStructuralSpan(const StructuralSpan &span)
{
    QVariantMap map;
    map.insert(QStringLiteral("start"), span.start);
    map.insert(QStringLiteral("end"), span.end);
    map.insert(QStringLiteral("kind"), structuralSpanKindName(span.kind));
    return map;
}

StructuralSpan decodeStructuralSpan(const QVariantMap &map)
{
    StructuralSpan span;
    span.start = wireInt(map, QStringLiteral("start"));
    span.end = wireInt(map, QStringLiteral("end"));
    const QString kindName = wireText(map, QStringLiteral("kind"));
    // The lookup gives nothing for a name it does not know; no default kind is put in its place.
    const auto kind = structuralSpanKindFromName(kindName);
    if (!kind)
        throw WireStateError(QStringLiteral("No element: StructuralSpanKind named \"%1\".").arg(kindName));
    span.kind = *kind;
    return span;
}

QVariantMap encodeUnitRange(const ScriptLineRange &range)
{
    return encodeRange(range);
}
QVariantMap encodeUnitRange(const SpeakerTurnRange &range)
{
    return encodeRange(range);
}
// The encoders above share one name because their arguments differ. The decoders take the same map
// type, and C++ can't overload on the return type alone, so each has its own name.
ScriptLineRange decodeLineRange(const QVariantMap &map)
{
    return decodeRange<ScriptLineRange>(map);
}
SpeakerTurnRange decodeSpeakerTurnRange(const QVariantMap &map)
{
    return decodeRange<SpeakerTurnRange>(map);
}

QVariantList encodeScriptUnits(const QList<ScriptUnit> &units)
{
    return encodeAll(units, [](const ScriptUnit &unit) { return encodeScriptUnit(unit); });
}

QVariantList encodeStructuralSpans(const QList<StructuralSpan> &spans)
{
    return encodeAll(spans, [](const StructuralSpan &span) { return encodeStructuralSpan(span); });
}

QVariantList encodeLineRanges(const QList<ScriptLineRange> &ranges)
{
    // The lambda picks the overload: the bare name encodeUnitRange stands for two functions, so
    // the template could not deduce its type.
    return encodeAll(ranges, [](const ScriptLineRange &range) { return encodeUnitRange(range); });
}

QVariantList encodeSpeakerTurnRanges(const QList<SpeakerTurnRange> &ranges)
{
    return encodeAll(ranges, [](const SpeakerTurnRange &range) { return encodeUnitRange(range); });
}

QList<ScriptUnit> decodeScriptUnits(const QVariantList &list)
{
    return decodeAll<ScriptUnit>(list, QStringLiteral("unit"), decodeScriptUnit);
}

QList<StructuralSpan> decodeStructuralSpans(const QVariantList &list)
{
    return decodeAll<StructuralSpan>(list, QStringLiteral("span"), decodeStructuralSpan);
}

// The variant holds the list itself, and QList shares its data until one side changes it, so the
// units are not copied one by one. This form is for a reader in the same process.
QVariant sharedScriptUnits(const QList<ScriptUnit> &units)
{
    return QVariant::fromValue(units);
}

QVariant sharedStructuralSpans(const QList<StructuralSpan> &spans)
{
    return QVariant::fromValue(spans);
}

QList<ScriptUnit> scriptUnitsFromWire(const QVariant &value)
{
    // Only the exact list type takes this path, so value() hands back the stored list without a
    // conversion. Everything else is read as a list of maps.
    if (value.metaType() == QMetaType::fromType<QList<ScriptUnit>>())
        return value.value<QList<ScriptUnit>>();
    return decodeScriptUnits(wireAsList(value, QStringLiteral("units")));
}

QList<StructuralSpan> structuralSpansFromWire(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<StructuralSpan>>())
        return value.value<QList<StructuralSpan>>();
    return decodeStructuralSpans(wireAsList(value, QStringLiteral("structuralSpans")));
}

QList<ScriptLineRange> decodeLineRanges(const QVariantList &list)
{
    return decodeAll<ScriptLineRange>(list, QStringLiteral("line range"), decodeLineRange);
}

QList<SpeakerTurnRange> decodeSpeakerTurnRanges(const QVariantList &list)
{
    return decodeAll<SpeakerTurnRange>(list, QStringLiteral("speaker-turn range"), decodeSpeakerTurnRange);
}

// An absent source text and an empty one count as different, in line with the encoding.
bool operator==(const ReadingToken &a, const ReadingToken &b)
{
    return a.value == b.value && a.kind == b.kind && a.sourceText == b.sourceText;
}

// The weight is compared exactly, without a tolerance, and a NaN weight makes a unit unequal even
// to itself. Alternatives must match in order as well as content, down to the token comparison
// above.
bool operator==(const ScriptUnit &a, const ScriptUnit &b)
{
    return a.index == b.index && a.source == b.source && a.start == b.start && a.end == b.end && a.weight == b.weight &&
           a.alternatives == b.alternatives;
}
