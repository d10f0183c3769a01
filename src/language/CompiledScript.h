#pragma once
// The compiled form of a script: readable units with their spoken readings,
// the stretches that are not read aloud, line and speaker-turn ranges, and an
// index from reading-token values to units. All offsets are UTF-16 code units of
// the display text (ScriptContent::rawText); ranges are half-open.
#include "language/ScriptContent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

enum class AlignmentTokenKind { text, phonetic, number, boundary };
enum class StructuralSpanKind { punctuation, whitespace, stageDirection, speakerLabel, annotation, unknown };

// Bare value names ("phonetic") and text forms ("AlignmentTokenKind.phonetic").
QString alignmentTokenKindName(AlignmentTokenKind kind);
QString alignmentTokenKindText(AlignmentTokenKind kind);
std::optional<AlignmentTokenKind> alignmentTokenKindFromName(const QString &name);
QString structuralSpanKindName(StructuralSpanKind kind);
QString structuralSpanKindText(StructuralSpanKind kind);
std::optional<StructuralSpanKind> structuralSpanKindFromName(const QString &name);

// One token of one reading alternative of a script unit.
struct ReadingToken {
    QString value;
    AlignmentTokenKind kind = AlignmentTokenKind::text;
    // The written text the token was read from; none means no orthography check.
    std::optional<QString> sourceText;
};

using Reading = QList<ReadingToken>;

// One token of recognised text, made by a pack's tokenize.
struct AlignmentToken {
    QString key;
    AlignmentTokenKind kind = AlignmentTokenKind::text;
    std::optional<QString> surface;
};

// Intermediate product of the pack word and pronunciation tokenisers.
struct TokenizedWord {
    QString key;
    int index = 0;
    QString surface;
};

struct ScriptUnit {
    int index = 0;
    QString source;
    int start = 0;
    int end = 0;
    QList<Reading> alternatives;
    double weight = 1.0;
};

// A unit while a pack collects its readings, before index and weight are known.
struct UnitDraft {
    QString source;
    int start = 0;
    int end = 0;
    QList<Reading> alternatives;
    bool isNumeric = false;
};

struct StructuralSpan {
    int start = 0;
    int end = 0;
    StructuralSpanKind kind = StructuralSpanKind::unknown;
    bool operator==(const StructuralSpan &other) const = default;
};

struct ScriptLineRange {
    int startUnit = 0;
    int endUnit = 0;
    int startChar = 0;
    int endChar = 0;
    bool operator==(const ScriptLineRange &other) const = default;
};

struct SpeakerTurnRange {
    int startUnit = 0;
    int endUnit = 0;
    int startChar = 0;
    int endChar = 0;
    bool operator==(const SpeakerTurnRange &other) const = default;
};

struct StructuralSplit {
    QList<StructuralSpan> structuralSpans;
    QList<ScriptWord> readableWords;
};

struct StructuralProjection {
    QList<StructuralSpan> structuralSpans;
    QList<ScriptLineRange> lineRanges;
    QList<SpeakerTurnRange> speakerTurnRanges;
};

// Where each reading-token value occurs: value -> ascending unit indexes, each once.
struct ReadingIndex {
    QHash<QString, QList<int>> unitsByValue;

    // The unit list of a value, or none when no unit holds it.
    const QList<int> *unitsFor(const QString &value) const;
};

std::shared_ptr<const ReadingIndex> buildReadingIndex(const QList<ScriptUnit> &units);

struct CompiledScript {
    QList<ScriptUnit> units;
    QList<StructuralSpan> structuralSpans;
    std::shared_ptr<const ReadingIndex> readingIndex;
    QList<ScriptLineRange> lineRanges;
    QList<SpeakerTurnRange> speakerTurnRanges;

    // Builds the reading index from the units when none is given.
    CompiledScript(QList<ScriptUnit> units, QList<StructuralSpan> structuralSpans, QList<ScriptLineRange> lineRanges,
                   QList<SpeakerTurnRange> speakerTurnRanges,
                   std::shared_ptr<const ReadingIndex> readingIndex = nullptr);
};

QDebug operator<<(QDebug debug, AlignmentTokenKind kind);
QDebug operator<<(QDebug debug, StructuralSpanKind kind);
QDebug operator<<(QDebug debug, const StructuralSpan &span);
