// The pure pieces of the script view: sentence starts, highlight geometry and its morphs,
// catch-up pacing, paragraph records and keys, the progress marker and the mirror.
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/layout/MirrorTransform.h"
#include "teleprompter/layout/ScriptParagraphs.h"
#include "teleprompter/scriptview/CatchUpPacing.h"
#include "teleprompter/scriptview/HighlightGeometry.h"
#include "teleprompter/scriptview/ProgressMarker.h"

#include <gtest/gtest.h>

TEST(SentenceBoundaries, StartOfTheSentenceBeforeAnIndex)
{
    const QString en = QStringLiteral("One two. Three four, five\nSix");
    struct Case {
        QString text;
        qint64 index;
        qint64 expected;
    };
    // A comma separates just as a full stop does. The result can lie after the index, as for 8,
    // because whitespace after a separator belongs to neither sentence. Full-width punctuation
    // needs no space after it, and when only whitespace follows, as in the last row, the result is
    // the text's length, 5, which is not a valid character index.
    const QList<Case> cases{
        {en, 12, 9},   // inside "Three": after ". "
        {en, 7, 0},    // on the full stop: the sentence it ends
        {en, 8, 9},    // on the space after it
        {en, 9, 9},    // just after the separator and its space
        {en, 23, 21},  // after the comma, whitespace skipped
        {en, 27, 26},  // after the line feed
        {en, 500, 26}, // clamped to the last character
        {en, -4, 0},   {QString(), 3, 0}, {QStringLiteral("你好。今天，天气"), 6, 6}, {QStringLiteral("A.   "), 4, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sentenceStartBefore(c.text, c.index), c.expected) << c.text.toStdString() << " @" << c.index;
    // A negative start counts as 0, and a run of whitespace up to the end gives the length of the
    // text.
    EXPECT_EQ(skipWhitespaceFrom(QStringLiteral(" \t\r\nx"), -3), 4);
    EXPECT_EQ(skipWhitespaceFrom(QStringLiteral("ab  "), 2), 4);
}

TEST(HighlightGeometryMath, VisibilityBoundsAndTrim)
{
    HighlightGeometry g{{QRectF(10, 0, 50, 20), QRectF(0, 40, 30, 20)}, 36, 5, 20};
    EXPECT_TRUE(isHighlightVisible(g));
    // The bounds are the union of both rectangles: the right edge 60 comes from the first, the
    // left edge 0 and the bottom 60 from the second.
    EXPECT_EQ(*highlightBounds(g), QRectF(0, 0, 60, 60));
    // A line height of zero hides the highlight even though its rectangles are still there.
    g.lineHeight = 0;
    EXPECT_FALSE(isHighlightVisible(g));
    EXPECT_FALSE(highlightBounds(g));

    const QString text = QStringLiteral("  ab c \n");
    // The end is exclusive: "ab c" fills indices 2 to 5, so the range is 2 to 6 and the inner
    // space stays. Bounds outside the text are clamped, while a blank or reversed range gives no
    // value.
    EXPECT_EQ(trimRangeWhitespace(0, 8, text), std::make_optional(std::pair<qint64, qint64>(2, 6)));
    EXPECT_EQ(trimRangeWhitespace(-5, 100, text), std::make_optional(std::pair<qint64, qint64>(2, 6)));
    EXPECT_FALSE(trimRangeWhitespace(6, 8, text));
    EXPECT_FALSE(trimRangeWhitespace(5, 3, text));
}

TEST(HighlightGeometryMath, MorphsGrowAndShrinkAtTheirEdgesAndStayOnePixelThick)
{
    const QList<QRectF> one{QRectF(0, 0, 100, 20)};
    const QList<QRectF> two{QRectF(0, 0, 100, 20), QRectF(0, 40, 60, 20)};
    EXPECT_EQ(bestRectShift(one, two), 0);
    // Growing: the extra rectangle starts as a sliver at its own left edge.
    auto [a, b] = alignHighlightRects(one, two);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[1], QRectF(0, 40, 0, 20));
    // Shrinking: the extra one goes into its right edge.
    auto [c, d] = alignHighlightRects(two, one);
    EXPECT_EQ(d[1], QRectF(60, 40, 0, 20));
    const QList<QRectF> half = lerpHighlightRects(one, two, 0.5);
    ASSERT_EQ(half.size(), 2);
    // The second rectangle grows from width 0 to 60, so halfway it is 30 wide.
    EXPECT_DOUBLE_EQ(half[1].width(), 30);
    // Never thinner than a pixel, even from a sliver.
    const QList<QRectF> start = lerpHighlightRects(one, two, 0.001);
    // Plain interpolation would give 60 x 0.001 = 0.06 px here, which the minimum raises to 1.
    EXPECT_GE(start[1].width(), 1.0);
    // At both ends the original lists come back as they were, without the padding slivers added
    // for the morph, so the count here is one rectangle and not two.
    EXPECT_EQ(lerpHighlightRects(one, two, 0), one);
    EXPECT_EQ(lerpHighlightRects(one, two, 1), two);
    EXPECT_EQ(lerpHighlightRects({}, two, 0.5), two);

    // Four lines moved down by one line: the best shift is one line, not zero.
    QList<QRectF> four, moved;
    for (int i = 0; i < 4; ++i) {
        four.append(QRectF(0, i * 40, 300, 20));
        moved.append(QRectF(0, (i + 1) * 40, 300, 20));
    }
    // Rectangle i of the moved list equals rectangle i + 1 of the first, so three of the four
    // match exactly at a shift of one. The sign depends on the direction in which the shift is
    // counted and is left open.
    EXPECT_EQ(std::abs(bestRectShift(four, moved)), 1);

    const HighlightGeometry from{one, 30, 10, 20};
    const HighlightGeometry to{one, 40, 20, 40};
    const HighlightGeometry mid = lerpHighlightGeometry(from, to, 0.5);
    EXPECT_DOUBLE_EQ(mid.lineHeight, 35);
    EXPECT_EQ(mid.startIndex, 15);
    EXPECT_EQ(mid.endIndex, 30);
}

