// The script view's laid-out text on its own: a long script shows at once and completes a slice
// at a time, a relayout keeps the reader's line, and the answers to "where is this text".
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include "language/ParagraphBreaks.h"
#include "teleprompter/scriptview/ScriptViewLayout.h"

#include <gtest/gtest.h>

namespace {

// About 48,000 characters in 400 paragraphs: more than one slice.
ScriptContent longLayoutScript()
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 tells of the garden, the neighbours who kept it and the harvest "
                               "they shared at the end of a long season.\n")
                    .arg(i);
    text.chop(1);
    return ScriptContent{text, {}, paragraphBreaksFromText(text)};
}

struct LayoutWorld {
    LayoutWorld() { layout.setViewportSize(QSizeF(800, 600)); }
    ScriptViewLayout::Pass pass(double fontSize, bool chromeVisible = true) const
    {
        PrompterTextStyle style;
        style.fontSize = fontSize;
        return {content, style, chromeVisible, PrompterLayoutSpec{},
                buildHighlightSpans(style, content, VisualFocusState{}, false, QStringLiteral("en-US"))};
    }
    void completeSlices()
    {
        for (int i = 0; i < 100 && !layout.paragraphs().isComplete(); ++i)
            timers->flush();
    }
    // The first character the reading area shows.
    qint64 readingStart() const
    {
        const std::optional<ViewportCharRange> range = layout.measureRenderedViewportRange();
        return range ? range->startCharIndex : -1;
    }

    ScriptContent content = longLayoutScript();
    FrameScheduler frames;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    ScriptScrollPosition position{frames, clock};
    ScriptViewDiagnostics diagnostics;
    int repaints = 0;
    ScriptViewLayout layout{position, timers,
                            std::make_shared<ScriptTextLayoutCache>(clock, std::make_shared<ScriptLayoutDiagnostics>()),
                            diagnostics, [this] { ++repaints; }};
};

TEST(ScriptViewLayout, ShowsAtOnceAndCompletesALongScriptASliceAtATime)
{
    LayoutWorld w;
    EXPECT_FALSE(w.layout.measureViewportRange()); // nothing before the first pass
    EXPECT_FALSE(w.layout.charScrollOffset(0));

    w.layout.layOut(w.pass(32), 0);
    const ScriptParagraphLayouts &paragraphs = w.layout.paragraphs();
    EXPECT_FALSE(paragraphs.isComplete());
    EXPECT_GE(w.readingStart(), 0); // the reading area is laid out
    EXPECT_GT(w.position.maxScrollExtent(), 0);
    EXPECT_EQ(w.repaints, 0);

    w.completeSlices();
    ASSERT_TRUE(paragraphs.isComplete());
    EXPECT_EQ(w.repaints, 1);
    // The extent reaches the real end of the text, not the estimate it started from.
    const PrompterLayoutGeometry &g = w.layout.geometry();
    EXPECT_DOUBLE_EQ(w.position.maxScrollExtent(), paragraphs.contentHeight() + g.paddingTop + g.paddingBottom - 600);
    EXPECT_EQ(w.timers->activeTimerCount(), 0);

    w.layout.clear();
    EXPECT_EQ(w.layout.paragraphs().count(), 0);
    EXPECT_TRUE(w.layout.content().rawText.isEmpty());
}

TEST(ScriptViewLayout, ARelayoutKeepsTheLineAtTheTopOfTheReadingArea)
{
    struct Case {
        const char *name;
        double fontSize;
        bool chromeVisible;
        QSizeF size;
    };
    const std::vector<Case> cases = {
        {"larger text", 48, true, QSizeF(800, 600)},
        {"smaller text", 24, true, QSizeF(800, 600)},
        {"controls hidden", 32, false, QSizeF(800, 600)},
        {"narrower view", 32, true, QSizeF(500, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutWorld w;
        w.layout.layOut(w.pass(32), 0);
        w.completeSlices();
        w.position.jumpTo(w.position.maxScrollExtent() / 2);
        const qint64 before = w.readingStart();
        const int relayouts = w.diagnostics.paragraphRelayouts;

        w.layout.setViewportSize(c.size);
        w.layout.layOut(w.pass(c.fontSize, c.chromeVisible), before);
        EXPECT_EQ(w.diagnostics.paragraphRelayouts, relayouts + 1);
        // Within the line it was on (a line holds far fewer than 100 characters here).
        EXPECT_NEAR(double(w.readingStart()), double(before), 100);
        EXPECT_GT(w.position.pixels(), 0);
    }
}

TEST(ScriptViewLayout, AnswersWhereTextIs)
{
    LayoutWorld w;
    w.layout.layOut(w.pass(32), 0);
    const PrompterLayoutGeometry &g = w.layout.geometry();

    // Boxes by key: the viewport and the paragraphs.
    EXPECT_EQ(w.layout.boxForKey(QStringLiteral("dtv_content")), QRectF(0, 0, 800, 600));
    EXPECT_EQ(w.layout.boxForKey(QStringLiteral("dtv_paragraph_0")), w.layout.paragraphRect(0));
    EXPECT_EQ(w.layout.paragraphRect(0).top(), g.paddingTop);
    EXPECT_TRUE(w.layout.boxForKey(QStringLiteral("dtv_paragraph_399"))); // laid out when asked
    EXPECT_FALSE(w.layout.boxForKey(QStringLiteral("dtv_paragraph_400")));
    EXPECT_FALSE(w.layout.boxForKey(QStringLiteral("dtv_paragraph_x")));
    EXPECT_FALSE(w.layout.boxForKey(QStringLiteral("dtv_footer")));

    // A character's reading Y and the character under that point agree on its line, also after
    // a scroll.
    w.completeSlices();
    const qint64 paragraph = w.content.rawText.indexOf(QStringLiteral("Paragraph 7 "));
    for (double scroll : {0.0, 500.0}) {
        SCOPED_TRACE(scroll);
        w.position.jumpTo(scroll);
        for (qint64 anchor : {paragraph + 20, paragraph + 90}) {
            const std::optional<double> y = w.layout.charScrollOffset(anchor);
            ASSERT_TRUE(y);
            const QPointF onScreen(g.textBlockLeft + 2, g.paddingTop - scroll + *y);
            const std::optional<qint64> hit = w.layout.hitTestRenderedChar(onScreen);
            ASSERT_TRUE(hit);
            EXPECT_LE(*hit, anchor);
            EXPECT_GT(*hit, anchor - 80) << "a line above";
            const std::optional<qint64> estimate = w.layout.estimateCharAtPoint(onScreen);
            ASSERT_TRUE(estimate);
            EXPECT_NEAR(double(*estimate), double(*hit), 80);
        }
    }
    // A point below every paragraph hits the last one's nearest character.
    EXPECT_GT(w.layout.hitTestRenderedChar(QPointF(g.textBlockLeft + 2, 1e7)).value_or(-1),
              w.content.rawText.lastIndexOf(u'\n'));
}

} // namespace
