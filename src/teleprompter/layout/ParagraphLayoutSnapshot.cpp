/*
 * Fills a snapshot from a style and its surroundings, and computes the reading point by linear
 * interpolation.
 */
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"

#include <algorithm>

ParagraphLayoutSnapshot paragraphLayoutProbe(const PrompterTextStyle &style, Qt::LayoutDirection textDirection,
                                             const std::optional<QLocale> &locale, std::optional<double> textScale)
{
    ParagraphLayoutSnapshot snapshot;
    snapshot.textDirection = textDirection;
    snapshot.locale = locale;
    snapshot.textScale = textScale.value_or(1.0);
    // The strut takes the unscaled font size; the text scale is kept apart and multiplied in when
    // the pitch is computed.
    snapshot.strut = ParagraphStrut{style.fontSize, style.heightFactor};
    snapshot.widthBasis = TextWidthBasis::parent;
    return snapshot;
}

double readingPointFraction(double x)
{
    // Halfway along the line gives 0.46. The clamp bounds the result, not x, so an x outside 0..1
    // still stays within one line height.
    return std::clamp(0.4 + 0.12 * x, 0.0, 1.0);
}
