/*
 * Feeds follow requests with a known reading position to the scroll follower and checks whether it
 * glides, jumps or declines, mostly through the engine's state and the exact log lines. The
 * position's notifications are wired back into the follower, so user drags and its own movement
 * arrive by the same path. Time comes from a fake clock that the tests advance, which decides
 * whether the cooldown and the throttle apply. Tests of those limits call the follower directly,
 * while the others go through a helper that first lets the limits expire.
 */
#include "ScrollFollowTestSupport.h"

#include "language/ParagraphBreaks.h"
#include "teleprompter/scroll/ScrollFollowController.h"

#include <stdexcept>

namespace {

class ScrollFollowControllerTest : public ScrollFollowTest
{
protected:
    ScrollFollowControllerTest()
    {
        position.setNotificationListener(
            [this](const ScrollNotification &notification) { follow.onFollowScrollNotification(notification); });
    }

    // A request whose reading Y is given, so the target is readingY - anchorY + paddingTop.
    FollowScrollRequest request(qint64 anchor, double readingY, bool forced = false)
    {
        // With these numbers the target is the reading Y minus 100: a reading Y of 1100 asks for
        // offset 1000. A forced request differs in two ways, jumping instead of gliding and
        // passing the manual scroll cooldown.
        FollowScrollRequest r;
        r.anchor = anchor;
        r.animate = !forced;
        r.ignoreCooldown = forced;
        r.content = ScriptContent{text, {}, paragraphBreaksFromText(text)};
        r.layoutKey = QStringLiteral("key");
        r.paddingTop = 300;
        r.textBlockWidth = 900;
        r.anchorY = 400;
        r.viewportHeight = 800;
        r.readingY = readingY;
        r.source = QStringLiteral("dynamic_text_view.partial_follow(anchor=%1)").arg(anchor);
        r.rootSpan = HighlightedText{text, PrompterTextStyle(), {}};
        return r;
    }
    // Handles a request at a fresh time, so neither throttle nor skip-line limits interfere.
    void handle(const FollowScrollRequest &r)
    {
        // 500 ms also outlasts the 450 ms manual scroll cooldown, so a request sent through here
        // can be held by a drag pause but not by the cooldown.
        clock->advanceMs(500);
        follow.requestFollowScroll(r);
    }
    void dragUpdate()
    {
        // The position itself does not move. The drag details are what mark the update as the
        // user's, since jumps and glides send updates without them.
        position.dispatchNotification(
            {ScrollNotification::Kind::update, position.pixels(), -12, ScrollDragDetails{QPointF(10, 10), -12}});
    }

