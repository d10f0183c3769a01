#pragma once
// Drawing prompter text by its glyph runs: a range of a laid-out paragraph in one colour, and
// the alpha blur that turns drawn glyphs into a soft shadow.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

// The glyphs of the layout-local characters [from, from + length) at origin, in color.
void drawGlyphRuns(QPainter &painter, const QTextLayout &layout, const QPointF &origin, qint64 from, qint64 length,
                   const QColor &color);
// Three box blurs approximate a Gaussian of the radius; only the alpha is kept (black shadow).
void blurAlpha(QImage &image, double radius);
