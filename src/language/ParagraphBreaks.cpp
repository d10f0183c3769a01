/*
 * Collects ascending break offsets in one pass: "a", line feed, "b" gives 2 and 3.
 */
#include "language/ParagraphBreaks.h"

QList<int> paragraphBreaksFromText(const QString &text)
{
    QList<int> breaks;
    if (text.isEmpty())
        return breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            breaks.append(int(i + 1));
    }
    // A text ending in a line feed has its length listed already.
    if (breaks.isEmpty() || breaks.constLast() != text.size())
        breaks.append(int(text.size()));
    return breaks;
}
