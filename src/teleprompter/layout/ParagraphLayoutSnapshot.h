#pragma once
// The layout parameters of a prompter view's text beyond the style itself: direction, locale,
// text scale, a strut made from the base style (the least line pitch) and the width basis. Two
// snapshots are compared by value; a different one means the text is laid out again.
#include "teleprompter/layout/PrompterTextStyle.h"

#include <QLocale>
#include <optional>

enum class TextWidthBasis { parent, longestLine };

struct ParagraphStrut {
    double fontSize = 0;
    double heightFactor = 0;

    double pitch() const { return fontSize * heightFactor; }
    friend bool operator==(const ParagraphStrut &, const ParagraphStrut &) = default;
};

struct ParagraphLayoutSnapshot {
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    std::optional<QLocale> locale;
    double textScale = 1.0;
    std::optional<ParagraphStrut> strut;
    TextWidthBasis widthBasis = TextWidthBasis::parent;

    friend bool operator==(const ParagraphLayoutSnapshot &, const ParagraphLayoutSnapshot &) = default;
};

// The snapshot of a view from its ambient direction, locale and text scale (1.0 when none) and
// its base text style, with width basis parent.
ParagraphLayoutSnapshot paragraphLayoutProbe(const PrompterTextStyle &style,
                                             Qt::LayoutDirection textDirection = Qt::LeftToRight,
                                             const std::optional<QLocale> &locale = std::nullopt,
                                             std::optional<double> textScale = std::nullopt);

// Where in a line the reading point sits, in line heights below the glyph top, for a horizontal
// position x in 0..1 of the column: 0.40 at the left edge, 0.52 at the right, so the scroll
// creeps forward along a line instead of stepping once per line.
double readingPointFraction(double x);
