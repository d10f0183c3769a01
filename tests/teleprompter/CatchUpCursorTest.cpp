// The script view's catch-up sweep on its own, frame by frame: the steps it shows, a too-short
// or too-long advance, a drag taking its target, a view that may no longer step.
#include "teleprompter/scriptview/CatchUpCursor.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the script view. Each step shown is also written back to rendered, so the cursor
// reads its own last step as the current focus, as it would from a real view.
struct SweptView {
    VisualFocusState rendered{0, 10, 40, 200};
    QList<VisualFocusState> shown;
    bool mayStep = true;
    CatchUpCursor::View view()
    {
        // The callbacks capture this, so the SweptView must stay in place and outlive the cursor;
        // the tests declare it first for that reason.
        return {[this]() -> const VisualFocusState & { return rendered; },
                [this](const VisualFocusState &focus) {
                    shown << focus;
                    rendered = focus;
                },
                [this] { return mayStep; }};
    }
};

TEST(CatchUpCursor, SweepsLetterByLetterAndEndsOnTheTarget)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    SweptView view;
    CatchUpCursor cursor(frames, view.view());
    const VisualFocusState target{18, 20, 50, 200};

    ASSERT_TRUE(cursor.start(target, wordCatchUpPacing()));
    EXPECT_TRUE(cursor.isActive());
    EXPECT_EQ(cursor.durationMs(), 400); // 10 characters at 25 a second
    driver.pumpUntilSettled();

    // The exact number of steps depends on the frame times, so the test pins down the shape
    // instead: several steps, the first strictly between 10 and 20, the partial end not moving
    // back, and the locked index not overtaking it.
    ASSERT_GE(view.shown.size(), 5);
    EXPECT_GT(view.shown.first().partialEndIndex, 10);
    EXPECT_LT(view.shown.first().partialEndIndex, 20);
    for (int i = 1; i < view.shown.size(); ++i) {
        EXPECT_GE(view.shown[i].partialEndIndex, view.shown[i - 1].partialEndIndex);
        EXPECT_LE(view.shown[i].lockedCharIndex, view.shown[i].partialEndIndex);
    }
    // The last step is the target itself, with its locked and predicted indexes, not just a
    // matching partial end.
    EXPECT_EQ(view.shown.last(), target);
    EXPECT_FALSE(cursor.isActive());
    EXPECT_FALSE(cursor.target());
}

TEST(CatchUpCursor, AdvancesItDoesNotSweepLeaveEverythingAsItWas)
{
    FrameScheduler frames;
    SweptView view;
    CatchUpCursor cursor(frames, view.view());
    // Measured from the rendered partial end of 10, these are advances of 0, -5 and 81 characters.
    for (const qint64 partialEnd : {qint64(10), qint64(5), qint64(10 + 81)}) { // none, back, too far
        SCOPED_TRACE(partialEnd);
        EXPECT_FALSE(cursor.start(VisualFocusState{0, partialEnd, partialEnd + 30, 200}, wordCatchUpPacing()));
        EXPECT_FALSE(cursor.isRunning());
    }
    // CJK scripts sweep from seven characters on.
    EXPECT_FALSE(cursor.start(VisualFocusState{0, 16, 40, 200}, cjkCatchUpPacing()));
    // 17 is seven characters past 10 and starts a sweep; 16 above is six and does not. Starting
    // shows nothing by itself, since steps come with frames and no driver pumps any here.
    EXPECT_TRUE(cursor.start(VisualFocusState{0, 17, 40, 200}, cjkCatchUpPacing()));
    EXPECT_TRUE(view.shown.isEmpty());
}

TEST(CatchUpCursor, ADragTakesTheTargetAndNothingMoreIsShown)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    SweptView view;
    CatchUpCursor cursor(frames, view.view());
    const VisualFocusState target{30, 40, 70, 200};
    ASSERT_TRUE(cursor.start(target, wordCatchUpPacing()));
    driver.pump();
    driver.pump();
    const qsizetype shownBefore = view.shown.size();

    // Hands back the target the sweep had not reached, so the caller can still settle on it, and
    // ends the sweep. A second call has nothing left to give and returns nullopt.
    EXPECT_EQ(cursor.interrupt(), target);
    // Pumping on after the interruption would reveal a frame callback that was still queued.
    driver.pumpUntilSettled();
    EXPECT_EQ(view.shown.size(), shownBefore);
    EXPECT_FALSE(cursor.isRunning());
    EXPECT_EQ(cursor.interrupt(), std::nullopt);
}

TEST(CatchUpCursor, AViewThatMayNotStepSeesNoStep)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    SweptView view;
    view.mayStep = false;
    CatchUpCursor cursor(frames, view.view());
    // Starting succeeds even though the view may not step: permission is asked when a step is due,
    // not at the start.
    ASSERT_TRUE(cursor.start(VisualFocusState{0, 30, 60, 200}, wordCatchUpPacing()));
    driver.pumpUntilSettled();
    EXPECT_TRUE(view.shown.isEmpty());
    cursor.stop(QStringLiteral("dispose"));
    EXPECT_FALSE(cursor.isRunning());
}

} // namespace
