/*
 * Checks how a reading position in a script becomes coloured text. Locked, partial and predicted
 * positions turn into display ranges, the ranges into contiguous styled spans, and the spans into
 * paragraphs and QTextLayout format ranges. Offsets count UTF-16 units, so an emoji takes two and
 * no cut may fall between its halves. The helpers build the inputs and reduce a style back to a
 * state, which lets expectations be short tables. The last tests cover the base text style and the
 * per-container values it falls back to, which buildHighlightedText writes as a side effect.
 */
#include "teleprompter/layout/HighlightSpans.h"
#include "language/ParagraphBreaks.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

ScriptContent contentOf(const QString &text)
{
    // The breaks come from the same string as the text, so their offsets fit it when
    // splitSpansIntoParagraphs cuts by them.
    return ScriptContent{text, {}, paragraphBreaksFromText(text)};
}

VisualFocusState focusOf(qint64 locked, qint64 partial, qint64 predicted, qint64 total)
{
    // Positional initialisation: the four numbers must stay in the field order of
    // VisualFocusState. Callers pass the text length as total by hand, so changing a test string
    // means changing that number too.
    return VisualFocusState{locked, partial, predicted, total};
}

// A half-open range [start, end) with the state it should look like.
struct Piece {
    qint64 start;
    qint64 end;
    CharState state;
};

// Works back from the looks of a span. The predicted check comes first, then the unread colour;
// whatever is left counts as confirmed, so a reading span is reported as confirmed too.
CharState stateOf(const PrompterTextStyle &style)
{
    if (isPredictedStyle(style))
        return CharState::predicted;
    return style.color == unreadTextColor() ? CharState::unread : CharState::confirmed;
}

void expectPieces(const QList<StyledSpan> &spans, const std::vector<Piece> &expected)
{
    // The fatal check ends this helper on a size mismatch, before the loop could index past the
    // shorter list. The calling test carries on.
    ASSERT_EQ(spans.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(spans[i].start, expected[i].start) << i;
        EXPECT_EQ(spans[i].end, expected[i].end) << i;
        EXPECT_EQ(stateOf(spans[i].style), expected[i].state) << i;
    }
}

TEST(DisplayRanges, SnapToWordsLeadAndAnchor)
{
    const QString hello = QStringLiteral("hello world");
    // Position 2 is inside "hello", so the confirmed end moves to 5 while the partial end stays at
    // 2. The predicted end stops at the text length, 11, and the scroll anchor sits at 6, the
    // start of "world".
    EXPECT_EQ(computeDisplayRanges(focusOf(2, 2, 0, 11), QStringLiteral("en-US"), hello, 11),
              (DisplayRanges{5, 0, 2, 11, 6}));

    const QString longText = QString(QStringLiteral("word ")).repeated(40); // 200 characters
    // The lead for Chinese is 36 units from the partial end 0. The predicted end stays at 36
    // although that is inside the word at 35..39, so it is not snapped; 70 % of 36 is 25.2, cut to
    // 25.
    const DisplayRanges atStart = computeDisplayRanges(focusOf(0, 0, 0, 200), QStringLiteral("zh"), longText, 200);
    EXPECT_EQ(atStart.predictedEnd, 36);
    EXPECT_EQ(atStart.scrollAnchor, 25) << "70 % of the lead (25) is a word start";
    // English gets a lead of 56, and the language tag matches whatever its case. 70 % of 56 is
    // 39.2, cut to 39.
    const DisplayRanges english = computeDisplayRanges(focusOf(0, 0, 0, 200), QStringLiteral("EN-gb"), longText, 200);
    EXPECT_EQ(english.predictedEnd, 56);
    EXPECT_EQ(english.scrollAnchor, 39) << "39 is the space after a word: no snapping";

    // Locked at the end: the reading span is not moved back by six characters.
    const DisplayRanges atEnd = computeDisplayRanges(focusOf(200, 200, 200, 200), QStringLiteral("en"), longText, 200);
    EXPECT_EQ(atEnd, (DisplayRanges{200, 200, 200, 200, 200}));

    // The partial end moves forward with the lock and back out of a surrogate pair.
    EXPECT_EQ(computeDisplayRanges(focusOf(8, 3, 0, 200), QStringLiteral("en"), longText, 200).partialEnd, 8);
    const QString emoji = QStringLiteral("ab\U0001F600cd");
    // The emoji fills units 2 and 3, so a partial end of 3 would cut it in half and falls back to
    // 2.
    EXPECT_EQ(computeDisplayRanges(focusOf(0, 3, 0, 6), QStringLiteral("ja-JP"), emoji, 6).partialEnd, 2);
}