TEST(HighlightGeometryMath, EaseAndClipRadius)
{
    EXPECT_DOUBLE_EQ(highlightEase(-1), 0);
    EXPECT_DOUBLE_EQ(highlightEase(2), 1);
    EXPECT_GT(highlightEase(0.5), 0.5); // ease-out runs ahead
    const QPainterPath path = buildHighlightClipPath({{QRectF(0, 0, 100, 20)}, {QRectF(0, 0, 100, 20)}, 1});
    // Radius 6 on a 20 px rectangle: the corner point is outside, a point 6 px in is inside.
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(6, 6)));
    // The radius grows with the height. With a radius of 6 the point (2.5, 2.5) would be inside
    // the curve; for it to fall outside, the radius must be above about 8.5.
    const QPainterPath tall = buildHighlightClipPath({{QRectF(0, 0, 100, 50)}, {QRectF(0, 0, 100, 50)}, 1});
    EXPECT_FALSE(tall.contains(QPointF(2.5, 2.5)));
    EXPECT_TRUE(tall.contains(QPointF(10, 10)));
    HighlightClipper clip{{QRectF(0, 0, 1, 1)}, {}, 0.5};
    EXPECT_FALSE(shouldReclipHighlight(clip, clip));
    // Only the progress differs, which is enough to need a new clip.
    HighlightClipper other = clip;
    other.progress = 0.6;
    EXPECT_TRUE(shouldReclipHighlight(clip, other));
}

TEST(HighlightMigrationRules, MorphAndLineChangeDecisions)
{
    auto geo = [](QList<QRectF> rects) { return HighlightGeometry{rects, 57.6, 0, 10}; };
    // Gives the morph decision first and the line change second. Both rules take the next
    // highlight before the shown one, the reverse of this lambda's own order.
    auto decide = [](const HighlightGeometry &shown, const HighlightGeometry &next) {
        return std::pair{shouldMorphHighlight(highlightBounds(next), int(next.rects.size()), next.rects,
                                              isHighlightVisible(next), highlightBounds(shown), int(shown.rects.size()),
                                              shown.rects, isHighlightVisible(shown)),
                         isLineChangeMove(highlightBounds(next), int(next.rects.size()), highlightBounds(shown),
                                          int(shown.rects.size()))};
    };
    // Tight boxes 38 px high on a 57.6 px pitch.
    const HighlightGeometry along1 = geo({QRectF(100, 10, 200, 38)});
    // Moved 80 px to the right on the same line, so it morphs without counting as a line change.
    const HighlightGeometry along2 = geo({QRectF(180, 10, 200, 38)});
    EXPECT_EQ(decide(along1, along2), std::pair(true, false));
    // The top goes from 10 to 67.6, exactly one pitch of 57.6 lower.
    const HighlightGeometry nextLine = geo({QRectF(120, 67.6, 200, 38)});
    EXPECT_EQ(decide(along1, nextLine), std::pair(true, true));
    // Growing from the end of one line onto the next.
    const HighlightGeometry endOfLine = geo({QRectF(600, 10, 200, 38)});
    // The first rectangle has not moved; the added one on the next line is what makes this a line
    // change.
    const HighlightGeometry wrapped = geo({QRectF(600, 10, 200, 38), QRectF(0, 67.6, 150, 38)});
    EXPECT_EQ(decide(endOfLine, wrapped), std::pair(true, true));
    // Three becoming six cannot morph.
    QList<QRectF> three, six;
    for (int i = 0; i < 6; ++i) {
        if (i < 3)
            three.append(QRectF(0, i * 57.6, 700, 38));
        six.append(QRectF(0, i * 57.6, 700, 38));
    }
    EXPECT_FALSE(decide(geo(three), geo(six)).first);
    // A highlight going away always morphs.
    EXPECT_TRUE(decide(along1, HighlightGeometry{}).first);
}

