#pragma once
// Steps and complete paths of the alignment DP, and the orders that break ties the
// same way everywhere in the engine.
#include <QList>
#include <QString>
#include <memory>

enum class AlignmentMode { tracking, reanchor };
QString alignmentModeName(AlignmentMode mode);

// Declared in tie-break order: match 0, substitute 1, insert 2, skip 3.
enum class AlignmentOp { match, substitute, insert, skip };
QString alignmentOpName(AlignmentOp op);
inline int alignmentOpRank(AlignmentOp op)
{
    return static_cast<int>(op);
}
inline bool isReadOp(AlignmentOp op)
{
    return alignmentOpRank(op) < 2;
}

struct AlignmentStep {
    AlignmentOp op = AlignmentOp::match;
    // Read: the unit read; skip: the unit skipped; insert: the next unread unit.
    int unitIndex = 0;
    int tokenStart = 0;
    int tokenEnd = 0; // exclusive
    double cost = 0.0;

    friend bool operator==(const AlignmentStep &, const AlignmentStep &) = default;
};

struct AlignmentPath {
    int startUnit = 0;
    int endUnit = 0; // exclusive
    double cost = 0.0;
    QList<AlignmentStep> steps;

    friend bool operator==(const AlignmentPath &, const AlignmentPath &) = default;
};

QString describeAlignmentPath(const AlignmentPath &path);

// Negative, zero or positive.
inline int compareAlignmentSteps(const AlignmentStep &a, const AlignmentStep &b)
{
    if (a.op != b.op)
        return alignmentOpRank(a.op) < alignmentOpRank(b.op) ? -1 : 1;
    if (a.unitIndex != b.unitIndex)
        return a.unitIndex < b.unitIndex ? -1 : 1;
    if (a.tokenStart != b.tokenStart)
        return a.tokenStart < b.tokenStart ? -1 : 1;
    if (a.tokenEnd != b.tokenEnd)
        return a.tokenEnd < b.tokenEnd ? -1 : 1;
    return a.cost < b.cost ? -1 : (b.cost < a.cost ? 1 : 0);
}
int compareStepLists(const QList<AlignmentStep> &a, const QList<AlignmentStep> &b);
int compareAlignmentPaths(const AlignmentPath &a, const AlignmentPath &b);
