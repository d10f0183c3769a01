/*
 * Gives modes, operations and paths a text form, and orders whole paths by cost and then by start,
 * end and steps. Paths of equal cost therefore still compare in a fixed way. compareAlignmentPaths
 * hands the last tie to compareStepLists, which relies on compareAlignmentSteps from the header.
 */
#include "alignment/AlignmentPath.h"

#include <QStringList>

QString alignmentModeName(AlignmentMode mode)
{
    return mode == AlignmentMode::tracking ? QStringLiteral("tracking") : QStringLiteral("reanchor");
}

QString alignmentOpName(AlignmentOp op)
{
    switch (op) {
    case AlignmentOp::match:
        return QStringLiteral("match");
    case AlignmentOp::substitute:
        return QStringLiteral("substitute");
    case AlignmentOp::insert:
        return QStringLiteral("insert");
    case AlignmentOp::skip:
        break;
    }
    return QStringLiteral("skip");
}

QString describeAlignmentPath(const AlignmentPath &path)
{
    // A match of unit 3 over token 0 at no cost reads "match(u3 t0-1 0)".
    QStringList steps;
    for (const AlignmentStep &s : path.steps)
        steps << QStringLiteral("%1(u%2 t%3-%4 %5)")
                     .arg(alignmentOpName(s.op))
                     .arg(s.unitIndex)
                     .arg(s.tokenStart)
                     .arg(s.tokenEnd)
                     .arg(s.cost);
    return QStringLiteral("AlignmentPath(start: %1, end: %2, cost: %3, steps: [%4])")
        .arg(path.startUnit)
        .arg(path.endUnit)
        .arg(path.cost)
        .arg(steps.join(QStringLiteral(", ")));
}

namespace {
// Needs only operator<; values that are not ordered, such as a NaN cost, compare as equal.
template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int compareStepLists(const QList<AlignmentStep> &a, const QList<AlignmentStep> &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (int c = compareAlignmentSteps(a[i], b[i]))
            return c;
    }
    // When one list is the beginning of the other, the shorter goes first.
    return threeWay(a.size(), b.size());
}

int compareAlignmentPaths(const AlignmentPath &a, const AlignmentPath &b)
{
    // Costs are compared exactly, without a tolerance, so the smallest rounding difference decides
    // before the positions are looked at.
    if (int c = threeWay(a.cost, b.cost))
        return c;
    if (int c = threeWay(a.startUnit, b.startUnit))
        return c;
    if (int c = threeWay(a.endUnit, b.endUnit))
        return c;
    return compareStepLists(a.steps, b.steps);
}
