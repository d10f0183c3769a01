/*
 * Paints parts of a laid-out text in a single colour and softens drawn glyphs into a black shadow.
 * The blur works on alpha values alone, copied out of the image and written back at the end.
 */
#include "teleprompter/layout/GlyphPainting.h"

#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <vector>

void drawGlyphRuns(QPainter &painter, const QTextLayout &layout, const QPointF &origin, qint64 from, qint64 length,
                   const QColor &color)
{
    // Glyph runs are painted with the pen, so this colour applies whatever the layout's formats
    // say.
    painter.setPen(color);
    for (const QGlyphRun &run : layout.glyphRuns(int(from), int(length)))
        painter.drawGlyphRun(origin, run);
}

void blurAlpha(QImage &image, double radius)
{
    // Half the radius on each side, at least 1: radius 4 gives r = 2, a window of 5 pixels, and
    // radius 0 still blurs slightly.
    const int r = std::max(1, int(std::round(radius / 2)));
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * size_t(h)), scratch(alpha.size());
    for (int y = 0; y < h; ++y) {
        // Reads each pixel as a QRgb, so the image must have a 32-bit format with alpha.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
    }
    auto pass = [&](std::vector<int> &src, std::vector<int> &dst, bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> int & { return horizontal ? src[size_t(o) * w + i] : src[size_t(i) * w + o]; };
            int sum = 0;
            // Positions outside the image repeat the edge pixel, so the divisor stays 2 * r + 1
            // everywhere.
            for (int i = -r; i <= r; ++i)
                sum += at(std::clamp(i, 0, inner - 1));
            for (int i = 0; i < inner; ++i) {
                (horizontal ? dst[size_t(o) * w + i] : dst[size_t(i) * w + o]) = sum / (2 * r + 1);
                // Slides the window by one, adding the entering pixel and removing the leaving
                // one, so the cost does not grow with the radius.
                sum += at(std::min(i + r + 1, inner - 1)) - at(std::max(i - r, 0));
            }
        }
    };
    // Each round goes through scratch and ends in alpha, which the write-back below reads.
    for (int k = 0; k < 3; ++k) {
        pass(alpha, scratch, true);
        pass(scratch, alpha, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * w + x]); // premultiplied black
    }
}
