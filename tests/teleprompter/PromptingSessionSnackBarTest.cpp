// The prompter snack bar on the page's message area: margins above the controls, a bar with an
// action stays until used, one without leaves after 4 s.
#include "core/Clock.h"
#include "core/ui/MessageArea.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include "teleprompter/chrome/ui/PrompterSnackBar.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The gap is measured from the bar's lower edge to the bottom of the area. In an area 500 high, a
// gap of 104 puts that edge at 396 with the controls visible, and a gap of 20 puts it at 480
// without them.
TEST(PromptingSessionSnackBar, PlacedAboveTheControlsAndKeptWhileItHasAnAction)
{
    FakeTimerScheduler timers;
    auto *content = new QWidget;
    MessageArea area(content);
    // Set before the first bar appears, so its display time runs on fake time.
    area.setTimerScheduler(&timers);
    area.resize(800, 500);
    area.show();

    struct Case {
        bool controlsVisible;
        int bottomGap;
    } cases[] = {{true, 104}, {false, 20}};
    for (const Case &c : cases) {
        // The second case shows its bar while the first is still up; the checks then hold for the
        // bar that is current.
        showPrompterSnack(area, PrompterSnack{QStringLiteral("No script selected"), QString(), {}}, c.controlsVisible);
        QFrame *bar = area.currentBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(area.height() - (bar->y() + bar->height()), c.bottomGap);
        EXPECT_EQ(bar->x(), PrompterSnack::sideMargin);
        EXPECT_EQ(bar->width(), area.width() - 2 * PrompterSnack::sideMargin);
    }
    // No action was given, so the bar goes once its display time is over.
    timers.advanceMs(PrompterSnack::durationMs);
    EXPECT_EQ(area.currentBar(), nullptr);

    int used = 0;
    showPrompterSnack(area,
                      PrompterSnack{QStringLiteral("Microphone access was denied. Allow Oratelle to use the microphone "
                                                   "in the sound settings, then try again."),
                                    QStringLiteral("Open Sound Settings"), [&] { ++used; }},
                      true);
    saveScreenshot(&area, QStringLiteral("prompting-session-snack-bar.png"));
    // Ten times the normal display time, enough to show that the action switched the time limit
    // off and did not merely lengthen it.
    timers.advanceMs(10 * PrompterSnack::durationMs);
    ASSERT_NE(area.currentBar(), nullptr); // stays until used
    auto *action = area.currentBar()->findChild<QPushButton *>(QStringLiteral("snack-bar-action"));
    ASSERT_NE(action, nullptr);
    // One click both runs the action and removes the bar, the only removal this test allows for a
    // bar with an action.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(area.currentBar(), nullptr);
}

} // namespace
