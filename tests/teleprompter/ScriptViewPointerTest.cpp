// The pointer on the script view on its own: what counts as a tap, a drag and a long press.
#include "support/FakeTimerScheduler.h"

#include "teleprompter/scriptview/ScriptViewPointer.h"

#include <gtest/gtest.h>

namespace {

// Each case presses at (100, 100), moves once, lets fake time pass and releases, so the move is
// known before the long-press timer can run out.
TEST(ScriptViewPointer, TapsDragsAndLongPresses)
{
    struct Case {
        const char *name;
        QPointF moveTo; // from (100, 100)
        int holdMs;
        bool viewDragged;
        bool tap;
        bool longPress;
    };
    // The wobble to (110, 110) is about 14.1 px long and still a tap, while 19 px straight down is
    // not, so the slop lies between the two.
    const std::vector<Case> cases = {
        {"quick press", {100, 100}, 0, false, true, false},
        {"small wobble", {110, 110}, 100, false, true, false},
        {"moved beyond the slop", {100, 119}, 100, false, false, false},
        {"view dragged under it", {100, 100}, 100, true, false, false},
        {"held still", {105, 100}, 500, false, false, true},
        {"held after moving away", {130, 100}, 800, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto timers = std::make_shared<FakeTimerScheduler>();
        QList<QPointF> longPresses;
        // The callback collects the reported points, which lets the test check both how often a
        // long press fires and where.
        ScriptViewPointer pointer(timers, [&](const QPointF &at) { longPresses << at; });
        pointer.press({100, 100});
        pointer.move(c.moveTo);
        timers->advanceMs(c.holdMs);
        EXPECT_EQ(pointer.isDown(), true);
        const ScriptViewPointer::Release release = pointer.release(c.viewDragged);
        EXPECT_TRUE(release.wasActive);
        EXPECT_EQ(release.tap, c.tap);
        // The long press reports where the press began: the held case moved to (105, 100), yet
        // (100, 100) is expected.
        const QList<QPointF> expected = c.longPress ? QList<QPointF>{QPointF(100, 100)} : QList<QPointF>();
        EXPECT_EQ(longPresses, expected);
        timers->advanceMs(1000); // nothing fires after the release
        EXPECT_EQ(longPresses.size(), c.longPress ? 1 : 0);
        EXPECT_FALSE(pointer.isDown());
        EXPECT_FALSE(pointer.hasMoved());
    }
}

TEST(ScriptViewPointer, AReleaseWithoutAPressIsNothing)
{
    auto timers = std::make_shared<FakeTimerScheduler>();
    // A long press here would fail the test from inside the callback.
    ScriptViewPointer pointer(timers, [](const QPointF &) { FAIL(); });
    const ScriptViewPointer::Release release = pointer.release(false);
    EXPECT_FALSE(release.wasActive);
    EXPECT_FALSE(release.tap);
    // A complete press and release comes first, so the release after it shows that the pointer
    // forgot the press.
    pointer.press({0, 0});
    pointer.release(false);
    EXPECT_FALSE(pointer.release(false).wasActive); // a second release
}

} // namespace
