/*
 * Builds the lookup from reading-token values to unit indexes and converts the two kind enums to
 * and from text. The CompiledScript constructor takes over its lists and calls buildReadingIndex
 * when no index is supplied; unitsFor then answers queries on the result.
 */
#include "language/CompiledScript.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// The order must follow the AlignmentTokenKind enumerators: a kind's number is used as a position
// here, and a position found here is cast back to a kind.
const QStringList &tokenKindNames()
{
    static const QStringList names{QStringLiteral("text"), QStringLiteral("phonetic"), QStringLiteral("number"),
                                   QStringLiteral("boundary")};
    return names;
}

// Bound to the order of StructuralSpanKind in the same way; a new enumerator needs its name at the
// same position.
const QStringList &spanKindNames()
{
    static const QStringList names{QStringLiteral("punctuation"),    QStringLiteral("whitespace"),
                                   QStringLiteral("stageDirection"), QStringLiteral("speakerLabel"),
                                   QStringLiteral("annotation"),     QStringLiteral("unknown")};
    return names;
}

} // namespace

// A number outside the list gives an empty string instead of an out-of-range access.
QString alignmentTokenKindName(AlignmentTokenKind kind)
{
    return tokenKindNames().value(static_cast<int>(kind));
}

QString alignmentTokenKindText(AlignmentTokenKind kind)
{
    return QStringLiteral("AlignmentTokenKind.") + alignmentTokenKindName(kind);
}

// Accepts the bare name only, with exact case: "phonetic" is found, "AlignmentTokenKind.phonetic"
// is not.
std::optional<AlignmentTokenKind> alignmentTokenKindFromName(const QString &name)
{
    const int index = tokenKindNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<AlignmentTokenKind>(index);
}

QString structuralSpanKindName(StructuralSpanKind kind)
{
    return spanKindNames().value(static_cast<int>(kind));
}

QString structuralSpanKindText(StructuralSpanKind kind)
{
    return QStringLiteral("StructuralSpanKind.") + structuralSpanKindName(kind);
}

std::optional<StructuralSpanKind> structuralSpanKindFromName(const QString &name)
{
    const int index = spanKindNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<StructuralSpanKind>(index);
}

// The pointer leads into the hash itself, so it is valid only while the index lives and is not
// changed.
const QList<int> *ReadingIndex::unitsFor(const QString &value) const
{
    const auto it = unitsByValue.constFind(value);
    return it == unitsByValue.cend() ? nullptr : &it.value();
}

// Records each unit's index field, not its position in the list. A value that occurs in several
// alternatives of unit 5 is entered once for it.
std::shared_ptr<const ReadingIndex> buildReadingIndex(const QList<ScriptUnit> &units)
{
    auto index = std::make_shared<ReadingIndex>();
    for (const ScriptUnit &unit : units) {
        for (const Reading &reading : unit.alternatives) {
            for (const ReadingToken &token : reading) {
                QList<int> &list = index->unitsByValue[token.value];
                // Units arrive in list order, so a repeat within one unit is always last.
                if (list.isEmpty() || list.constLast() != unit.index)
                    list.append(unit.index);
            }
        }
    }
    // Sort and drop repeats: the index fields of a hand-built list need not ascend.
    for (auto it = index->unitsByValue.begin(); it != index->unitsByValue.end(); ++it) {
        QList<int> &list = it.value();
        // The check spares lists already in order. Sorting has to come first because std::unique
        // removes only adjacent repeats: 4, 2, 4 becomes 2, 4, 4 and then 2, 4.
        if (!std::is_sorted(list.cbegin(), list.cend()) ||
            std::adjacent_find(list.cbegin(), list.cend()) != list.cend()) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }
    return index;
}

// The index is built from the member units, not the moved-from parameter. This works because units
// is declared before readingIndex and members are initialised in declaration order. A supplied
// index is taken without checking it against the units.
CompiledScript::CompiledScript(QList<ScriptUnit> units_, QList<StructuralSpan> structuralSpans_,
                               QList<ScriptLineRange> lineRanges_, QList<SpeakerTurnRange> speakerTurnRanges_,
                               std::shared_ptr<const ReadingIndex> readingIndex_)
    : units(std::move(units_)), structuralSpans(std::move(structuralSpans_)),
      readingIndex(readingIndex_ ? std::move(readingIndex_) : buildReadingIndex(units)),
      lineRanges(std::move(lineRanges_)), speakerTurnRanges(std::move(speakerTurnRanges_))
{
}

QDebug operator<<(QDebug debug, AlignmentTokenKind kind)
{
    // Restores the stream's settings on return, so noquote does not affect what the caller prints
    // next.
    QDebugStateSaver saver(debug);
    debug.noquote() << alignmentTokenKindText(kind);
    return debug;
}

QDebug operator<<(QDebug debug, StructuralSpanKind kind)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << structuralSpanKindText(kind);
    return debug;
}

// Prints in the form "StructuralSpan(3, 5, StructuralSpanKind.whitespace)"; nospace keeps QDebug
// from adding its own blanks.
QDebug operator<<(QDebug debug, const StructuralSpan &span)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "StructuralSpan(" << span.start << ", " << span.end << ", "
                              << structuralSpanKindText(span.kind) << ")";
    return debug;
}
