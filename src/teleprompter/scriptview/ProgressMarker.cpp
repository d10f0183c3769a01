/*
 * Works out, from a paragraph count, the current paragraph and the caller's time, where each
 * segment of the rail lies and how strongly it is emphasised. setState records when the current
 * paragraph changed, and segment derives the eased weight from that time on every call, so the
 * rail has to be repainted for as long as isAnimating holds.
 */
#include "teleprompter/scriptview/ProgressMarker.h"

#include "teleprompter/scriptview/HighlightGeometry.h"

#include <QCoreApplication>
#include <algorithm>

QString ProgressMarker::segmentName(int index)
{
    return QStringLiteral("prompter-progress-marker-%1").arg(index);
}

void ProgressMarker::setState(int paragraphCount, int currentParagraph, qint64 nowMicros)
{
    const int count = std::clamp(paragraphCount, 0, maxSegments);
    const int current = count == 0 ? 0 : std::clamp(currentParagraph, 0, count - 1);
    if (count == m_count && current == m_current)
        return;
    // A new count changes the share of every segment, so nothing eases back and the change shows
    // at once.
    m_previous = count == m_count ? m_current : -1;
    m_count = count;
    m_current = current;
    m_changeMicros = nowMicros;
}

bool ProgressMarker::isAnimating(qint64 nowMicros) const
{
    return m_previous >= 0 && nowMicros - m_changeMicros < animationMicros;
}

ProgressMarker::Segment ProgressMarker::segment(int index, const QPointF &origin, double height, qint64 nowMicros) const
{
    // 0 = an other segment, 1 = the current one.
    double weight = index == m_current ? 1.0 : 0.0;
    if (isAnimating(nowMicros)) {
        const double t = highlightEase(double(nowMicros - m_changeMicros) / double(animationMicros));
        if (index == m_current)
            weight = t;
        else if (index == m_previous)
            weight = 1.0 - t;
    }
    const double width = 4 + 4 * weight;
    const double segmentHeight = 2 + 2 * weight;
    const double usable = std::max(0.0, height - 2 * verticalInset);
    const double share = m_count > 0 ? usable / m_count : 0;
    // Centre of an equal share: at height 236 with four paragraphs the share is 50, and segment 0
    // is centred 43 below the origin.
    const double centreY = origin.y() + verticalInset + share * (index + 0.5);
    const double centreX = origin.x() + columnWidth / 2;
    const QRectF rect(centreX - width / 2, centreY - segmentHeight / 2, width, segmentHeight);
    return Segment{rect, weight};
}

QString ProgressMarker::accessibleLabel() const
{
    return QCoreApplication::translate("ProgressMarker", "Document progress: paragraph %1 of %2")
        .arg(m_current + 1)
        .arg(m_count);
}
