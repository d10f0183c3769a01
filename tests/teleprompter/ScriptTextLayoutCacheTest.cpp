/*
 * Lays out prompter text at a fixed line pitch and checks the positions the cache reports against
 * the glyph boxes of the layout itself. The fixture gives each test a fresh cache and a style with
 * a 48 px pitch, which the expected numbers are based on. Position queries lay the text out on
 * demand and store it under a caller's key, the width and the snapshot; later queries reuse it
 * while these stay the same. The last test draws the layout into an image for a person to look at.
 */
#include "teleprompter/scroll/ScriptTextLayoutCache.h"
#include "core/Clock.h"
#include "support/FakeClock.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class ScriptTextLayoutCacheTest : public ::testing::Test
{
protected:
    // Font size 32 times height factor 1.5 gives the 48 px pitch.
    HighlightedText rootOf(const QString &text) const
    {
        PrompterTextStyle style;
        style.fontSize = 32;
        style.heightFactor = 1.5; // a 48 px line pitch
        return HighlightedText{text, style, {}};
    }

    // The order matters: members are initialised as declared, and the cache is built from the
    // clock and the diagnostics.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ScriptLayoutDiagnostics> diagnostics = std::make_shared<ScriptLayoutDiagnostics>();
    ScriptTextLayoutCache cache{clock, diagnostics};
};

TEST_F(ScriptTextLayoutCacheTest, LinesStackAtThePitchAndParagraphsFollowEachOther)
{
    const HighlightedText root = rootOf(QStringLiteral("first line\n\nthird 今天天气很好 line"));
    cache.layoutScriptText(root, QStringLiteral("k"), 600);
    const PrompterTextLayout &layout = *cache.textLayout();
    EXPECT_DOUBLE_EQ(layout.linePitch(), 48);
    ASSERT_EQ(layout.paragraphCount(), 3);
    EXPECT_DOUBLE_EQ(layout.paragraphTop(1), 48);
    EXPECT_DOUBLE_EQ(layout.paragraphTop(2), 96) << "a blank line takes one pitch";

    // The glyphs sit inside their line box, the extra leading shared above and below.
    const QRectF first = layout.glyphBoxes(0, 1).first();
    EXPECT_GT(first.top(), 0);
    EXPECT_LT(first.bottom(), 48);
    EXPECT_GT(first.width(), 0);
    // The character is in the third paragraph, so its box must lie between 96 and 144, two and
    // three pitches down.
    const qint64 han = root.text.indexOf(QStringLiteral("今"));
    const QRectF chinese = layout.glyphBoxes(han, han + 1).first();
    EXPECT_GE(chinese.top(), 96);
    EXPECT_LT(chinese.bottom(), 144);
    EXPECT_GT(chinese.width(), 20) << "a CJK font draws the Chinese characters";

    EXPECT_EQ(cache.charIndexAtY(root, QStringLiteral("k"), -5, root.text.size(), 600), 0);
    // A y of 100 falls in the third line, which starts at index 12: ten characters, their line
    // break, then the break of the blank line. A y above the text gives index 0, and a point far
    // past the end gives the text's length.
    EXPECT_EQ(cache.charIndexAtY(root, QStringLiteral("k"), 100, root.text.size(), 600), 12);
    EXPECT_EQ(cache.charIndexAtOffset(root, QStringLiteral("k"), QPointF(9999, 9999), root.text.size(), 600),
              root.text.size());
}

// The fraction is 0.40 plus 0.12 times the position along the line, kept between 0 and 1. A
// position of 5 gives 1.00, and -9 would give -0.68 and is raised to 0.
TEST_F(ScriptTextLayoutCacheTest, TheReadingPointCreepsFromPointFourToPointFiveTwoOfALineAlongIt)
{
    EXPECT_DOUBLE_EQ(readingPointFraction(0), 0.40);
    EXPECT_DOUBLE_EQ(readingPointFraction(1), 0.52);
    EXPECT_DOUBLE_EQ(readingPointFraction(5), 0.52 + 0.48) << "clamped to 1";
    EXPECT_DOUBLE_EQ(readingPointFraction(-9), 0.0);

    const HighlightedText root = rootOf(QString(QStringLiteral("word ")).repeated(60));
    const double width = 500;
    const double atStart = cache.estimateReadingY(root, QStringLiteral("k"), 0, width);
    const PrompterTextLayout &layout = *cache.textLayout();
    const double glyphTop = layout.glyphBoxes(0, 1).first().top();
    EXPECT_NEAR(atStart, glyphTop + 48 * 0.40, 1e-6) << "the caret at the column's left edge";

    double previous = atStart;
    qint64 lineEnd = 0;
    for (qint64 anchor = 1; anchor < 60; ++anchor) {
        const double y = cache.estimateReadingY(root, QStringLiteral("k"), anchor, width);
        // The position along the line is the right edge of the character before the anchor,
        // divided by the column width.
        const QRectF box = *cache.lastBoxBeforeChar(anchor);
        EXPECT_NEAR(y, box.top() + 48 * readingPointFraction(std::clamp(box.right() / width, 0.0, 1.0)), 1e-6);
        // A lower box means the text has wrapped. The loop stops before storing this value, so the
        // last one kept belongs to the end of the first line.
        if (box.top() > glyphTop) {
            lineEnd = anchor;
            break;
        }
        EXPECT_GE(y, previous) << "moves on along the line";
        previous = y;
    }
    ASSERT_GT(lineEnd, 0) << "the text wraps";
    // The limit is 3.84 px below the start. At 0.12 of a line over the full width, that takes a
    // position more than two thirds of the way along.
    EXPECT_GT(previous, atStart + 48 * 0.08) << "near the right edge the point is over half a line down";
}

