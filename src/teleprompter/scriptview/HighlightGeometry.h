#pragma once
// The rounded rectangles that show the predicted span: one per line fragment of the covered text,
// in text-column coordinates (x from the column's left edge, y from the top of the first line,
// independent of the scroll offset). Two geometries are interpolated so the highlight glides
// from where it was to where it now belongs.
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <optional>
#include <utility>

struct HighlightGeometry {
    QList<QRectF> rects;
    // The largest line pitch of the paragraphs measured.
    double lineHeight = 0;
    qint64 startIndex = 0;
    qint64 endIndex = 0;
};

bool isHighlightVisible(const HighlightGeometry &geometry);
bool highlightGeometryEquals(const HighlightGeometry &a, const HighlightGeometry &b);
// The union of the rectangles of a visible geometry.
std::optional<QRectF> highlightBounds(const HighlightGeometry &geometry);

// [start, end) clamped to the text and trimmed of spaces, tabs and line breaks; none when empty.
std::optional<std::pair<qint64, qint64>> trimRangeWhitespace(qint64 start, qint64 end, const QString &text);

HighlightGeometry lerpHighlightGeometry(const HighlightGeometry &from, const HighlightGeometry &to, double t);
QList<QRectF> lerpHighlightRects(const QList<QRectF> &from, const QList<QRectF> &to, double t);
// The two lists paired up after the best shift; an unmatched rectangle pairs with a zero-width
// sliver at its right edge (going away) or left edge (coming in).
std::pair<QList<QRectF>, QList<QRectF>> alignHighlightRects(const QList<QRectF> &from, const QList<QRectF> &to);
int bestRectShift(const QList<QRectF> &from, const QList<QRectF> &to);
double rectShiftScore(const QList<QRectF> &from, const QList<QRectF> &to, int shift);
// Ease-out: the cubic Bezier with control points (0, 0) and (0.58, 1).
double highlightEase(double t);

// The clip of the highlight layer between two rectangle lists at an eased progress.
struct HighlightClipper {
    QList<QRectF> shown;
    QList<QRectF> next;
    double progress = 1.0;
};
QPainterPath buildHighlightClipPath(const HighlightClipper &clipper);
bool shouldReclipHighlight(const HighlightClipper &old, const HighlightClipper &current);

// Whether a migration from the displayed geometry to the new one can morph.
bool shouldMorphHighlight(const std::optional<QRectF> &newBounds, int newCount, const QList<QRectF> &newRects,
                          bool newVisible, const std::optional<QRectF> &shownBounds, int shownCount,
                          const QList<QRectF> &shownRects, bool shownVisible);
// A move of a horizontally overlapping highlight by more than 1.2 lines, to at most about three
// lines away (six with an unchanged number of fragments), with at most a line's gap.
bool isLineChangeMove(const std::optional<QRectF> &newBounds, int newCount, const std::optional<QRectF> &shownBounds,
                      int shownCount);

// "none" or the four edges with one decimal, joined by ",".
QString formatRectForLog(const std::optional<QRectF> &rect);