TEST(CatchUpPacing, DurationsAndSweepFocus)
{
    const CatchUpPacing &word = catchUpPacingFor(QStringLiteral("en-US"));
    // The leading space and mixed case check that the language tag is normalised before it is
    // matched.
    const CatchUpPacing &cjk = catchUpPacingFor(QStringLiteral(" ZH-cn"));
    EXPECT_EQ(word.name, QStringLiteral("word"));
    EXPECT_EQ(cjk.name, QStringLiteral("cjk"));
    EXPECT_EQ(catchUpPacingFor(QStringLiteral("ja")).name, QStringLiteral("cjk"));
    struct Case {
        qint64 delta;
        bool active;
        const CatchUpPacing *pacing;
        int ms;
    };
    // A duration of 0 means no sweep. Word pacing tops out at 450 ms, and its shortest sweep is
    // 100 ms from rest but 50 when one is already active. For CJK, 7 characters in 127 ms and 5 in
    // 91 fit about 18 ms each; 2 would then take about 36 and are raised to 50. Five characters
    // sweep only if a sweep is already active.
    const QList<Case> cases{
        {30, false, &word, 450}, {50, false, &word, 450}, {1, false, &word, 100}, {1, true, &word, 50},
        {81, true, &word, 0},    {0, true, &word, 0},     {7, false, &cjk, 127},  {5, false, &cjk, 0},
        {5, true, &cjk, 91},     {2, true, &cjk, 50},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catchUpDuration(c.delta, c.active, *c.pacing), c.ms) << c.delta << " " << c.active;

    EXPECT_EQ(lerpCharIndex(100, 130, 0.5), 115);
    EXPECT_EQ(lerpCharIndex(100, 130, -1), 100);
    EXPECT_EQ(lerpCharIndex(100, 130, 1.5), 130);
    const VisualFocusState from{90, 100, 156, 1000};
    const VisualFocusState target{110, 130, 186, 1000};
    // 115 is halfway from 100 to 130, so the first index is halfway from 90 to 110. The predicted
    // end keeps the target's lead of 186 - 130 = 56, giving 171.
    EXPECT_EQ(catchUpFocusAt(from, 115, target), (VisualFocusState{100, 115, 171, 1000}));
    // No lead in the target: 36; clamped to the text.
    EXPECT_EQ(catchUpFocusAt(from, 990, VisualFocusState{0, 995, 995, 1000}), (VisualFocusState{1, 990, 1000, 1000}));
}

TEST(ScriptParagraphs, RecordsKeysAndIdleReset)
{
    EXPECT_TRUE(buildParagraphRecords(ScriptContent{}).isEmpty());
    // The break list holds the index where each later paragraph starts. A record's end is
    // exclusive and leaves out the line feed, so "a" is 0 to 1 and "b" begins at 2.
    const QList<ParagraphRecord> records = buildParagraphRecords(ScriptContent{QStringLiteral("a\nb"), {}, {2}});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (ParagraphRecord{0, 0, 1, QStringLiteral("a")}));
    EXPECT_EQ(records[1], (ParagraphRecord{1, 2, 3, QStringLiteral("b")}));
    EXPECT_EQ(buildParagraphRecords(ScriptContent{QStringLiteral("abc"), {}, {}}).size(), 1);

    const ScriptContent content{QStringLiteral("Hello there."), {}, {}};
    const PrompterTextStyle style;
    const QString key = buildLayoutKey(style, true, content, {}, QSizeF(1000, 800));
    // Just the readable tail of the key is compared. Sizes are written with one decimal, so a view
    // one pixel taller gets a different key and with it a new layout.
    EXPECT_TRUE(key.endsWith(QStringLiteral("-1000.0-800.0-28.0-1.8-100-24.0-middle-0.5-standard-start-chrome=true")))
        << key.toStdString();
    EXPECT_NE(key, buildLayoutKey(style, true, content, {}, QSizeF(1000, 801)));
    EXPECT_NE(key, buildLayoutKey(style, false, content, {}, QSizeF(1000, 800)));
    EXPECT_EQ(buildHighlightKey(QStringLiteral("k"), 3, 9, true), QStringLiteral("k-3-9-true"));

    // The base case is a move to 0 from 40. Each line after it changes one argument, and that
    // alone is enough to rule out a reset.
    EXPECT_TRUE(isIdleResetToTop(false, false, 0, 40, false, false));
    EXPECT_FALSE(isIdleResetToTop(false, false, 0, 0, false, false));
    EXPECT_FALSE(isIdleResetToTop(false, false, 0, 40, false, true));
    EXPECT_FALSE(isIdleResetToTop(false, true, 0, 40, false, false));

    const QList<ParagraphRecord> three = buildParagraphRecords(ScriptContent{QStringLiteral("aa\nbb\ncc"), {}, {3, 6}});
    // Either index can supply the position while the other is 0: 4 falls in "bb" and 7 in "cc". An
    // index past the end gives the last paragraph, and an empty list gives 0.
    EXPECT_EQ(currentParagraphIndex(three, 0, 0), 0);
    EXPECT_EQ(currentParagraphIndex(three, 0, 4), 1);
    EXPECT_EQ(currentParagraphIndex(three, 7, 0), 2);
    EXPECT_EQ(currentParagraphIndex(three, 0, 99), 2);
    EXPECT_EQ(currentParagraphIndex({}, 0, 5), 0);
}

