#pragma once
// The text at one row of the script view, held as a line of the text (the character that starts
// it) and how far down that line the row falls, so that after a relayout (another font size,
// line height, width) the same line can be brought back to the same row: the reader keeps the
// place instead of the scroll offset's pixels.
//
//   const auto place = ViewportTextPlace::at(layouts, offset + readingTop - paddingTop);
//   layouts.layout(...);   // new style
//   position.jumpTo(place->textY(layouts) + paddingTop - readingTop);
#include "teleprompter/layout/ScriptParagraphLayouts.h"

#include <optional>

class ViewportTextPlace
{
public:
    // The place at y below the top of the text (negative above it); none without a layout.
    static std::optional<ViewportTextPlace> at(const ScriptParagraphLayouts &layouts, double y);

    // Where the place lies in layouts: the same fraction of the line that holds the character.
    double textY(const ScriptParagraphLayouts &layouts) const;

    qint64 lineStart() const { return m_lineStart; }
    // 0 at the line's top, 1 at its bottom; negative above the first line.
    double lineFraction() const { return m_lineFraction; }

private:
    ViewportTextPlace(qint64 lineStart, double lineFraction) : m_lineStart(lineStart), m_lineFraction(lineFraction) {}

    qint64 m_lineStart = 0;
    double m_lineFraction = 0;
};
