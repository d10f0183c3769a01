#pragma once
// Where a box shown over the script goes so that the line in the reading band stays readable:
// in the room above that line when the box fits there (that room holds only text already read,
// or nothing at the start), else in the room below, horizontally centred. The rooms are tried in
// each area in turn (the reading area, the rows between the bars, then the whole view); when the box
// fits nowhere it goes to the larger room of the last area, against the edge away from the line.
#include <QList>
#include <QRect>

// The reading band's line, the reading area and the rows between the shown bars, as rows of the
// view that shows the card.
struct ReadingLineSpan {
    int lineTop = 0;
    int lineBottom = 0;
    int readingTop = 0;
    int readingBottom = 0;
    int barsTop = 0;
    int barsBottom = 0;
};

QRect placeClearOfReadingLine(const QList<QRect> &areas, const QSize &box, int lineTop, int lineBottom, int gap);