TEST(DisplayRanges, WordSnappingOnlyMovesInsideAsciiWords)
{
    // Units 0 to 3 are Chinese, 4 is a space, "don't" fills 5 to 9 and the next space is 10. Index
    // 7 therefore snaps forward to 10 and back to 5.
    const QString mixed = QStringLiteral("今天天气 don't stop");
    EXPECT_EQ(snapToWordEnd(mixed, 2), 2) << "Chinese text never snaps";
    EXPECT_EQ(snapToWordEnd(mixed, 7), 10) << "the apostrophe is part of the word";
    EXPECT_EQ(snapToWordStart(mixed, 7), 5);
    EXPECT_EQ(snapToWordStart(mixed, 5), 5) << "a word start stays";
    EXPECT_EQ(snapToWordEnd(mixed, 99), mixed.size());
    // The string has three units and index 2 lies between the two halves of the emoji, so it drops
    // to 1.
    EXPECT_EQ(clampCharIndex(QStringLiteral("a\U0001F600"), 2), 1);
    EXPECT_EQ(clampCharIndex(QStringLiteral("a\U0001F600"), -4), 0);
    // An empty language tag gets the same lead as Chinese.
    EXPECT_EQ(predictedLeadChars(QString()), 36);
    EXPECT_EQ(toString(CharState::reading), QStringLiteral("CharState.reading"));
}

TEST(HighlightSpans, StatesAroundTheReadingPoint)
{
    const PrompterTextStyle base;
    // The confirmed end snaps to 5 but the partial end is 2, and the spans change state at 2: the
    // rest of "hello" already shows as predicted.
    expectPieces(buildHighlightSpans(base, contentOf(QStringLiteral("hello world")), focusOf(2, 2, 0, 11), true,
                                     QStringLiteral("en-US")),
                 {{0, 2, CharState::confirmed}, {2, 11, CharState::predicted}});
    // With the highlight switched off, a lock at 9 has no effect and the text is one unread span.
    expectPieces(buildHighlightSpans(base, contentOf(QStringLiteral("hello world")), focusOf(9, 9, 0, 11), false,
                                     QStringLiteral("en-US")),
                 {{0, 11, CharState::unread}});
    EXPECT_TRUE(
        buildHighlightSpans(base, contentOf(QString()), focusOf(0, 0, 0, 0), true, QStringLiteral("en")).isEmpty());

    // A long text: one confirmed prefix, the window cut finely, one unread tail.
    const QString text = QString(QStringLiteral("word ")).repeated(60); // 300 characters
    const QList<StyledSpan> spans =
        buildHighlightSpans(base, contentOf(text), focusOf(150, 160, 0, 300), true, QStringLiteral("zh"));
    // confirmedEnd 150, partialEnd 160, readingStart 150, predictedEnd 196, window 100..246.
    expectPieces(spans, {{0, 100, CharState::confirmed},
                         {100, 150, CharState::confirmed},
                         {150, 160, CharState::confirmed}, // reading looks like confirmed
                         {160, 196, CharState::predicted},
                         {196, 246, CharState::unread},
                         {246, 300, CharState::unread}});
    // expectPieces cannot tell reading from confirmed, so the full style is compared here.
    EXPECT_EQ(spans[2].style, styleForCharState(CharState::reading, base));
}

TEST(HighlightSpans, SnappingGapShowsUnreadAndNoSpanSplitsASurrogatePair)
{
    const PrompterTextStyle base;
    // Locked inside "alpha" snaps the confirmed end to 5; the partial end at 8 puts the reading
    // start at 2, so d = 5 and [5, 8) is reading.
    expectPieces(buildHighlightSpans(base, contentOf(QStringLiteral("alpha beta gamma")), focusOf(3, 8, 0, 16), true,
                                     QStringLiteral("zh")),
                 {{0, 5, CharState::confirmed}, {5, 8, CharState::confirmed}, {8, 16, CharState::predicted}});

    // Four emoji make eight units; the odd values of partial below land between the halves of a
    // pair.
    const QString emoji = QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600");
    for (qint64 partial = 0; partial <= 8; ++partial) {
        const QList<StyledSpan> spans =
            buildHighlightSpans(base, contentOf(emoji), focusOf(partial, partial, 0, 8), true, QStringLiteral("zh"));
        // End of the text covered so far. Starting each span there proves that there is no gap or
        // overlap, and the final check against 8 that the tail is not lost.
        qint64 covered = 0;
        for (const StyledSpan &span : spans) {
            EXPECT_EQ(span.start, covered) << "spans are contiguous";
            EXPECT_GT(span.end, span.start) << "no empty span";
            EXPECT_EQ(span.start % 2, 0) << "no pair is split at " << partial;
            covered = span.end;
        }
        EXPECT_EQ(covered, 8);
    }
}

