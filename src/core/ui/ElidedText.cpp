/*
 * Breaks text into lines with QTextLayout and joins them again, handing whatever is left at the
 * last permitted line to the font metrics for cutting.
 */
#include "core/ui/ElidedText.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString elideToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 2 this holds once one line is stored. All the text from the second line's
        // start is passed on, so the ellipsis appears only when that remainder is too wide.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            consumed = int(text.size());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    return lines.join(QLatin1Char('\n'));
}
