// The script view's follow scrolling on its own: when a layout pass makes the reading line
// follow, how a line-change hold delays a glide, and that nothing runs once it has gone.
#include "ScriptViewPartsWorld.h"

namespace {

TEST(ScriptViewFollowScroll, FollowsOnlyWhenTheReaderIsNotBrowsing)
{
    struct Case {
        const char *name;
        int toParagraph; // the anchor moves to the start of this paragraph (0: stays)
        bool listening;
        bool listeningStarted;
        bool styleChanged;
        bool idleReset;
        bool browsing; // auto-follow suspended by the reader's own scroll
        int dispatches;
    };
    const std::vector<Case> cases = {
        {"the anchor moves while following", 3, true, false, false, false, false, 1},
        {"the anchor stays", 0, true, false, false, false, false, 0},
        {"the anchor moves while browsing", 3, true, false, false, false, true, 0},
        {"listening starts while browsing", 0, true, true, false, false, true, 1},
        {"a reset to the top while idle", 3, false, false, false, true, false, 0},
        {"a text size change at the reading position", 0, false, false, true, false, false, 1},
        {"a text size change far from the reading position", 50, false, false, true, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptViewPartsWorld w;
        w.followScroll->afterLayoutPass({w.paragraphStart(1), true, true, false, false});
        w.frame();
        const int before = w.diagnostics.followDispatches;
        ASSERT_EQ(before, 1);

        w.set(autoFollowSuspendedProvider, c.browsing);
        const qint64 anchor = c.toParagraph ? w.paragraphStart(c.toParagraph) : w.paragraphStart(1);
        w.followScroll->afterLayoutPass({anchor, c.listening, c.listeningStarted, c.styleChanged, c.idleReset});
        EXPECT_EQ(w.diagnostics.followDispatches, before); // handed on after the frame
        w.frame();
        EXPECT_EQ(w.diagnostics.followDispatches - before, c.dispatches);
    }
}

TEST(ScriptViewFollowScroll, AGlideWaitsOutALineChangeHold)
{
    ScriptViewPartsWorld w;
    w.followScroll->afterLayoutPass({w.paragraphStart(1), true, true, false, false});
    w.frame();
    const int before = w.diagnostics.followDispatches;

    w.followScroll->holdUntil(w.nowMicros() + 220'000);
    w.followScroll->afterLayoutPass({w.paragraphStart(2), true, false, false, false});
    w.frame(100);
    EXPECT_EQ(w.diagnostics.followDispatches, before);
    w.frame(100);
    EXPECT_EQ(w.diagnostics.followDispatches, before);
    w.frame(40);
    EXPECT_EQ(w.diagnostics.followDispatches, before + 1);
    EXPECT_FALSE(w.followScroll->holdMicros());

    // A cancel drops the waiting glide and the hold.
    w.followScroll->holdUntil(w.nowMicros() + 220'000);
    w.followScroll->afterLayoutPass({w.paragraphStart(3), true, false, false, false});
    w.frame();
    w.followScroll->cancelPending();
    EXPECT_FALSE(w.followScroll->holdMicros());
    w.frame(400);
    EXPECT_EQ(w.diagnostics.followDispatches, before + 1);

    // Listening that starts re-centres at once, through the hold.
    w.followScroll->holdUntil(w.nowMicros() + 220'000);
    w.followScroll->afterLayoutPass({w.paragraphStart(4), true, true, false, false});
    w.frame();
    EXPECT_EQ(w.diagnostics.followDispatches, before + 2);
}

TEST(ScriptViewFollowScroll, NothingRunsOnceItHasGone)
{
    ScriptViewPartsWorld w;
    // One glide queued for the frame's end, one waiting for a hold's end.
    w.followScroll->afterLayoutPass({w.paragraphStart(1), true, true, false, false});
    w.frame();
    w.followScroll->holdUntil(w.nowMicros() + 220'000);
    w.followScroll->afterLayoutPass({w.paragraphStart(2), true, false, false, false});
    w.frame();
    w.followScroll->afterLayoutPass({w.paragraphStart(3), true, false, false, false});
    const int before = w.diagnostics.followDispatches;
    w.followScroll.reset();
    w.frame();
    w.frame(400);
    EXPECT_EQ(w.diagnostics.followDispatches, before);
}

} // namespace
