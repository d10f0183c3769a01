#pragma once
// Draws the document progress marker: every segment in index order, as rounded rectangles over
// whatever lies beneath. A long script has up to 10,000 segments in one column, so the runs of
// segments that show no change (neither current nor easing) are drawn once into small images
// and laid down in the same order as the live ones; a frame then costs a few image copies and
// the segments of at most two runs, whatever the script's length.
#include "teleprompter/scriptview/ProgressMarker.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <vector>

// A segment's colour: the prompter chrome's accent for the current paragraph, the dark theme's
// secondary text at 28 % for the others, and between them while a change eases.
QColor progressMarkerColor(double emphasis);

class ProgressMarkerPainter
{
public:
    static constexpr int runLength = 64;

    // The marker's column has its top-left at origin and the given full height.
    void paint(QPainter &painter, const ProgressMarker &marker, const QPointF &origin, double height, qint64 nowMicros);
    // Every segment drawn one by one: what paint() shows, at the cost of one draw per segment.
    static void paintSegments(QPainter &painter, const ProgressMarker &marker, const QPointF &origin, double height,
                              qint64 nowMicros, int from, int to);

private:
    struct Run {
        QImage image; // empty until first needed
        QPointF at;   // its top-left in the painter's coordinates
    };
    const Run &restingRun(int index, const ProgressMarker &marker, const QPointF &origin, double height,
                          qint64 nowMicros, double pixelRatio);

    std::vector<Run> m_runs;
    int m_count = -1;
    QPointF m_origin;
    double m_height = -1;
    double m_pixelRatio = 0;
};
