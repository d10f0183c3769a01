/*
 * Computes the highlight's shape and how it changes between two positions. Old and new line
 * rectangles are matched by trying small index shifts scored by overlap; alignHighlightRects turns
 * the best shift into two lists of pairs, lerpHighlightRects blends the pairs, and
 * buildHighlightClipPath rounds the result into a path. shouldMorphHighlight uses the same shift,
 * with counts and bounds, to decide whether a blend makes sense at all. Nothing is kept between
 * calls apart from the easing curve, which highlightEase builds once.
 */
#include "teleprompter/scriptview/HighlightGeometry.h"

#include <QEasingCurve>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
bool isTrimmedWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Length shared by the intervals a1..a2 and b1..b2, 0 when they touch or lie apart: 0..10 and
// 8..20 share 2.
double overlap(double a1, double a2, double b1, double b2)
{
    return std::max(0.0, std::min(a2, b2) - std::max(a1, b1));
}
} // namespace

bool isHighlightVisible(const HighlightGeometry &geometry)
{
    return !geometry.rects.isEmpty() && geometry.lineHeight > 0;
}

bool highlightGeometryEquals(const HighlightGeometry &a, const HighlightGeometry &b)
{
    if (a.startIndex != b.startIndex || a.endIndex != b.endIndex || a.lineHeight != b.lineHeight ||
        a.rects.size() != b.rects.size())
        return false;
    for (qsizetype i = 0; i < a.rects.size(); ++i) {
        const QRectF &r = a.rects[i];
        const QRectF &s = b.rects[i];
        // Edges are compared exactly; QRectF's own == is approximate and would let very small
        // moves pass as equal.
        if (r.left() != s.left() || r.top() != s.top() || r.right() != s.right() || r.bottom() != s.bottom())
            return false;
    }
    return true;
}

