// The output window's controls without widgets: what keeps them shown, their fade, and the
// window's own keys.
#include "core/FrameScheduler.h"
#include "core/Timers.h"
#include "output/OutputControlsVisibility.h"
#include "output/OutputWindowKeys.h"
#include "support/FakeTimerScheduler.h"

#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// The visibility object takes the frame scheduler and the timers in its constructor, so they must
// be declared before it. The 3000 is the delay in milliseconds before the controls hide.
struct VisibilityHarness {
    FrameScheduler frames;
    ManualFrameDriver driver{frames};
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>();
    OutputControlsVisibility visibility{frames, timers, 3000, false, [] {}, [] {}};
};

// Focus and a window drag hold the controls in the same way, so both run through the same steps,
// each with a new harness so that no timer carries over.
TEST(OutputControlsVisibilityTest, FocusInTheControlsOrAWindowDragKeepsThemUntilItEnds)
{
    struct Case {
        const char *keeper;
        std::function<void(OutputControlsVisibility &)> begin, end;
    };
    const Case cases[] = {
        {"focus", [](auto &v) { v.setFocusInControls(true); }, [](auto &v) { v.setFocusInControls(false); }},
        {"drag", [](auto &v) { v.beginWindowDrag(); }, [](auto &v) { v.endWindowDrag(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keeper);
        VisibilityHarness h;
        h.visibility.show();
        c.begin(h.visibility);
        // More than three times the hide delay, so a timer that was still running would have
        // hidden the controls by now.
        h.timers->advanceMs(10000);
        EXPECT_TRUE(h.visibility.isVisible());
        c.end(h.visibility);
        // The full 3000 ms are counted from the end of the hold; time spent holding does not
        // shorten them.
        h.timers->advanceMs(2999);
        EXPECT_TRUE(h.visibility.isVisible()) << "the delay starts again when it ends";
        h.timers->advanceMs(1);
        EXPECT_FALSE(h.visibility.isVisible());
    }
}

// Being visible and being opaque are separate: visibility flips at once, while the opacity follows
// frame by frame. A hide that interrupts a fade-in must therefore start from the opacity reached
// so far.
TEST(OutputControlsVisibilityTest, AFadeTurnsBackFromTheOpacityItReached)
{
    VisibilityHarness h;
    EXPECT_EQ(h.visibility.opacity(), 0.0);
    h.visibility.show();
    // The first pump gives the fade its starting frame; the second moves it part of the way. The
    // wide bounds leave the shape of the fade curve free.
    h.driver.pump(0);
    h.driver.pump(60'000);
    const double halfway = h.visibility.opacity();
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.8);
    // The timers and the frames advance separately. The hide delay passes without a frame being
    // drawn, so the opacity must still be exactly the value of the last frame.
    h.timers->advanceMs(3000);
    EXPECT_FALSE(h.visibility.isVisible());
    EXPECT_DOUBLE_EQ(h.visibility.opacity(), halfway) << "no jump when the fade turns";
    h.driver.pump(0);
    h.driver.pump(30'000);
    EXPECT_LT(h.visibility.opacity(), halfway);
    EXPECT_GT(h.visibility.opacity(), 0.0);
    h.driver.pumpUntilSettled();
    EXPECT_EQ(h.visibility.opacity(), 0.0);
}

TEST(OutputWindowKeysTest, ControlsWithTheFocusKeepTheirKeysAndArrowsMoveOnlyAFloatingWindow)
{
    // The first flag says that an interactive control has the focus, the second that it is a text
    // field; a text field sets both.
    const OutputKeyFocus none, button{true, false}, field{true, true};
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool floating;
        OutputKeyFocus focus;
        std::optional<OutputKeyAction> expected;
    };
    // An action is either a named command with no offset or an offset with an empty name; these
    // helpers build the two forms.
    const auto command = [](const char *name) { return OutputKeyAction{QString::fromLatin1(name), QPointF()}; };
    const auto move = [](double dx, double dy) { return OutputKeyAction{QString(), QPointF(dx, dy)}; };
    // Plain Space belongs to a focused control, but Escape and Ctrl+Enter work even inside a text
    // field. Ctrl with Equal or Minus is left to the field. Arrows move a floating window by 10
    // per press, with Ctrl also from a text field; a window that does not float, or Shift, gives
    // no action.
    const Case cases[] = {
        {Qt::Key_Space, Qt::NoModifier, true, none, command("playPause")},
        {Qt::Key_Space, Qt::NoModifier, true, button, std::nullopt},
        {Qt::Key_Space, Qt::NoModifier, true, field, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, true, field, command("closeOutput")},
        {Qt::Key_Enter, Qt::ControlModifier, true, field, command("playPause")},
        {Qt::Key_Plus, Qt::ControlModifier, true, button, command("fontIncrease")},
        {Qt::Key_Equal, Qt::ControlModifier, true, field, std::nullopt},
        {Qt::Key_Minus, Qt::ControlModifier, true, field, std::nullopt},
        {Qt::Key_Down, Qt::NoModifier, true, none, move(0, 10)},
        {Qt::Key_Right, Qt::ControlModifier, true, field, move(10, 0)},
        {Qt::Key_Up, Qt::NoModifier, false, none, std::nullopt},
        {Qt::Key_Left, Qt::ShiftModifier, true, none, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(outputKeyAction(c.key, c.modifiers, c.floating, c.focus), c.expected)
            << QKeySequence(c.key | int(c.modifiers)).toString().toStdString() << " floating=" << c.floating
            << " control=" << c.focus.inInteractiveControl << " field=" << c.focus.inTextField;
    }
}

} // namespace