TEST(HighlightSpans, StylesOfTheStates)
{
    PrompterTextStyle base;
    base.fontSize = 40;
    base.weight = 400;
    // The predicted style sets its own colour, weight and shadows but keeps the font size of the
    // base, so text does not change size as its state changes.
    const PrompterTextStyle predicted = styleForCharState(CharState::predicted, base);
    EXPECT_EQ(predicted.color, QColor(255, 245, 157, 255));
    EXPECT_EQ(predicted.weight, 600);
    EXPECT_EQ(predicted.fontSize, 40);
    ASSERT_EQ(predicted.shadows.size(), 5);
    EXPECT_EQ(predicted.shadows[0], (TextShadow{QColor(0, 0, 0, 204), QPointF(0, 1), 0}));
    EXPECT_EQ(predicted.shadows[4], (TextShadow{QColor(0, 0, 0, 170), QPointF(0, 2), 4}));
    EXPECT_EQ(styleForCharState(CharState::confirmed, base).color, QColor(187, 222, 251, 199));
    EXPECT_EQ(styleForCharState(CharState::unread, base).color, QColor(255, 255, 255, 209));
    EXPECT_TRUE(styleForCharState(CharState::unread, base).shadows.isEmpty());

    // The base layer shows predicted text as unread, shadows gone; the highlight layer all predicted.
    const StyledParagraph paragraph{0, 10, {{0, 4, styleForCharState(CharState::confirmed, base)}, {4, 10, predicted}}};
    // The confirmed span passes through unchanged; the predicted one gets the unread style of the
    // same base.
    const StyledParagraph baseLayer = toBaseLayerSpan(paragraph);
    EXPECT_EQ(baseLayer.spans[0], paragraph.spans[0]);
    EXPECT_EQ(baseLayer.spans[1].style, styleForCharState(CharState::unread, base));
    for (const StyledSpan &span : toPredictedLayerSpan(paragraph).spans)
        EXPECT_EQ(span.style, predicted);
}

TEST(HighlightSpans, ParagraphsSliceTheSpansAndBecomeFormatRanges)
{
    // The line breaks are at 2, 5 and 6, which gives the paragraphs [0, 2), [3, 5), [6, 6) and [7,
    // 9). The breaks themselves belong to no paragraph.
    const QString text = QStringLiteral("ab\ncd\n\nef");
    const ScriptContent content = contentOf(text);
    const PrompterTextStyle base;
    // The change of style at 4 falls inside "cd", so that paragraph has to be cut into two spans.
    const QList<StyledSpan> spans = {{0, 4, styleForCharState(CharState::confirmed, base)},
                                     {4, 9, styleForCharState(CharState::predicted, base)}};
    const QList<StyledParagraph> paragraphs = splitSpansIntoParagraphs(content, spans);
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(paragraphs[0].start, 0);
    EXPECT_EQ(paragraphs[0].end, 2);
    EXPECT_EQ(paragraphs[1].spans, (QList<StyledSpan>{{3, 4, spans[0].style}, {4, 5, spans[1].style}}));
    EXPECT_EQ(paragraphs[2].start, 6);
    EXPECT_TRUE(paragraphs[2].spans.isEmpty()) << "a blank line is an empty paragraph";
    EXPECT_EQ(paragraphs[3].spans, (QList<StyledSpan>{{7, 9, spans[1].style}}));
    EXPECT_TRUE(splitSpansIntoParagraphs(contentOf(QString()), {}).isEmpty());
    EXPECT_EQ(sliceSpans(spans, 2, 6), (QList<StyledSpan>{{2, 4, spans[0].style}, {4, 6, spans[1].style}}));
    EXPECT_TRUE(sliceSpans(spans, 5, 5).isEmpty());

    // Format ranges count from the start of their paragraph, as QTextLayout expects: script
    // offsets 3 and 4 become 0 and 1.
    const QList<QTextLayout::FormatRange> ranges = paragraphFormatRanges(paragraphs[1]);
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[1].start, 1);
    EXPECT_EQ(ranges[1].length, 1);
    EXPECT_EQ(ranges[1].format.foreground().color(), predictedTextColor());
    // Shadows travel as a custom property, since QTextCharFormat has no field for them. A span
    // without shadows leaves the property out instead of storing an empty list.
    EXPECT_EQ(ranges[1].format.property(prompterShadowsProperty).value<QList<TextShadow>>(), predictedTextShadows());
    EXPECT_FALSE(ranges[0].format.hasProperty(prompterShadowsProperty));
}