    // 200 times five characters makes 1000, so anchors from 0 to 1000 lie within the text.
    QString text = QString(QStringLiteral("word ")).repeated(200);
    std::shared_ptr<ScriptTextLayoutCache> cache =
        std::make_shared<ScriptTextLayoutCache>(clock, environment.layoutDiagnostics);
    ScrollFollowController follow{controller, cache, environment, 24.0, 1.4};
};

TEST_F(ScrollFollowControllerTest, ADragPauseHoldsUntilTheReadingPointPassesTheDroppedPlace)
{
    // This request makes 500 the last handled anchor, which the drag then takes as its base. The
    // engine is reset afterwards so that a glide left over from here cannot be mistaken for one
    // started during the pause.
    handle(request(500, 1100));
    ASSERT_EQ(follow.lastHandledAnchor(), 500);
    follow.engine().resetScrollFollowEngine();
    dragUpdate();
    EXPECT_TRUE(follow.isDragPaused());
    EXPECT_EQ(follow.dragPauseBase(), 500);
    EXPECT_TRUE(logged(QStringLiteral("⏸️ [滚动] 拖动暂停开始（保持用户放下的位置）base=500")));

    // Both an anchor before the base and the base itself keep the pause. The target would be 1900,
    // far away, so the engine is idle because of the pause and not because it has arrived.
    for (qint64 anchor : {480, 500}) {
        logLines.clear();
        handle(request(anchor, 2000));
        EXPECT_FALSE(follow.engine().isTicking()) << anchor;
    }
    EXPECT_TRUE(
        logged(QStringLiteral("⏸️ [滚动] 拖动暂停中（保持用户放下的位置） anchor=500 base=500")));

    // The drag ended long ago, yet the pause held; 501 ends it and scrolls in the same call.
    handle(request(501, 2000));
    EXPECT_FALSE(follow.isDragPaused());
    EXPECT_TRUE(logged(QStringLiteral("▶️ [滚动] 拖动暂停结束 reason=reading-advanced")));
    EXPECT_TRUE(follow.engine().isTicking());
    EXPECT_DOUBLE_EQ(*follow.engine().target(), 1900);
}

TEST_F(ScrollFollowControllerTest, APauseBeforeAnyHandledRequestTakesItsBaseFromTheFirstRequest)
{
    // With no handled anchor the base is -1, meaning not yet known. The first request supplies its
    // own anchor, 40, and is held back. Once the pause is cleared the same anchor scrolls, so the
    // held request did not count as handled.
    dragUpdate();
    EXPECT_EQ(follow.dragPauseBase(), -1);
    handle(request(40, 1000));
    EXPECT_EQ(follow.dragPauseBase(), 40);
    EXPECT_TRUE(logged(QStringLiteral("⏸️ [滚动] 拖动暂停中（建立基准）anchor=40")));
    EXPECT_FALSE(follow.engine().isTicking());
    follow.clearManualScrollCooldown();
    EXPECT_FALSE(follow.isDragPaused());
    EXPECT_TRUE(logged(QStringLiteral("▶️ [滚动] 拖动暂停结束 reason=clear-cooldown")));
    EXPECT_TRUE(logged(QStringLiteral("▶️ [滚动] 已清除手动滚动冷却")));
    handle(request(40, 1000));
    EXPECT_TRUE(follow.engine().isTicking());
}

TEST_F(ScrollFollowControllerTest, AManualScrollCoolsFollowingDownUnlessForced)
{
    // Ending the user's scroll leaves the cooldown running: 300 of its 450 ms have passed at the
    // request, hence the 150 ms in the log.
    follow.setUserScrolling(true);
    follow.setUserScrolling(false);
    clock->advanceMs(300);
    follow.requestFollowScroll(request(100, 1000));
    EXPECT_TRUE(logged(QStringLiteral("⏸️ [滚动] 用户最近手动滚动，暂停自动滚动 "
                                      "source=dynamic_text_view.partial_follow(anchor=100) remain=150ms")));
    EXPECT_FALSE(follow.engine().isTicking());
    EXPECT_DOUBLE_EQ(position.pixels(), 0);

    follow.requestFollowScroll(request(100, 1000, true));
    EXPECT_DOUBLE_EQ(position.pixels(), 900) << "a forced request jumps at once";
    EXPECT_EQ(environment.scrollDiagnostics->requests, 0) << "an issued scroll reports and resets the counts";
    EXPECT_TRUE(logged(QStringLiteral("[诊断][滚动] 请求=1 跳过=1 动画目标=0 瞬移目标=1 最大delta=900.0")));

    // A drag while the user is already scrolling only refreshes the cooldown.
    follow.setUserScrolling(true);
    dragUpdate();
    EXPECT_FALSE(follow.isDragPaused());
    // The user's scroll is not ended here, yet the request goes through at 450 ms. Time since the
    // last user movement decides, not the flag, and the limit is exact: 449 ms still blocks.
    clock->advanceMs(449);
    follow.requestFollowScroll(request(200, 2000));
    EXPECT_FALSE(follow.engine().isTicking());
    clock->advanceMs(1);
    follow.requestFollowScroll(request(200, 2000));
    EXPECT_TRUE(follow.engine().isTicking());
}

// The glide's notifications pass through the same listener as a drag. If they were read as the
// user's, the follower would pause or cool down because of its own scrolling.
TEST_F(ScrollFollowControllerTest, TheEnginesOwnMovementIsNotTakenForTheUser)
{
    handle(request(10, 400)); // target 300: a fast catch-up glide
    driver.pumpUntilSettled(200, 16'000);
    EXPECT_DOUBLE_EQ(position.pixels(), 300);
    EXPECT_FALSE(follow.isUserScrolling());
    EXPECT_FALSE(follow.isDragPaused());
}

TEST_F(ScrollFollowControllerTest, ThrottleHysteresisAndReachedTargets)
{
    handle(request(50, 500));
    EXPECT_DOUBLE_EQ(*follow.engine().target(), 400);
    // The snap puts the position on the target of 400. The same anchor 10 ms later is throttled
    // whatever its target; after 500 ms it is examined again, and 405 is too close to the previous
    // target to be worth a move.
    follow.engine().snapTo(QStringLiteral("test"), 400);
    clock->advanceMs(10);
    logLines.clear();
    follow.requestFollowScroll(request(50, 505));
    EXPECT_TRUE(logged(QStringLiteral("⏭️ [滚动] 节流跳过 anchor=50")));
    clock->advanceMs(500);
    follow.requestFollowScroll(request(50, 505));
    EXPECT_TRUE(logged(QStringLiteral("⏸️ [滚动] 目标迟滞抑制 offset=405.00 delta=5.00")));
    EXPECT_FALSE(follow.engine().isTicking());

    // A target 0.04 away counts as reached, so nothing moves, but the anchor is still recorded as
    // handled.
    handle(request(51, 500.04));
    EXPECT_TRUE(logged(QStringLiteral("✅ [滚动] 已接近目标 offset=400.04 delta=0.040")));
    EXPECT_FALSE(follow.engine().isTicking());
    EXPECT_EQ(follow.lastHandledAnchor(), 51);
}

TEST_F(ScrollFollowControllerTest, LongDeltasCatchUpFastShortOnesGlideSmoothly)
{
    struct Case {
        double delta;
        ScrollFollowBehavior behavior;
    };
    // Each case starts from offset 1000, so its delta is the distance to travel. A distance of 100
    // in either direction already catches up fast, while 95 glides smoothly. The anchor grows each
    // time so that no case repeats the one before.
    qint64 anchor = 100;
    for (const Case &c : {Case{100, ScrollFollowBehavior::fastCatchUp}, Case{95, ScrollFollowBehavior::smoothFollow},
                          Case{-100, ScrollFollowBehavior::fastCatchUp}}) {
        follow.engine().snapTo(QStringLiteral("test"), 1000);
        clock->advanceMs(100);
        handle(request(++anchor, 1100 + c.delta));
        EXPECT_EQ(follow.engine().behavior(), c.behavior) << c.delta;
        EXPECT_DOUBLE_EQ(*follow.engine().target(), 1000 + c.delta);
    }
}

TEST_F(ScrollFollowControllerTest, RequestsThatCannotScrollAreSkipped)
{
    handle(request(text.size(), 1000));
    EXPECT_TRUE(follow.engine().isTicking()) << "the text's end is a valid anchor";
    follow.engine().resetScrollFollowEngine();
    handle(request(text.size() + 1, 1000));
    EXPECT_TRUE(logged(QStringLiteral("⏭️ [滚动] 锚点越界 anchor=1001")));
    handle(request(-1, 1000));
    EXPECT_TRUE(logged(QStringLiteral("⏭️ [滚动] 锚点越界 anchor=-1")));

    // A request made without an attached position is dropped before its anchor is recorded, so it
    // does not count as handled.
    controller.detach(&position);
    handle(request(7, 1000));
    EXPECT_TRUE(logged(QStringLiteral("⏭️ [滚动] ScrollController 尚未挂载")));
    EXPECT_NE(follow.lastHandledAnchor(), 7);
}

TEST_F(ScrollFollowControllerTest, WithoutAReadingYTheCacheEstimatesOne)
{
    FollowScrollRequest r = request(0, 0);
    r.readingY.reset();
    handle(r);
    // The estimate puts the start 0.4 of a line below its glyph top: near the top, so the
    // target (reading Y - 400 + 300) clamps to 0 and nothing moves.
    EXPECT_TRUE(logged(QStringLiteral("✅ [滚动] 已接近目标 offset=0.00")));
    r.anchor = 600;
    handle(r);
    ASSERT_TRUE(follow.engine().target().has_value());
    EXPECT_GT(*follow.engine().target(), 0);
    // The first query reported (and reset) the counts; the text was laid out once for both.
    EXPECT_EQ(environment.layoutDiagnostics->painterRebuilds, 1);
    EXPECT_EQ(environment.layoutDiagnostics->anchorQueries, 1);
}

// Makes every write of the offset throw, to exercise the follower's error path.
class ThrowingScrollPosition : public PlainScrollPosition
{
public:
    using PlainScrollPosition::PlainScrollPosition;

protected:
    void setPixels(double) override { throw std::runtime_error("boom"); }
};

TEST_F(ScrollFollowControllerTest, AFailingScrollIsLoggedAndDoesNotThrottleTheNextRequest)
{
    ThrowingScrollPosition broken(*frames);
    broken.setExtent(10'000, 800);
    controller.detach(&position);
    controller.attach(&broken);
    // The request is forced so that the offset is written during the call and the exception meets
    // the follower's own handling. A glide would write it in a later frame.
    handle(request(60, 1000, true));
    EXPECT_TRUE(logged(QStringLiteral("❌[滚动] 滚动失败: boom")));
    EXPECT_EQ(follow.lastHandledAnchor(), -1);
    controller.detach(&broken);
    controller.attach(&position);
    // Sent directly, with no time added, for the same anchor. Had the failed attempt been recorded
    // as handled, the throttle would skip this one.
    follow.requestFollowScroll(request(60, 1000, true));
    EXPECT_DOUBLE_EQ(position.pixels(), 900) << "not throttled";
}

TEST_F(ScrollFollowControllerTest, DisposalStopsTheEngineAndEmptiesTheCache)
{
    // Without a reading Y the follower has to query the cache, which gives disposal a layout to
    // discard.
    FollowScrollRequest r = request(300, 0);
    r.readingY.reset();
    handle(r);
    EXPECT_TRUE(cache->hasLayout());
    follow.dispose();
    EXPECT_FALSE(cache->hasLayout());
    EXPECT_FALSE(follow.engine().isTicking());
    handle(request(301, 5000));
    EXPECT_FALSE(follow.engine().isTicking());
}

} // namespace
