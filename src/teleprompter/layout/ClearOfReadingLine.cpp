/*
 * Measures the free rows above and below the line in each area and returns the first centred fit,
 * or a fallback from the last area.
 */
#include "teleprompter/layout/ClearOfReadingLine.h"

#include <algorithm>

QRect placeClearOfReadingLine(const QList<QRect> &areas, const QSize &box, int lineTop, int lineBottom, int gap)
{
    QRect last;
    for (const QRect &area : areas) {
        const int left = area.left() + (area.width() - box.width()) / 2;
        const int aboveTop = area.top();
        // QRect::bottom() is the last row inside, hence the + 1. With area rows 0 to 599, lineTop
        // 300, gap 10 and box height 100, the room ends at 290 and the box starts at 95.
        const int aboveBottom = std::min(area.bottom() + 1, lineTop - gap);
        const int belowTop = std::max(area.top(), lineBottom + gap);
        const int belowBottom = area.bottom() + 1;
        if (aboveBottom - aboveTop >= box.height())
            return QRect(QPoint(left, aboveTop + (aboveBottom - aboveTop - box.height()) / 2), box);
        if (belowBottom - belowTop >= box.height())
            return QRect(QPoint(left, belowTop + (belowBottom - belowTop - box.height()) / 2), box);
        last = aboveBottom - aboveTop >= belowBottom - belowTop ? QRect(QPoint(left, aboveTop), box)
                                                                : QRect(QPoint(left, belowBottom - box.height()), box);
    }
    return last;
}
