// The script view's highlight on its own: the predicted span measured after the frame, a new
// layout dropping it, and the force-centre that only a following view asks for.
#include "ScriptViewPartsWorld.h"

#include "teleprompter/scriptview/ScriptViewHighlight.h"

namespace {

// Here the rendered focus is a plain member that the sweep reads and writes, so no focus part is
// needed. A test sets the dragging flag itself, and the two counters record how often the
// highlight calls back for a repaint or a layout change.
struct HighlightWorld : ScriptViewPartsWorld {
    HighlightWorld()
    {
        catchUp = std::make_unique<CatchUpCursor>(
            *frames,
            CatchUpCursor::View{[this]() -> const VisualFocusState & { return rendered; },
                                [this](const VisualFocusState &focus) { rendered = focus; }, [] { return true; }});
        highlight = std::make_unique<ScriptViewHighlight>(
            *follow.container, *layout, *catchUp, *followScroll, diagnostics,
            ScriptViewHighlight::Services{frames, follow.clock, scroll},
            ScriptViewHighlight::View{[this] { return dragging; }, [this] { ++repaints; },
                                      [this] { ++layoutChanges; }});
    }
    ~HighlightWorld()
    {
        // The highlight was given references to the sweep, the layout and the follow scroll, so it
        // goes before the sweep here and before the base destructor resets the other two.
        highlight.reset();
        catchUp.reset();
    }
    // The ranges of a focus at partial with the predicted span reaching predicted.
    DisplayRanges rangesOf(qint64 partial, qint64 predicted) const
    {
        const qint64 total = content.rawText.size();
        return computeDisplayRanges(VisualFocusState{partial, partial, predicted, total}, QStringLiteral("en-US"),
                                    content.rawText, total);
    }

    VisualFocusState rendered;
    bool dragging = false;
    int repaints = 0;
    int layoutChanges = 0;
    std::unique_ptr<CatchUpCursor> catchUp;
    std::unique_ptr<ScriptViewHighlight> highlight;
};

TEST(ScriptViewHighlight, MeasuresThePredictedSpanAfterTheFrame)
{
    HighlightWorld w;
    const DisplayRanges ranges = w.rangesOf(10, 60);
    // The display ranges are computed from the text and need not equal the raw indices, so this
    // makes sure there is a predicted span to measure at all.
    ASSERT_LT(ranges.partialEnd, ranges.predictedEnd);
    w.highlight->afterLayoutPass(w.layout->layoutKey(), ranges, true);
    EXPECT_TRUE(w.highlight->nextGeometry().rects.isEmpty()); // not during the frame
    w.frame();
    const HighlightGeometry &next = w.highlight->nextGeometry();
    ASSERT_FALSE(next.rects.isEmpty());
    EXPECT_EQ(next.startIndex, ranges.partialEnd);
    EXPECT_EQ(next.endIndex, ranges.predictedEnd);
    // The line height is the pitch from one line to the next, not the height of the measured
    // rectangles.
    EXPECT_DOUBLE_EQ(next.lineHeight, w.layout->paragraphs().linePitch());
    // On the first paragraph's lines.
    const std::optional<QRectF> bounds = highlightBounds(next);
    ASSERT_TRUE(bounds);
    EXPECT_GE(bounds->top(), 0);
    // Paragraph 0 has 116 characters, so a span from about 10 to 60 lies inside it. The extra half
    // pixel allows for rounding in the measured boxes.
    EXPECT_LE(bounds->bottom(), w.layout->paragraphs().height(0) + 0.5);
    EXPECT_GE(w.repaints, 1);

    // Highlights off: nothing to show.
    const std::optional<HighlightGeometry> off = w.highlight->computeGeometry(ranges, false);
    // With highlights off the result is an empty geometry, not a missing one, so the optional
    // still holds a value.
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->rects.isEmpty());
}

TEST(ScriptViewHighlight, ANewLayoutDropsTheHighlightAndThePendingFollowScroll)
{
    HighlightWorld w;
    const DisplayRanges ranges = w.rangesOf(10, 60);
    w.highlight->afterLayoutPass(w.layout->layoutKey(), ranges, false); // before listening
    // Same layout key as the pass before, so the start of listening alone must not count as a
    // layout change.
    w.highlight->afterLayoutPass(w.layout->layoutKey(), ranges, true);
    w.frame();
    ASSERT_TRUE(isHighlightVisible(w.highlight->nextGeometry()));
    EXPECT_EQ(w.layoutChanges, 0);

    // A hold is set first so that its disappearance below proves that the new layout cancelled the
    // follow scroll. The request counter must rise as well.
    w.followScroll->holdUntil(w.nowMicros() + 220'000);
    const int requests = w.followScroll->requestCounter();
    w.highlight->afterLayoutPass(QStringLiteral("another layout"), ranges, true);
    EXPECT_EQ(w.layoutChanges, 1);
    EXPECT_FALSE(isHighlightVisible(w.highlight->nextGeometry()));
    EXPECT_FALSE(isHighlightVisible(w.highlight->displayedGeometry()));
    EXPECT_FALSE(w.followScroll->holdMicros());
    EXPECT_GT(w.followScroll->requestCounter(), requests);
    // The same layout again changes nothing.
    w.highlight->afterLayoutPass(QStringLiteral("another layout"), ranges, true);
    EXPECT_EQ(w.layoutChanges, 1);
}

TEST(ScriptViewHighlight, OnlyAFollowingViewForceCentres)
{
    struct Case {
        const char *name;
        bool listening;
        bool dragging;
        bool browsing;
        int bumps;
    };
    // The first row is the base case, and each later row changes one condition that must stop the
    // force-centre.
    const std::vector<Case> cases = {
        {"following", true, false, false, 1},
        {"not listening", false, false, false, 0},
        {"the reader drags", true, true, false, 0},
        {"the reader browses", true, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps a bump or a suspended follow from leaking into the next
        // one.
        HighlightWorld w;
        w.set(speechRecognitionStateProvider,
              c.listening ? SpeechRecognitionState::listening : SpeechRecognitionState::idle);
        w.set(autoFollowSuspendedProvider, c.browsing);
        w.dragging = c.dragging;
        // A force-centre shows up as a bump of the style change counter, read after a frame and
        // compared with this starting value.
        const int before = w.follow.read(styleChangeCounterProvider);
        w.highlight->forceCenterOnViewportLoss(500, QStringLiteral("test"));
        w.frame();
        EXPECT_EQ(w.follow.read(styleChangeCounterProvider) - before, c.bumps);
    }
}

} // namespace