std::optional<QRectF> highlightBounds(const HighlightGeometry &geometry)
{
    if (!isHighlightVisible(geometry))
        return std::nullopt;
    double left = geometry.rects.first().left(), top = geometry.rects.first().top();
    double right = geometry.rects.first().right(), bottom = geometry.rects.first().bottom();
    for (const QRectF &r : geometry.rects) {
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<std::pair<qint64, qint64>> trimRangeWhitespace(qint64 start, qint64 end, const QString &text)
{
    const qint64 length = text.size();
    start = std::clamp<qint64>(start, 0, length);
    // Clamping end against the already clamped start turns a reversed range into an empty one. For
    // the text " ab " the range 0..10 becomes 0..4 and is then trimmed to 1..3.
    end = std::clamp<qint64>(end, start, length);
    while (start < end && isTrimmedWhitespace(text.at(start)))
        ++start;
    while (end > start && isTrimmedWhitespace(text.at(end - 1)))
        --end;
    if (start >= end)
        return std::nullopt;
    return std::pair{start, end};
}

HighlightGeometry lerpHighlightGeometry(const HighlightGeometry &from, const HighlightGeometry &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    HighlightGeometry result;
    result.rects = lerpHighlightRects(from.rects, to.rects, t);
    result.lineHeight = lerp(from.lineHeight, to.lineHeight, t);
    // Indexes are rounded to whole characters: from 10 to 15 at t = 0.5 gives 10 + round(2.5) =
    // 13.
    result.startIndex = from.startIndex + qint64(std::round(double(to.startIndex - from.startIndex) * t));
    result.endIndex = from.endIndex + qint64(std::round(double(to.endIndex - from.endIndex) * t));
    return result;
}

QList<QRectF> lerpHighlightRects(const QList<QRectF> &from, const QList<QRectF> &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Both ends return the lists as they are, so the slivers and the minimum size below appear
    // only during a blend.
    if (t == 0.0)
        return from;
    if (t == 1.0)
        return to;
    if (from.isEmpty())
        return to.isEmpty() ? from : to;
    if (to.isEmpty())
        return from;
    const auto [a, b] = alignHighlightRects(from, to);
    const qsizetype count = std::max(a.size(), b.size());
    QList<QRectF> result;
    result.reserve(count);
    for (qsizetype j = 0; j < count; ++j) {
        const QRectF &ra = a[std::min(j, a.size() - 1)];
        const QRectF &rb = b[std::min(j, b.size() - 1)];
        const double left = lerp(ra.left(), rb.left(), t);
        const double top = lerp(ra.top(), rb.top(), t);
        // At least 1 wide and tall, so a rectangle growing from or shrinking to a sliver does not
        // vanish midway.
        const double right = std::max(left + 1, lerp(ra.right(), rb.right(), t));
        const double bottom = std::max(top + 1, lerp(ra.bottom(), rb.bottom(), t));
        result.append(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    return result;
}

std::pair<QList<QRectF>, QList<QRectF>> alignHighlightRects(const QList<QRectF> &from, const QList<QRectF> &to)
{
    if (from.isEmpty() || to.isEmpty() || (from.size() == 1 && to.size() == 1))
        return {from, to};
    const int s = bestRectShift(from, to);
    if (s == 0 && from.size() == to.size())
        return {from, to};
    // A shift s pairs from[i] with to[i - s], as in rectShiftScore, by padding the front of one
    // list. With three lines each and s = 1, from[0] stands alone at j = 0, from[1] meets to[0] at
    // j = 1, and to[2] stands alone at j = 3.
    const qsizetype shiftA = std::max(-s, 0);
    const qsizetype shiftB = std::max(s, 0);
    const qsizetype length = std::max(from.size() + shiftA, to.size() + shiftB);
    QList<QRectF> a, b;
    for (qsizetype j = 0; j < length; ++j) {
        const qsizetype ia = j - shiftA, ib = j - shiftB;
        const bool hasA = ia >= 0 && ia < from.size();
        const bool hasB = ib >= 0 && ib < to.size();
        if (hasA && hasB) {
            a.append(from[ia]);
            b.append(to[ib]);
        } else if (hasA) {
            const QRectF &r = from[ia];
            a.append(r);
            b.append(QRectF(QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom())));
        } else if (hasB) {
            const QRectF &r = to[ib];
            a.append(QRectF(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom())));
            b.append(r);
        }
    }
    return {a, b};
}

// Tries the shifts -k..k, at most three lines each way, and keeps the best score. Scores within
// 0.001 count as a tie, which the smaller shift wins, so near-equal layouts stay paired in place.
// A shift that pairs nothing scores minus infinity and is never chosen.
int bestRectShift(const QList<QRectF> &from, const QList<QRectF> &to)
{
    const int k = int(std::min<qsizetype>(std::max(from.size(), to.size()) - 1, 3));
    if (k <= 0)
        return 0;
    int best = 0;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int j = -k; j <= k; ++j) {
        const double score = rectShiftScore(from, to, j);
        if (score > bestScore + 0.001) {
            best = j;
            bestScore = score;
        } else if (std::abs(score - bestScore) <= 0.001 && std::abs(j) < std::abs(best)) {
            best = j;
            bestScore = std::max(bestScore, score);
        }
    }
    return best;
}

// Each pair adds twice its vertical overlap share and once its horizontal one, less a penalty for
// the distance between the tops; the sum is not averaged, so more pairs score higher. Two
// identical lists of two stacked lines, each 100 wide and 20 high, give 2 * 3 + 1 = 7 at shift 0,
// but 1 - 0.25 + 0.5 - 0.1 = 1.15 at shift 1.
double rectShiftScore(const QList<QRectF> &from, const QList<QRectF> &to, int shift)
{
    double sum = 0;
    int pairs = 0;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const qsizetype k = i - shift;
        if (k < 0 || k >= to.size())
            continue;
        const QRectF &a = from[i];
        const QRectF &b = to[k];
        const double vertical = overlap(a.top(), a.bottom(), b.top(), b.bottom());
        const double horizontal = overlap(a.left(), a.right(), b.left(), b.right());
        const double largerHeight = std::max(a.height(), b.height());
        sum += 2 * vertical / std::max(1.0, std::min(a.height(), b.height())) +
               horizontal / std::max(1.0, std::min(a.width(), b.width())) -
               (largerHeight > 0 ? 0.25 * std::abs(a.top() - b.top()) / largerHeight : 0.0);
        ++pairs;
    }
    if (pairs == 0)
        return -std::numeric_limits<double>::infinity();
    return sum + double(pairs) / double(std::max(from.size(), to.size())) - 0.1 * std::abs(shift);
}

