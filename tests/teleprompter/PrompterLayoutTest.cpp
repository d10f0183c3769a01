/*
 * Checks the arithmetic that places the script text in the prompter view, and the layout options
 * that feed it. The geometry takes a spec, the visibility of the controls, font values and the
 * view size, and gives the reading area, the scroll anchor, the text column and the paddings.
 * Unusable numbers are replaced by 0 or a default instead of spreading through the result. The
 * spec comes from the app settings, whose text values are parsed by exact name, with a default for
 * anything unknown.
 */
#include "settings/AppSettings.h"
#include "teleprompter/layout/PrompterLayoutGeometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The inputs come first, then the expected results in the order they are checked.
struct GeometryCase {
    const char *name;
    PrompterLayoutSpec spec;
    bool chrome;
    // Height comes before width, as in computeLayoutGeometry and unlike QSizeF.
    double fontSize, factor, height, width;
    double readingTop, readingBottom, anchorY, paddingTop, paddingBottom, blockLeft, blockWidth, lineHeight;
};

PrompterLayoutSpec withBand(PrompterReadingBandPosition band)
{
    // The other fields keep their defaults, so a case differs from the plain one in a single
    // option.
    PrompterLayoutSpec spec;
    spec.readingBand = band;
    return spec;
}

PrompterLayoutSpec withWidth(int percent, double margin)
{
    PrompterLayoutSpec spec;
    // The percentage limits the column and the margin applies to both sides. At 60 percent of 1000
    // the column is 600 wide and starts at 200; at 100 percent the margins decide.
    spec.maxLineWidthPercent = percent;
    spec.horizontalMargin = margin;
    return spec;
}

TEST(PrompterLayoutGeometry, ReadingAreaAnchorColumnAndPaddings)
{
    using B = PrompterReadingBandPosition;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // First row: the controls take 88 at both ends, leaving 88..712 with the anchor at 400. A line
    // is 28 × 1.8 = 50.4 high, so the padding is 400 - 25.2 = 374.8, which puts the middle of the
    // first line on the anchor before any scrolling. The padding does not go below the edge of the
    // reading area: at height 220 it is 88, not 84.8. At height 100 the two edges would cross, so
    // both sit at 50. Two margins of 480 do not fit in 900, which leaves an empty column at the
    // middle, 450.
    const GeometryCase cases[] = {
        {"controls shown", {}, true, 28, 1.8, 800, 1000, 88, 712, 400, 374.8, 374.8, 24, 952, 50.4},
        {"controls hidden", {}, false, 28, 1.8, 800, 1000, 0, 800, 400, 374.8, 374.8, 24, 952, 50.4},
        {"band top", withBand(B::top), false, 28, 1.8, 800, 1000, 0, 800, 200, 174.8, 574.8, 24, 952, 50.4},
        {"band bottom", withBand(B::bottom), false, 28, 1.8, 800, 1000, 0, 800, 600, 574.8, 174.8, 24, 952, 50.4},
        {"height 100 with controls", {}, true, 28, 1.8, 100, 1000, 50, 50, 50, 50, 50, 24, 952, 50.4},
        // A 44 px reading area: the anchor is clamped to the area itself, not half a line inside it.
        {"area lower than a line", {}, true, 28, 1.8, 220, 1000, 88, 132, 110, 88, 88, 24, 952, 50.4},
        {"60 percent column", withWidth(60, 24), false, 28, 1.8, 800, 1000, 0, 800, 400, 374.8, 374.8, 200, 600, 50.4},
        {"margin wider than the view", withWidth(100, 480), false, 28, 1.8, 800, 900, 0, 800, 400, 374.8, 374.8, 450, 0,
         50.4},
        {"factor 0 is 1.8", {}, false, 28, 0, 800, 1000, 0, 800, 400, 374.8, 374.8, 24, 952, 50.4},
        {"negative factor is 1.8", {}, false, 28, -2, 800, 1000, 0, 800, 400, 374.8, 374.8, 24, 952, 50.4},
        {"NaN factor is 1.8", {}, false, 28, nan, 800, 1000, 0, 800, 400, 374.8, 374.8, 24, 952, 50.4},
        {"NaN font is 0", {}, false, nan, 1.8, 800, 1000, 0, 800, 400, 400, 400, 24, 952, 0},
        {"infinite height is 0", {}, true, 28, 1.8, inf, 1000, 0, 0, 0, 0, 0, 24, 952, 50.4},
        {"negative width is 0", {}, false, 28, 1.8, 800, -5, 0, 800, 400, 374.8, 374.8, 0, 0, 50.4},
    };
    for (const GeometryCase &c : cases) {
        // Adds the name of the row to each failure inside the loop.
        SCOPED_TRACE(c.name);
        const PrompterLayoutGeometry g =
            computeLayoutGeometry(c.spec, c.chrome, c.fontSize, c.factor, c.height, c.width);
        // A tolerance is needed because values such as 28 × 1.8 have no exact binary form.
        EXPECT_NEAR(g.readingTop, c.readingTop, 1e-9);
        EXPECT_NEAR(g.readingBottom, c.readingBottom, 1e-9);
        EXPECT_NEAR(g.anchorY, c.anchorY, 1e-9);
        EXPECT_NEAR(g.paddingTop, c.paddingTop, 1e-9);
        EXPECT_NEAR(g.paddingBottom, c.paddingBottom, 1e-9);
        EXPECT_NEAR(g.textBlockLeft, c.blockLeft, 1e-9);
        EXPECT_NEAR(g.textBlockWidth, c.blockWidth, 1e-9);
        EXPECT_NEAR(g.lineHeight, c.lineHeight, 1e-9);
        // The tolerance above would let a tiny negative width through; this check does not.
        EXPECT_GE(g.textBlockWidth, 0);
    }
}