// The check takes a key and a width but no text, so a caller must change the key when the text
// changes.
TEST_F(ScriptTextLayoutCacheTest, LaysOutAgainOnlyForAnotherKeyWidthOrSnapshot)
{
    const HighlightedText root = rootOf(QStringLiteral("one two three"));
    EXPECT_TRUE(cache.needsScriptTextLayout(QStringLiteral("k"), 400));
    // Asking for a reading position lays the text out as a side effect, which is why the next
    // check finds nothing to do.
    cache.estimateReadingY(root, QStringLiteral("k"), 3, 400);
    EXPECT_FALSE(cache.needsScriptTextLayout(QStringLiteral("k"), 400));
    EXPECT_TRUE(cache.needsScriptTextLayout(QStringLiteral("k2"), 400));
    EXPECT_TRUE(cache.needsScriptTextLayout(QStringLiteral("k"), 401));
    cache.setSnapshot(paragraphLayoutProbe(root.style, Qt::LeftToRight, std::nullopt, 1.0));
    EXPECT_TRUE(cache.needsScriptTextLayout(QStringLiteral("k"), 400)) << "a strut is a new snapshot";
    // A second, separately built snapshot with the same values; comparing by identity would lay
    // out the text again each time.
    cache.setSnapshot(paragraphLayoutProbe(root.style, Qt::LeftToRight, std::nullopt, 1.0));
    cache.estimateReadingY(root, QStringLiteral("k"), 3, 400);
    EXPECT_FALSE(cache.needsScriptTextLayout(QStringLiteral("k"), 400)) << "equal snapshots compare equal";

    // The text has 13 characters, so 99 has no position and gives 0. An empty text differs: its
    // start is a valid position, 48 times 0.4, or 19.2 px.
    EXPECT_EQ(cache.estimateReadingY(root, QStringLiteral("k"), 99, 400), 0) << "outside the text";
    EXPECT_DOUBLE_EQ(cache.estimateReadingY(rootOf(QString()), QStringLiteral("empty"), 0, 400), 48 * 0.4)
        << "an empty text reads at its start";
    EXPECT_EQ(cache.textLayout()->paragraphCount(), 0) << "an empty text has no paragraphs";
    cache.clear();
    EXPECT_FALSE(cache.hasLayout());
}

// The emoji takes the two units 3 and 4, so the character before anchor 5 begins at 3. Measuring
// unit 4 alone would take half of a pair.
TEST_F(ScriptTextLayoutCacheTest, ASurrogatePairBeforeTheAnchorIsMeasuredWhole)
{
    const HighlightedText root = rootOf(QStringLiteral("go \U0001F600 now"));
    cache.layoutScriptText(root, QStringLiteral("k"), 600);
    const QRectF pair = *cache.lastBoxBeforeChar(5);
    EXPECT_EQ(pair, cache.textLayout()->glyphBoxes(3, 5).first());
    EXPECT_GT(pair.width(), 10);
    EXPECT_FALSE(cache.lastBoxBeforeChar(0).has_value());
}

TEST_F(ScriptTextLayoutCacheTest, DrawsWhereItMeasures)
{
    // A look at the layout: boxes of every fourth character outlined over the drawn text.
    const HighlightedText root = rootOf(
        QStringLiteral("The line being read stays at one height.\n今天我们讨论提词器。\nAnd then it glides on."));
    cache.layoutScriptText(root, QStringLiteral("k"), 420);
    const PrompterTextLayout &layout = *cache.textLayout();
    // The column of 420 gets a margin of 10 on each side, and everything below is drawn shifted by
    // the same 10 so that boxes, lines and glyphs can be compared.
    QImage image(440, int(layout.height()) + 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    for (int p = 0; p < layout.paragraphCount(); ++p)
        layout.paragraphLayout(p).draw(&painter, QPointF(10, 10 + layout.paragraphTop(p)));
    painter.setPen(QColor(255, 200, 0));
    for (qint64 i = 0; i < root.text.size(); i += 4) {
        for (const QRectF &box : layout.glyphBoxes(i, i + 1))
            painter.drawRect(box.translated(10, 10));
    }
    painter.setPen(QColor(80, 160, 255));
    for (double y = 0; y <= layout.height(); y += layout.linePitch())
        painter.drawLine(QPointF(0, 10 + y), QPointF(440, 10 + y));
    // Painting on the image must be finished before it is saved.
    painter.end();
    EXPECT_TRUE(image.save(screenshotPath(QStringLiteral("prompter_text_layout.png"))));
}

} // namespace