double highlightEase(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

QPainterPath buildHighlightClipPath(const HighlightClipper &clipper)
{
    QPainterPath path;
    for (const QRectF &r : lerpHighlightRects(clipper.shown, clipper.next, std::clamp(clipper.progress, 0.0, 1.0))) {
        // 30% of the height, at most 10: a 20-high rectangle gets radius 6, a 40-high one 10.
        const double radius = std::min(0.3 * r.height(), 10.0);
        path.addRoundedRect(r, radius, radius);
    }
    return path;
}

bool shouldReclipHighlight(const HighlightClipper &old, const HighlightClipper &current)
{
    return !(old.shown == current.shown && old.next == current.next && old.progress == current.progress);
}

// The order of the checks matters: with both sides visible, a shift of more than one line rules
// out a morph even when the counts match, and only after that do equal counts accept it. Otherwise
// the counts may differ by at most 2, and the bounds must either overlap by half of the smaller
// extent in both directions or pass isLineChangeMove.
bool shouldMorphHighlight(const std::optional<QRectF> &newBounds, int newCount, const QList<QRectF> &newRects,
                          bool newVisible, const std::optional<QRectF> &shownBounds, int shownCount,
                          const QList<QRectF> &shownRects, bool shownVisible)
{
    if (!shownVisible || !newVisible)
        return true;
    if (!shownRects.isEmpty() && !newRects.isEmpty() && std::abs(bestRectShift(shownRects, newRects)) > 1)
        return false;
    if (newCount == shownCount)
        return true;
    if (std::abs(newCount - shownCount) > 2 || !newBounds || !shownBounds)
        return false;
    const QRectF &n = *newBounds;
    const QRectF &d = *shownBounds;
    const double ox = overlap(n.left(), n.right(), d.left(), d.right());
    const double oy = overlap(n.top(), n.bottom(), d.top(), d.bottom());
    if (ox > 0 && oy > 0) {
        const double w = std::max(1.0, std::min(n.width(), d.width()));
        const double h = std::max(1.0, std::min(n.height(), d.height()));
        if (ox / w >= 0.5 && oy / h >= 0.5)
            return true;
    }
    return isLineChangeMove(newBounds, newCount, shownBounds, shownCount);
}

bool isLineChangeMove(const std::optional<QRectF> &newBounds, int newCount, const std::optional<QRectF> &shownBounds,
                      int shownCount)
{
    if (!newBounds || !shownBounds || newCount <= 0 || shownCount <= 0)
        return false;
    const QRectF &n = *newBounds;
    const QRectF &d = *shownBounds;
    const double ox = overlap(n.left(), n.right(), d.left(), d.right());
    if (ox / std::max(1.0, std::min(n.width(), d.width())) < 0.85)
        return false;
    const double unit = std::max(1.0, std::min(d.height() / shownCount, n.height() / newCount));
    const double edge = std::max(std::abs(d.top() - n.top()), std::abs(d.bottom() - n.bottom()));
    if (edge <= 1.2 * unit)
        return false;
    const double centre = std::abs(d.center().y() - n.center().y());
    // Negative when the two overlap vertically. A 20-high line moved from top 0 to top 40 has
    // centre 40 and gap 20 and passes the first test; moved to top 60, its gap of 40 exceeds 24
    // and only the equal-count test accepts it.
    const double gap = std::max(n.top() - d.bottom(), d.top() - n.bottom());
    if (centre <= 3.2 * unit && gap <= 1.2 * unit)
        return true;
    return newCount == shownCount && centre <= 6.4 * unit && gap <= 2 * unit;
}

QString formatRectForLog(const std::optional<QRectF> &rect)
{
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect->left(), 0, 'f', 1)
        .arg(rect->top(), 0, 'f', 1)
        .arg(rect->right(), 0, 'f', 1)
        .arg(rect->bottom(), 0, 'f', 1);
}
