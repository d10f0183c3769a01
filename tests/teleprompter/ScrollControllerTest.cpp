/*
 * Drives a scroll position and its controller directly and compares the offsets and notifications
 * they produce. Frames come from a driver pumped by hand, so a glide moves on by the microseconds
 * passed to each pump. The fixture records each notification of its position, in order, for the
 * tests to inspect. The last test works on whole containers instead and compares which services
 * their environments share.
 */
#include "teleprompter/scroll/ScrollController.h"
#include "core/FrameSchedulerProvider.h"
#include "support/FakeClock.h"
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using Kind = ScrollNotification::Kind;

class ScrollControllerTest : public ::testing::Test
{
protected:
    ScrollControllerTest()
    {
        position.setExtent(2000, 600);
        position.setNotificationListener([this](const ScrollNotification &n) { notifications.push_back(n); });
    }

    // The driver and the position both take a reference to the scheduler, so it is declared first
    // and destroyed last.
    FrameScheduler frames;
    ManualFrameDriver driver{frames};
    PlainScrollPosition position{frames};
    std::vector<ScrollNotification> notifications;
};

TEST_F(ScrollControllerTest, HoldsAtMostOnePositionAndForgetsOneThatGoesAway)
{
    ScrollController controller;
    EXPECT_FALSE(controller.hasClients());
    EXPECT_EQ(controller.offset(), 0);
    controller.attach(&position);
    position.jumpTo(12.25);
    EXPECT_DOUBLE_EQ(controller.offset(), 12.25) << "offsets stay real numbers";
    PlainScrollPosition other(frames);
    EXPECT_THROW(controller.attach(&other), std::logic_error);
    {
        // The first position has to be detached because a second attach throws. The short-lived
        // one is still attached when its scope ends, so the controller must drop it by itself or
        // be left with a dangling pointer.
        PlainScrollPosition shortLived(frames);
        controller.detach(&position);
        controller.attach(&shortLived);
    }
    EXPECT_FALSE(controller.hasClients());
}

TEST_F(ScrollControllerTest, AJumpNotifiesStartOneUpdateWithoutDragDetailsAndEnd)
{
    position.jumpTo(300);
    ASSERT_EQ(notifications.size(), 3u);
    EXPECT_EQ(notifications[0].kind, Kind::start);
    EXPECT_EQ(notifications[1].kind, Kind::update);
    EXPECT_DOUBLE_EQ(notifications[1].scrollDelta, 300);
    EXPECT_FALSE(notifications[1].dragDetails.has_value());
    EXPECT_EQ(notifications[2].kind, Kind::end);
    notifications.clear();
    position.jumpTo(300);
    EXPECT_TRUE(notifications.empty()) << "no move, no notification";
}

TEST_F(ScrollControllerTest, AnimateToGlidesFrameByFrameAlongItsCurve)
{
    position.animateTo(400, 100'000, QEasingCurve::Linear);
    EXPECT_TRUE(position.isAnimating());
    std::vector<double> offsets;
    // The first pump sets the glide's start time and leaves the offset at 0. Each later pump adds
    // 25 of 100 ms, a quarter of 400, so five pumps give 0, 100, 200, 300 and 400.
    for (int i = 0; i < 10 && position.isAnimating() && driver.pump(25'000); ++i)
        offsets.push_back(position.pixels());
    EXPECT_EQ(offsets, (std::vector<double>{0, 100, 200, 300, 400}));
    EXPECT_FALSE(position.isAnimating());
    EXPECT_EQ(notifications.front().kind, Kind::start);
    EXPECT_EQ(notifications.back().kind, Kind::end);
    for (const ScrollNotification &n : notifications)
        EXPECT_FALSE(n.dragDetails.has_value());

    // A jump during a glide ends it.
    position.animateTo(0, 100'000);
    // One pump would just start the glide's clock; the second puts it 25 ms under way, so the jump
    // interrupts real movement.
    driver.pump(25'000);
    driver.pump(25'000);
    position.jumpTo(1000);
    EXPECT_FALSE(position.isAnimating());
    driver.pumpUntilSettled();
    EXPECT_DOUBLE_EQ(position.pixels(), 1000);
}

TEST(ScrollFollowEnvironment, EachEngineHasItsOwnFramesAndDiagnostics)
{
    ProviderContainer mainWindow;
    ProviderContainer output;
    auto clock = std::make_shared<FakeClock>();
    const ScrollFollowEnvironment a = scrollFollowEnvironment(mainWindow, clock);
    const ScrollFollowEnvironment b = scrollFollowEnvironment(output, clock);
    EXPECT_EQ(a.frames, mainWindow.read(frameSchedulerProvider));
    EXPECT_NE(a.frames, b.frames);
    EXPECT_NE(a.tickDiagnostics, b.tickDiagnostics);
    EXPECT_NE(a.scrollDiagnostics, b.scrollDiagnostics);
    EXPECT_NE(a.layoutDiagnostics, b.layoutDiagnostics);
    EXPECT_EQ(a.tickDiagnostics, scrollFollowEnvironment(mainWindow, clock).tickDiagnostics);
}

} // namespace