TEST(PrompterTextStyle, FallsBackToTheEnginesCurrentValuesAndBuildsItsFont)
{
    PrompterTextStyleState current;
    PrompterTextStyle style = prompterTextStyle(current);
    EXPECT_EQ(style.fontSize, 28);
    EXPECT_EQ(style.letterSpacing, 0.5);
    EXPECT_EQ(style.heightFactor, 1.8);
    EXPECT_EQ(style.weight, 600);
    EXPECT_TRUE(style.shadows.isEmpty()) << "the base style has no shadows";
    current.currentPrompterFontSize = 40;
    current.currentPrompterLetterSpacing = 1.0;
    // An explicit value wins over the current one, and nullopt means use the current one: size 40
    // and spacing 1.0 come from the state, 1.2 from the call.
    style = prompterTextStyle(current, std::nullopt, std::nullopt, 1.2);
    EXPECT_EQ(style.fontSize, 40);
    EXPECT_EQ(style.letterSpacing, 1.0);
    EXPECT_EQ(style.heightFactor, 1.2);
    // 40 × 1.2 × 1.5 = 72.
    EXPECT_DOUBLE_EQ(prompterLinePitch(style, 1.5), 72);

    const QFont font = prompterFont(style);
    // The size is in pixels, not points, so it does not depend on the screen resolution.
    EXPECT_EQ(QFontInfo(font).pixelSize(), 40);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_DOUBLE_EQ(font.letterSpacing(), 1.0);
    EXPECT_TRUE(font.families().contains(QStringLiteral("sans-serif")));
}

TEST(PrompterTextStyle, BuildHighlightedTextWritesOnlyItsOwnEnginesValues)
{
    ProviderContainer overlay;
    ProviderContainer mainWindow;
    // Keeps hold of the overlay container's state object, so the writes made through it can be
    // seen by later reads of the provider.
    auto overlayState = overlay.read(prompterTextStyleStateProvider);
    mainWindow.read(prompterTextStyleStateProvider)->currentPrompterLetterSpacing = 1.5;

    const HighlightedText quiet = buildHighlightedText(*overlayState, false, false, 0, 0, 0,
                                                       QStringLiteral("hello world"), 44, 1.4, QStringLiteral("en"));
    // The call's size 44 and height factor 1.4 end up in the style, while the letter spacing is
    // left to the default.
    EXPECT_EQ(quiet.style, prompterTextStyle(PrompterTextStyleState{44.0, 1.4, std::nullopt}));
    expectPieces(quiet.children, {{0, 11, CharState::unread}});
    // Both flags are still false; a locked position of 1 is enough to start the highlight. The
    // partial position 0 is lifted to 1, where confirmed gives way to predicted.
    const HighlightedText started = buildHighlightedText(*overlayState, false, false, 1, 0, 0,
                                                         QStringLiteral("hello world"), 44, 1.4, QStringLiteral("en"));
    expectPieces(started.children, {{0, 1, CharState::confirmed}, {1, 11, CharState::predicted}});
    EXPECT_TRUE(buildHighlightedText(*overlayState, true, true, 0, 0, 0, QString(), 44, 1.4, QStringLiteral("en"))
                    .children.isEmpty());

    EXPECT_EQ(overlay.read(prompterTextStyleStateProvider)->currentPrompterFontSize, 44.0);
    EXPECT_FALSE(overlayState->currentPrompterLetterSpacing.has_value());
    const PrompterTextStyle mainStyle = prompterTextStyle(*mainWindow.read(prompterTextStyleStateProvider));
    EXPECT_EQ(mainStyle.fontSize, 28) << "the other engine's values are untouched";
    EXPECT_EQ(mainStyle.letterSpacing, 1.5);
}

} // namespace
