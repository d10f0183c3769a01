/*
 * Draws the marker's segments in index order, taking resting runs from stored images and drawing
 * the changing ones directly. paint() drops all images when the segment count, origin, height or
 * pixel ratio differs from the last call, then decides run by run which way to draw. restingRun()
 * fills a missing image on first use through the same paintSegments() that draws the live runs, so
 * both ways look alike.
 */
#include "teleprompter/scriptview/ui/ProgressMarkerPainter.h"

#include "core/ui/AppTheme.h"
#include "teleprompter/chrome/ui/PrompterChromeTheme.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>

QColor progressMarkerColor(double emphasis)
{
    QColor other = darkColorScheme().secondaryText;
    other.setAlpha(71);
    return lerpColor(other, PrompterChromeTheme().activeColor, emphasis);
}

void ProgressMarkerPainter::paintSegments(QPainter &painter, const ProgressMarker &marker, const QPointF &origin,
                                          double height, qint64 nowMicros, int from, int to)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = from; i < to; ++i) {
        const ProgressMarker::Segment segment = marker.segment(i, origin, height, nowMicros);
        painter.setBrush(progressMarkerColor(segment.emphasis));
        // At most 4, and never more than half the shorter side: a segment 3 wide and 10 high gets
        // a radius of 1.5.
        const double radius = std::min(4.0, std::min(segment.rect.width(), segment.rect.height()) / 2);
        painter.drawRoundedRect(segment.rect, radius, radius);
    }
    painter.restore();
}

void ProgressMarkerPainter::paint(QPainter &painter, const ProgressMarker &marker, const QPointF &origin, double height,
                                  qint64 nowMicros)
{
    const int count = marker.segmentCount();
    const double pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (count != m_count || origin != m_origin || height != m_height || pixelRatio != m_pixelRatio) {
        // Rounds up, so 130 segments make three runs, the last with two segments. Assigning empty
        // runs also throws away every stored image.
        m_runs.assign(size_t((count + runLength - 1) / runLength), Run{});
        m_count = count;
        m_origin = origin;
        m_height = height;
        m_pixelRatio = pixelRatio;
    }
    // The runs holding a segment that is or was current (while it eases) are drawn live.
    const int current = marker.currentSegment() / runLength;
    // -1 matches no run. A run drawn live keeps its earlier image, which serves again once the run
    // rests.
    const int previous = marker.isAnimating(nowMicros) ? marker.previousSegment() / runLength : -1;
    for (int run = 0; run < int(m_runs.size()); ++run) {
        const int from = run * runLength;
        const int to = std::min(count, from + runLength);
        if (run == current || run == previous) {
            paintSegments(painter, marker, origin, height, nowMicros, from, to);
            continue;
        }
        const Run &resting = restingRun(run, marker, origin, height, nowMicros, pixelRatio);
        if (!resting.image.isNull())
            painter.drawImage(resting.at, resting.image);
    }
}

const ProgressMarkerPainter::Run &ProgressMarkerPainter::restingRun(int index, const ProgressMarker &marker,
                                                                    const QPointF &origin, double height,
                                                                    qint64 nowMicros, double pixelRatio)
{
    Run &run = m_runs[size_t(index)];
    if (!run.image.isNull())
        return run;
    const int from = index * runLength;
    const int to = std::min(marker.segmentCount(), from + runLength);
    // No segment of a resting run is current or easing, so the image stays right until the
    // marker's size changes.
    QRectF bounds;
    // Uniting with a null rectangle returns the other one, so the first segment sets the bounds
    // without stretching them to (0, 0).
    for (int i = from; i < to; ++i)
        bounds = bounds.united(marker.segment(i, origin, height, nowMicros).rect);
    if (bounds.isEmpty())
        return run;
    // The image sits on whole device pixels, so each segment keeps its place within a pixel and
    // is smoothed exactly as when drawn directly.
    const QPointF topLeft(std::floor(bounds.left() * pixelRatio) / pixelRatio,
                          std::floor(bounds.top() * pixelRatio) / pixelRatio);
    // In device pixels, with one spare for the smoothed edge: at ratio 1, edges at 3.4 and 7.2
    // start the image at 3 and make it 6 wide.
    const QSize size(int(std::ceil((bounds.right() - topLeft.x()) * pixelRatio)) + 1,
                     int(std::ceil((bounds.bottom() - topLeft.y()) * pixelRatio)) + 1);
    run.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that segments are drawn in logical units on an image sized
    // in device pixels.
    run.image.setDevicePixelRatio(pixelRatio);
    run.image.fill(Qt::transparent);
    run.at = topLeft;
    QPainter imagePainter(&run.image);
    imagePainter.translate(-topLeft);
    paintSegments(imagePainter, marker, origin, height, nowMicros, from, to);
    return run;
}
