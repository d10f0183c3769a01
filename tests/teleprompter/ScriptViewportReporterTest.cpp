// The script view's viewport reports on their own: a reader's scroll is reported once it has
// settled, a new layout after the frame, and nothing once the reporter has gone.
#include "ScriptViewPartsWorld.h"

#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewportReporter.h"

namespace {

struct ReporterWorld : ScriptViewPartsWorld {
    ReporterWorld()
    {
        follow.start(content.rawText); // voice follow takes reports for a loaded script
        reporter = std::make_unique<ScriptViewportReporter>(
            *follow.container, *layout, *position, *followScroll,
            ScriptViewportReporter::Services{frames, follow.timers, scroll, follow.controller()},
            [this] { ++settled; });
    }
    ~ReporterWorld() { reporter.reset(); }
    // The first character of the viewport voice follow was told about, -1 for none.
    qint64 reportedStart()
    {
        return follow.controller()->currentViewport().value_or(ViewportCharRange{-1, -1}).startCharIndex;
    }

    int settled = 0;
    std::unique_ptr<ScriptViewportReporter> reporter;
};

TEST(ScriptViewportReporter, AReadersScrollIsReportedOnceItHasSettled)
{
    ReporterWorld w;
    w.position->jumpTo(1000);
    const std::optional<ViewportCharRange> shown = w.layout->measureViewportRange();
    ASSERT_TRUE(shown);
    ASSERT_GT(shown->startCharIndex, 0);

    // A touchpad fling keeps moving: the report waits for it to go quiet.
    w.reporter->markUserScrolled();
    w.reporter->scheduleDeferredReport();
    w.position->noteFling(true);
    w.frame(100);
    w.position->noteFling(true);
    w.frame(100);
    EXPECT_EQ(w.settled, 0);
    EXPECT_EQ(w.reportedStart(), -1);
    for (int i = 0; i < 10 && w.settled == 0; ++i)
        w.frame(50);
    EXPECT_EQ(w.settled, 1);
    EXPECT_EQ(w.reportedStart(), shown->startCharIndex);
    EXPECT_FALSE(w.reporter->hasUserScrolled());

    // A press cancels a report that has not been made.
    w.position->jumpTo(2000);
    w.reporter->markUserScrolled();
    w.reporter->scheduleDeferredReport();
    w.reporter->cancelDeferredReport();
    w.frame(400);
    EXPECT_EQ(w.settled, 1);
    EXPECT_EQ(w.reportedStart(), shown->startCharIndex);
}

TEST(ScriptViewportReporter, ReportsAfterTheFrameOnceForEachLayout)
{
    ReporterWorld w;
    w.reporter->afterLayoutPass();
    EXPECT_EQ(w.reportedStart(), -1);
    w.frame();
    EXPECT_EQ(w.reportedStart(), 0);

    // The same layout scrolled: no new report from the pass.
    w.position->jumpTo(1000);
    w.reporter->afterLayoutPass();
    w.frame();
    EXPECT_EQ(w.reportedStart(), 0);

    // A new layout (a narrower view) is reported where the view now is.
    w.layout->setViewportSize(QSizeF(500, 600));
    w.layout->layOut({w.content, w.style, true, PrompterLayoutSpec{}, {}}, 0);
    w.reporter->afterLayoutPass();
    w.frame();
    const std::optional<ViewportCharRange> shown = w.layout->measureViewportRange();
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->startCharIndex, 0);
    EXPECT_EQ(w.reportedStart(), shown->startCharIndex);
}

TEST(ScriptViewportReporter, NothingRunsOnceItHasGone)
{
    ReporterWorld w;
    w.reporter->markUserScrolled();
    w.reporter->scheduleDeferredReport();
    w.reporter->scheduleReport();
    w.frames->scheduleFrame();
    w.reporter.reset();
    w.frame();
    w.frame(400);
    EXPECT_EQ(w.settled, 0);
    EXPECT_EQ(w.reportedStart(), -1);
}

} // namespace