TEST(ProgressMarker, ClampsSegmentsAndAnimatesTheCurrentOne)
{
    ProgressMarker marker;
    marker.setState(20'000, 5, 0);
    // The segment count is capped at 10,000, and the label uses the capped count. Its paragraph
    // number counts from one, so index 5 reads as 6.
    EXPECT_EQ(marker.segmentCount(), 10'000);
    EXPECT_EQ(marker.accessibleLabel(), QStringLiteral("Document progress: paragraph 6 of 10000"));
    marker.setState(3, -3, 0);
    EXPECT_EQ(marker.currentSegment(), 0);
    marker.setState(3, 9, 0);
    EXPECT_EQ(marker.currentSegment(), 2);
    marker.setState(0, 0, 0);
    EXPECT_EQ(marker.segmentCount(), 0);

    marker.setState(4, 0, 0);
    // Of the height 436, 18 at each end leaves 400, or 100 for each of four segments, so the first
    // one's centre is at 18 + 50. A full second after the change the segment has its final size.
    const ProgressMarker::Segment current = marker.segment(0, QPointF(6, 0), 436, 1'000'000);
    EXPECT_EQ(current.rect.size(), QSizeF(8, 4));
    EXPECT_EQ(current.emphasis, 1);
    EXPECT_DOUBLE_EQ(current.rect.center().x(), 12);
    EXPECT_DOUBLE_EQ(current.rect.center().y(), 18 + 50);
    marker.setState(4, 1, 2'000'000);
    // 90 ms into the change the segment is still widening from 4 to 8. At 200 ms it has its full
    // width and the previous segment has lost its emphasis.
    EXPECT_TRUE(marker.isAnimating(2'090'000));
    const double midWidth = marker.segment(1, QPointF(6, 0), 436, 2'090'000).rect.width();
    EXPECT_GT(midWidth, 4);
    EXPECT_LT(midWidth, 8);
    EXPECT_EQ(marker.segment(1, QPointF(6, 0), 436, 2'200'000).rect.width(), 8);
    EXPECT_EQ(marker.segment(0, QPointF(6, 0), 436, 2'200'000).emphasis, 0);
}

TEST(MirrorTransform, FlipsAboutTheCentreAndIsItsOwnInverse)
{
    const QSizeF size(1000, 800);
    EXPECT_EQ(mirrorTransform(TextMirrorMode::off, size).map(QPointF(6, 7)), QPointF(6, 7));
    // The flip maps x to width - x, so 6 becomes 994; the vertical one maps y to height - y, so 7
    // becomes 793.
    EXPECT_EQ(mirrorTransform(TextMirrorMode::horizontal, size).map(QPointF(6, 7)), QPointF(994, 7));
    EXPECT_EQ(mirrorTransform(TextMirrorMode::vertical, size).map(QPointF(6, 7)), QPointF(6, 793));
    const QTransform t = mirrorTransform(TextMirrorMode::vertical, size);
    EXPECT_EQ(t.inverted().map(t.map(QPointF(30, 40))), QPointF(30, 40));
    // The view's rectangle maps onto itself, so mirrored content stays inside the view and needs
    // no extra offset.
    EXPECT_EQ(t.mapRect(QRectF(QPointF(0, 0), size)), QRectF(QPointF(0, 0), size));
}
