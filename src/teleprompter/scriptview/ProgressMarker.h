#pragma once
// The document progress marker: a thin rail of one segment per paragraph (at most 10,000) in a
// 12 px column inset 18 px from top and bottom; the current segment is larger and in the accent
// colour. Size and colour changes ease out over 180 ms. The view paints it (and picks the
// colours); the segments are not widgets but are answered by index ("prompter-progress-marker-<i>").
#include <QRectF>
#include <QString>

class ProgressMarker
{
public:
    static constexpr int maxSegments = 10'000;
    static constexpr double columnWidth = 12;
    static constexpr double verticalInset = 18;
    static constexpr double leftOffset = 6;
    static constexpr qint64 animationMicros = 180'000;
    static inline const QString objectName = QStringLiteral("prompter-progress-gutter");
    static QString segmentName(int index);

    // Clamps the count to 0..10,000 and the current paragraph into it; a changed current
    // paragraph starts the 180 ms change at nowMicros.
    void setState(int paragraphCount, int currentParagraph, qint64 nowMicros);
    int segmentCount() const { return m_count; }
    int currentSegment() const { return m_current; }
    // The segment current before the last change (-1 when none); it eases back while animating.
    int previousSegment() const { return m_previous; }
    bool isAnimating(qint64 nowMicros) const;

    struct Segment {
        QRectF rect;
        double emphasis = 0; // 0 another segment, 1 the current one; between while a change eases
    };
    // Segment i inside the column whose top-left is at origin, of the given full height.
    Segment segment(int index, const QPointF &origin, double height, qint64 nowMicros) const;
    // Document progress: paragraph X of Y, in the UI language.
    QString accessibleLabel() const;

private:
    int m_count = 0;
    int m_current = 0;
    int m_previous = -1;
    qint64 m_changeMicros = 0;
};
