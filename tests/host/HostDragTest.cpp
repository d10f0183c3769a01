// Dragging, stepping and resizing the floating output, and saving its frame.
#include "HostTestSupport.h"

#include "host/PrompterPendingMouseDown.h"
#include "host/PrompterWindowManager.h"

#include <gtest/gtest.h>

namespace {
class HostDragTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(h.manager->transitionToFloating()); } // (270, 282.5, 900, 360)

    ManagerHarness h;
};
} // namespace

TEST_F(HostDragTest, ADragNeedsAFreshPressWithTheButtonDown)
{
    EXPECT_FALSE(h.manager->startUserWindowDrag()); // no press in the panel

    h.panel().pendingMouseDown = QPointF(300, 300);
    EXPECT_TRUE(h.manager->startUserWindowDrag());
    EXPECT_FALSE(h.manager->startUserWindowDrag()); // the same press cannot start two drags

    // The ticks follow the pointer, holding the grabbed point.
    h.pointer = QPointF(400, 350);
    h.timers->advanceMs(PrompterTimerUserDragTicker::intervalMs);
    EXPECT_EQ(h.panel().frame(), QRectF(370, 332.5, 900, 360));
    EXPECT_FALSE(h.panel().frameDisplayFlags.last());
    // Held inside the display's visible frame.
    h.pointer = QPointF(3030, 117.5); // centre on the second display, past its right edge
    h.timers->advanceMs(PrompterTimerUserDragTicker::intervalMs);
    EXPECT_EQ(h.panel().frame(), QRectF(2460, 100, 900, 360));
    h.pointer = QPointF(1000, 2000);
    h.timers->advanceMs(PrompterTimerUserDragTicker::intervalMs);
    EXPECT_EQ(h.panel().frame(), QRectF(540, 540, 900, 360));

    // Step moves do nothing during a drag; resizes still work.
    h.manager->moveFloatingBy(10, 10);
    EXPECT_EQ(h.panel().frame().topLeft(), QPointF(540, 540));
    h.manager->resizeFloatingBy(10, 0);
    EXPECT_EQ(h.panel().frame().size(), QSizeF(910, 360));

    // Releasing the button ends the drag at the next tick.
    h.buttonDown = false;
    h.timers->advanceMs(PrompterTimerUserDragTicker::intervalMs);
    EXPECT_FALSE(h.manager->isDragging());
    const QRectF released = h.panel().frame();
    h.pointer = QPointF(0, 0);
    h.timers->advanceMs(100);
    EXPECT_EQ(h.panel().frame(), released);
}

TEST_F(HostDragTest, StepMovesAndResizesKeepTheTopLeftCorner)
{
    h.manager->moveFloatingBy(0, 10);
    EXPECT_EQ(h.panel().frame(), QRectF(270, 292.5, 900, 360)); // positive dy moves down
    h.manager->resizeFloatingBy(-1000, -1000);
    EXPECT_EQ(h.panel().frame(), QRectF(270, 292.5, 480, 240));
    EXPECT_TRUE(h.panel().frameDisplayFlags.last());
    h.manager->resizeFloatingBy(5000, 5000); // capped by the visible frame
    EXPECT_EQ(h.panel().frame(), QRectF(0, 25, 1440, 875));
    h.manager->resetFloatingPosition();
    EXPECT_EQ(h.panel().frame(), QRectF(270, 282.5, 900, 360));
}

TEST_F(HostDragTest, WindowSystemSizesAreHeldWithinTheLimits)
{
    PrompterWindowDelegate &delegate = *h.manager;
    EXPECT_EQ(delegate.windowWillResize(&h.panel(), QSizeF(100, 50)), QSizeF(480, 240));
    EXPECT_EQ(delegate.windowWillResize(&h.panel(), QSizeF(4000, 4000)), QSizeF(1440, 875));
    // A frame a hair under the minimum is grown, one within half a point is left.
    h.panel().setFrame(QRectF(270, 282.5, 479.6, 300), true);
    EXPECT_EQ(h.panel().frame().width(), 479.6);
    h.panel().setFrame(QRectF(270, 282.5, 479.4, 239.4), true);
    EXPECT_EQ(h.panel().frame(), QRectF(270, 282.5, 480, 240));
}

TEST_F(HostDragTest, MovesAreSavedOnce0_3SecondsAfterTheLast)
{
    for (double dx : {1500, 10, 10, 10, 10}) {
        h.manager->moveFloatingBy(dx, 0);
        h.timers->advanceMs(100);
    }
    EXPECT_FALSE(h.defaults.preferences.floatingFrame());
    h.timers->advanceMs(199);
    EXPECT_FALSE(h.defaults.preferences.floatingFrame());
    h.timers->advanceMs(1);
    EXPECT_EQ(h.defaults.preferences.floatingFrame(), QRectF(1810, 282.5, 900, 360));
    // The saved frame remembers its display.
    EXPECT_EQ(h.defaults.preferences.lastFloatingDisplayID(), 2u);
    EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("Studio"));

    // Closing in between saves at once and drops the pending save.
    h.manager->moveFloatingBy(-10, 0);
    h.manager->closeOutput();
    EXPECT_EQ(h.defaults.preferences.floatingFrame(), QRectF(1800, 282.5, 900, 360));
    h.defaults.preferences.setFloatingFrame(QRectF(1, 2, 3, 4));
    h.timers->advanceMs(1000);
    EXPECT_EQ(h.defaults.preferences.floatingFrame(), QRectF(1, 2, 3, 4));
}

TEST_F(HostDragTest, OnlyAFreshPressWithTheButtonStillDownCanStartADrag)
{
    bool down = true;
    PrompterPendingMouseDown press(h.clock, [&down] { return down; });
    const auto startWith = [&](qint64 ageMs, bool buttonDown) {
        press.record(QPointF(300, 300));
        h.clock.advanceMs(ageMs);
        down = buttonDown;
        h.panel().pendingMouseDown = press.take();
        const bool started = h.manager->startUserWindowDrag();
        h.manager->stopUserWindowDrag();
        return started;
    };
    EXPECT_TRUE(startWith(299, true));
    EXPECT_FALSE(startWith(300, true));
    EXPECT_FALSE(startWith(10, false));
    EXPECT_FALSE(press.take()); // taken once
}
