/*
 * Converts between a height in the laid-out script and a line of text plus a fraction of that
 * line. A place taken from one layout holds a character index, not pixels, so it can be looked up
 * in a later layout with other line breaks.
 */
#include "teleprompter/scroll/ViewportTextPlace.h"

#include <QTextLine>
#include <algorithm>

namespace {
// The paragraph that holds character index: the last one starting at or before it.
int paragraphHolding(const ScriptParagraphLayouts &layouts, qint64 index)
{
    int low = 0;
    int high = layouts.count() - 1;
    while (low < high) {
        // Rounding up is what ends the loop: with low 3 and high 4, rounding down would pick 3
        // again and never move low.
        const int middle = (low + high + 1) / 2;
        if (layouts.start(middle) <= index)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}
} // namespace

std::optional<ViewportTextPlace> ViewportTextPlace::at(const ScriptParagraphLayouts &layouts, double y)
{
    const double pitch = layouts.linePitch();
    if (layouts.count() == 0 || !(pitch > 0))
        return std::nullopt;
    // Above the text the fraction is a negative count of lines: y = -20 at pitch 40 is stored as
    // -0.5 and scales with the new pitch.
    if (y < 0)
        return ViewportTextPlace(layouts.start(0), y / pitch);
    const int paragraph = std::min(layouts.firstParagraphReaching(y), layouts.count() - 1);
    const QTextLayout &text = layouts.layoutAt(paragraph);
    if (text.lineCount() == 0)
        return ViewportTextPlace(layouts.start(paragraph), 0);
    const double within = y - layouts.top(paragraph);
    const int line = std::clamp(int(within / pitch), 0, text.lineCount() - 1);
    const double fraction = std::clamp(within / pitch - line, 0.0, 1.0);
    return ViewportTextPlace(layouts.start(paragraph) + text.lineAt(line).textStart(), fraction);
}

double ViewportTextPlace::textY(const ScriptParagraphLayouts &layouts) const
{
    const double pitch = layouts.linePitch();
    if (layouts.count() == 0)
        return 0;
    if (m_lineFraction < 0)
        return m_lineFraction * pitch;
    const int paragraph = paragraphHolding(layouts, m_lineStart);
    const QTextLayout &text = layouts.layoutAt(paragraph);
    const int local = int(std::max<qint64>(0, m_lineStart - layouts.start(paragraph)));
    const QTextLine line = text.lineForTextPosition(std::min(local, int(text.text().size())));
    const int lineNumber = line.isValid() ? line.lineNumber() : std::max(0, text.lineCount() - 1);
    return layouts.top(paragraph) + (lineNumber + m_lineFraction) * pitch;
}
