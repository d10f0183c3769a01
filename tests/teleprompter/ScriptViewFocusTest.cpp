// The script view's rendered focus on its own: what a drag stages and when it is shown, stale
// focus dropped, and a sweep interrupted by the reader's drag.
#include "ScriptViewPartsWorld.h"

#include "teleprompter/scriptview/ScriptViewFocus.h"

namespace {

// The sweep and the focus call each other. The sweep's lambdas look up the focus member when they
// run, so the sweep can be built first and then handed to the focus by reference.
struct FocusWorld : ScriptViewPartsWorld {
    FocusWorld()
    {
        set(speechRecognitionStateProvider, SpeechRecognitionState::listening);
        catchUp = std::make_unique<CatchUpCursor>(
            *frames,
            CatchUpCursor::View{[this]() -> const VisualFocusState & { return focus->rendered(); },
                                [this](const VisualFocusState &f) { focus->showCatchUpStep(f); }, [] { return true; }});
        focus = std::make_unique<ScriptViewFocus>(
            *follow.container, *catchUp, diagnostics,
            ScriptViewFocus::Services{frames, follow.timers, follow.controller()},
            ScriptViewFocus::View{[] {}, [](const VisualFocusState &) {}, [this](bool on) { userScrolling = on; }});
    }
    ~FocusWorld()
    {
        // The focus was given a reference to the sweep, so it goes first, and both go before the
        // base destructor takes down the layout.
        focus.reset();
        catchUp.reset();
    }
    VisualFocusState focusAt(qint64 partial) const
    {
        // The predicted end lies 40 characters past the partial end: a partial of 2 predicts up to
        // 42.
        return VisualFocusState{partial, partial, partial + 40, content.rawText.size()};
    }
    void speak(qint64 partial, int revision)
    {
        focus->applyFollowFocus(focusAt(partial), revision, VisualFocusUpdateSource::speechAdvance);
    }
    // Frames until a sweep under way has ended.
    void settle()
    {
        // The cap of 100 frames, 1.6 s at the default 16 ms, keeps a sweep that does not end from
        // hanging the run.
        for (int i = 0; i < 100 && catchUp->isRunning(); ++i)
            frame();
    }

    bool userScrolling = false;
    std::unique_ptr<CatchUpCursor> catchUp;
    std::unique_ptr<ScriptViewFocus> focus;
};

TEST(ScriptViewFocus, ADragStagesTheFocusUntilItHasEnded)
{
    FocusWorld w;
    w.speak(2, 1);
    w.settle();
    ASSERT_EQ(w.focus->rendered().partialEndIndex, 2);

    w.focus->confirmDrag();
    EXPECT_TRUE(w.userScrolling);
    w.speak(4, 2);
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 2);
    ASSERT_TRUE(w.focus->staged());
    EXPECT_EQ(w.focus->staged()->partialEndIndex, 4);

    w.focus->onDragEnd();
    EXPECT_FALSE(w.userScrolling);
    EXPECT_TRUE(w.focus->isDeferring());
    // This frame stops 20 ms short of the delay and the next one lands exactly on it, so the pair
    // pins down when the staged focus is released.
    w.frame(ScriptViewFocus::stagedFocusDelayMs - 20);
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 2);
    w.frame(20);
    EXPECT_FALSE(w.focus->isDeferring());
    w.settle();
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 4);
    EXPECT_FALSE(w.focus->staged());
}

TEST(ScriptViewFocus, AFocusFromBeforeTheLastManualMoveIsDropped)
{
    FocusWorld w;
    w.focus->applyFollowFocus(w.focusAt(300), 5, VisualFocusUpdateSource::manualSync);
    EXPECT_EQ(w.focus->epoch(), 5);
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 300);
    // Revision 4 is older than the epoch of 5 that the manual sync set, so it is dropped. The same
    // focus at revision 5 passes below, because an equal revision still counts as current.
    w.speak(302, 4);
    w.settle();
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 300);
    w.speak(302, 5);
    w.settle();
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 302);
}

TEST(ScriptViewFocus, ADragInterruptsASweepAndStagesItsTarget)
{
    FocusWorld w;
    w.speak(60, 1); // a sweep of 60 characters
    ASSERT_TRUE(w.catchUp->isActive());
    w.frame();
    // Kept so that the checks below can show the drag froze the text at this point, while the
    // sweep's target of 60 moved to the staged focus.
    const qint64 during = w.focus->rendered().partialEndIndex;
    EXPECT_LT(during, 60);

    w.focus->confirmDrag();
    EXPECT_FALSE(w.catchUp->isActive());
    ASSERT_TRUE(w.focus->staged());
    EXPECT_EQ(w.focus->staged()->partialEndIndex, 60);
    w.frame(100);
    EXPECT_EQ(w.focus->rendered().partialEndIndex, during);

    w.focus->onDragEnd();
    w.frame(ScriptViewFocus::stagedFocusDelayMs);
    w.settle();
    EXPECT_EQ(w.focus->rendered().partialEndIndex, 60);
}

} // namespace