TEST(PrompterLayoutGeometry, TheViewUsesItsStyleOrTheDefaults)
{
    // QSizeF takes the width first, so this is the 800 high, 1000 wide view used in the calls
    // below.
    const QSizeF size(1000, 800);
    PrompterTextStyle style;
    style.fontSize = 40;
    style.heightFactor = 1.5;
    // Exact equality works here, since both sides run the same calculation on the same inputs.
    EXPECT_EQ(layoutGeometryForView({}, true, style, size), computeLayoutGeometry({}, true, 40, 1.5, 800, 1000));
    // Without a style the size 28 and the height factor 1.8 are used.
    EXPECT_EQ(layoutGeometryForView({}, false, std::nullopt, size),
              computeLayoutGeometry({}, false, 28, 1.8, 800, 1000));
    EXPECT_TRUE(isViewportUsable(size));
    // Both sides must be above zero; a single bad one makes the view unusable.
    EXPECT_FALSE(isViewportUsable(QSizeF(0, 800)));
    EXPECT_FALSE(isViewportUsable(QSizeF(1000, -1)));
    EXPECT_EQ(positiveFiniteOrZero(-0.5), 0);
    EXPECT_EQ(positiveFiniteOrZero(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(positiveFiniteOrZero(3.5), 3.5);
}

TEST(PrompterLayoutSpec, NamesParseExactlyAndTextFormsReadBack)
{
    EXPECT_EQ(parseReadingBandPosition(QStringLiteral("top")), PrompterReadingBandPosition::top);
    EXPECT_EQ(parseReadingBandPosition(QStringLiteral("bottom")), PrompterReadingBandPosition::bottom);
    EXPECT_EQ(parseScriptParagraphSpacing(QStringLiteral("loose")), ScriptParagraphSpacing::loose);
    EXPECT_EQ(parseScriptParagraphSpacing(QStringLiteral("compact")), ScriptParagraphSpacing::compact);
    EXPECT_EQ(parsePrompterTextAlign(QStringLiteral("center")), PrompterTextAlign::center);
    // Parsing is case-sensitive, and a null string behaves like an empty one. Unknown names give
    // the default without an error.
    for (const QString &odd : {QStringLiteral("Top"), QString(), QStringLiteral(""), QStringLiteral("CENTER")}) {
        EXPECT_EQ(parseReadingBandPosition(odd), PrompterReadingBandPosition::middle);
        EXPECT_EQ(parseScriptParagraphSpacing(odd), ScriptParagraphSpacing::standard);
        EXPECT_EQ(parsePrompterTextAlign(odd), PrompterTextAlign::start);
    }
    // Pins the numeric values, which would shift if an enumerator were inserted before these.
    EXPECT_EQ(int(PrompterReadingBandPosition::bottom), 2);
    EXPECT_EQ(int(ScriptParagraphSpacing::loose), 2);
    EXPECT_EQ(toString(PrompterTextAlign::center), QStringLiteral("PrompterTextAlign.center"));

    // Doubles are written with a decimal even when whole (24.0), while the integer percentage is
    // not (100).
    EXPECT_EQ(PrompterLayoutSpec().toString(),
              QStringLiteral("PrompterLayoutSpec(maxLineWidthPercent: 100, horizontalMargin: 24.0, readingBand: "
                             "PrompterReadingBandPosition.middle, letterSpacing: 0.5, paragraphSpacing: "
                             "ScriptParagraphSpacing.standard, textAlign: PrompterTextAlign.start)"));
    // The text block is printed as left and right edges, 24 and 24 + 952 = 976, not as left and
    // width.
    EXPECT_EQ(computeLayoutGeometry({}, true, 28, 1.8, 800, 1000).toString(),
              QStringLiteral("PrompterLayoutGeometry(viewport: 1000.0x800.0, fontSize: 28.0, lineHeight: 50.4, "
                             "chromeVisible: true, reading: 88.0..712.0, anchorY: 400.0, textBlock: 24.0..976.0, "
                             "padding: 374.8/374.8)"));
}

TEST(PrompterLayoutSpec, ComesFromTheSettings)
{
    AppSettings settings;
    settings.prompterMaxLineWidthPercent = 70;
    settings.prompterHorizontalMargin = 48;
    settings.prompterReadingBand = QStringLiteral("top");
    settings.prompterLetterSpacing = 1.5;
    settings.prompterParagraphSpacingPolicy = QStringLiteral("loose");
    // An unknown name in the settings falls back to start, as in the parser, and does not affect
    // the other fields.
    settings.prompterTextAlign = QStringLiteral("bogus");
    const PrompterLayoutSpec spec = layoutSpecFromSettings(settings);
    EXPECT_EQ(spec, (PrompterLayoutSpec{70, 48, PrompterReadingBandPosition::top, 1.5, ScriptParagraphSpacing::loose,
                                        PrompterTextAlign::start}));
    // A copy that differs in letter spacing alone must compare unequal, or a change of that
    // setting would go unnoticed.
    PrompterLayoutSpec other = spec;
    other.letterSpacing = 1.0;
    EXPECT_NE(spec, other);
}

} // namespace
