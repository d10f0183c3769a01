// The output panel: its two styles, click-through bands, the press kept for a drag, lifecycle
// visibility and what it reports to the window manager.
#include "HostTestSupport.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include "host/PrompterPanel.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class RecordingDelegate final : public PrompterWindowDelegate
{
public:
    void windowWillClose(PrompterWindowControlling *) override { ++closes; }
    void windowDidMove(PrompterWindowControlling *) override { ++moves; }
    void windowDidResize(PrompterWindowControlling *) override { ++resizes; }
    QSizeF windowWillResize(PrompterWindowControlling *, const QSizeF &proposed) override
    {
        ++asked;
        return proposed.boundedTo(limit);
    }

    QSizeF limit{100000, 100000};
    int asked = 0;
    int closes = 0;
    int moves = 0;
    int resizes = 0;
};

struct PanelHarness {
    PanelHarness()
    {
        PrompterPanel::Services services;
        services.timers = timers;
        services.clock = &clock;
        services.cursorPosition = [this] { return cursor; };
        services.isLeftButtonDown = [this] { return buttonDown; };
        panel = std::make_unique<PrompterPanel>(services);
        panel->lifecycleVisibilityHandler = [this](bool visible) { states.append(visible); };
        panel->setContent(content.get());
    }

    // Lets the window system's show and expose events arrive.
    void settle() { drainEvents(); }

    FakeClock clock;
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(&clock);
    QPointF cursor;
    bool buttonDown = true;
    QList<bool> states;
    // The panel hands its content back when it goes, as it does to the output engine.
    std::unique_ptr<QLabel> content = std::make_unique<QLabel>(QStringLiteral("Output engine"));
    std::unique_ptr<PrompterPanel> panel;
};

} // namespace

TEST(HostPanelTest, FloatingAndExternalStyles)
{
    PanelHarness h;
    EXPECT_FALSE(h.panel->testAttribute(Qt::WA_QuitOnClose)); // closing the output never ends the program
    EXPECT_EQ(h.panel->size(), QSize(900, 360));

    h.panel->configureFloating(QRectF(300, 200, 300, 100), std::nullopt);
    EXPECT_EQ(h.panel->frame(), QRectF(300, 200, 480, 240)); // the smallest floating size
    EXPECT_TRUE(h.panel->isVisible());
    const Qt::WindowFlags flags = h.panel->windowHandle()->flags();
    EXPECT_TRUE(flags.testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    EXPECT_EQ(h.panel->content()->geometry(), h.panel->rect());

    // The external display: normal level, that screen's whole area, still shown.
    QScreen *hdmiScreen = QGuiApplication::screenAt(QPoint(2000, 500));
    ASSERT_TRUE(hdmiScreen);
    const std::optional<PrompterScreen> hdmi = SystemPrompterScreenProvider::prompterScreen(hdmiScreen);
    h.panel->setDesktopsBehavior(PrompterDesktopsBehavior::allDesktops);
    h.panel->configureExternal(*hdmi);
    EXPECT_EQ(h.panel->frame(), QRectF(1440, 0, 1920, 1080));
    EXPECT_EQ(h.panel->screen(), hdmiScreen);
    EXPECT_FALSE(h.panel->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(h.panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(h.panel->desktopsBehavior(), PrompterDesktopsBehavior::currentDesktop);
    EXPECT_TRUE(h.panel->isVisible());

    // Back to floating: smaller than the display again, above other windows, on the first display
    // of the same desktop (one X screen with two monitors).
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    EXPECT_EQ(h.panel->frame(), QRectF(100, 100, 900, 360));
    EXPECT_EQ(h.panel->screen(), QGuiApplication::screenAt(QPoint(100, 100)));
    EXPECT_TRUE(h.panel->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(h.panel->isVisible());
}

TEST(HostPanelTest, ClickThroughOutsideTheControlBands)
{
    PanelHarness h;
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    struct Case {
        qreal yFromTop;
        bool passesThrough;
    };
    const Case cases[] = {
        {100, true},                            // the body
        {50, false},                            // the top band
        {310, false},                           // 50 above the bottom
        {200, true},  {1, false}, {272, false}, // the bottom band starts 88 above the bottom
        {271, true},
    };
    h.cursor = QPointF(500, 200);
    h.panel->setBodyPassthroughEnabled(true);
    for (const Case &c : cases) {
        h.cursor = QPointF(500, 100 + c.yFromTop);
        h.panel->applyPassthroughForCursor();
        EXPECT_EQ(h.panel->ignoresMouseEvents(), c.passesThrough) << c.yFromTop;
    }
    // Off while the cursor is over the body: the panel takes the pointer at once.
    h.cursor = QPointF(500, 300);
    h.panel->applyPassthroughForCursor();
    ASSERT_TRUE(h.panel->ignoresMouseEvents());
    h.panel->setBodyPassthroughEnabled(false);
    EXPECT_FALSE(h.panel->ignoresMouseEvents());
    EXPECT_TRUE(h.panel->isVisible());
}

TEST(HostPanelTest, PressIsKeptBrieflyForADrag)
{
    PanelHarness h;
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    h.settle();
    QWidget *content = h.panel->content();
    const auto press = [&] { QTest::mousePress(content, Qt::LeftButton, {}, QPoint(40, 20)); };

    press();
    EXPECT_EQ(h.panel->takePendingMouseDownScreenPoint(), QPointF(content->mapToGlobal(QPoint(40, 20))));
    EXPECT_EQ(h.panel->takePendingMouseDownScreenPoint(), std::nullopt); // taken once

    press();
    h.clock.advanceMs(300); // 0.3 s old: too old
    EXPECT_EQ(h.panel->takePendingMouseDownScreenPoint(), std::nullopt);

    press();
    h.buttonDown = false; // released already
    EXPECT_EQ(h.panel->takePendingMouseDownScreenPoint(), std::nullopt);

    // A press elsewhere is not the panel's.
    h.buttonDown = true;
    QWidget other;
    other.show();
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(h.panel->takePendingMouseDownScreenPoint(), std::nullopt);
}

TEST(HostPanelTest, LifecycleFollowsVisibility)
{
    PanelHarness h;
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    h.settle();
    ASSERT_TRUE(h.panel->isVisibleOnScreen());
    h.timers->advanceMs(3000);
    EXPECT_EQ(h.states, QList<bool>(4, true)); // at once, then after 0.3, 1.0 and 3.0 s

    // Hidden, shown again, hidden half a second later.
    h.panel->hide();
    h.settle();
    EXPECT_EQ(h.states.size(), 5);
    EXPECT_EQ(h.states.last(), false);
    h.states.clear();
    h.panel->show();
    h.settle();
    h.timers->advanceMs(500);
    h.panel->hide();
    h.settle();
    h.timers->advanceMs(3000);
    EXPECT_EQ(h.states, (QList<bool>{true, true, false}));

    // Gone panel: the pending re-checks do nothing.
    h.states.clear();
    h.panel->show();
    h.settle();
    h.panel.reset();
    h.timers->advanceMs(3000);
    EXPECT_EQ(h.states, QList<bool>{true});
}

TEST(HostPanelTest, ReportsMovesResizesAndOutsideCloses)
{
    PanelHarness h;
    RecordingDelegate delegate;
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    h.settle();
    h.panel->setDelegate(&delegate);
    h.panel->setFrame(QRectF(140, 100, 900, 360), false);
    h.settle();
    EXPECT_GE(delegate.moves, 1);
    h.panel->setFrame(QRectF(140, 100, 1000, 400), true);
    h.settle();
    EXPECT_GE(delegate.resizes, 1);
    h.panel->close(); // by the window system or anyone but the manager
    EXPECT_EQ(delegate.closes, 1);
    h.settle();
    EXPECT_EQ(h.states.last(), false);
}

TEST(HostPanelTest, WindowSystemResizesOfTheFloatingStyleAreAskedFirst)
{
    PanelHarness h;
    RecordingDelegate delegate;
    delegate.limit = QSizeF(1000, 500);
    h.panel->configureFloating(QRectF(100, 100, 900, 360), std::nullopt);
    h.panel->setDelegate(&delegate);
    // A size nobody asked the manager for, as a window manager's resize arrives.
    h.panel->resize(3000, 2000);
    ASSERT_TRUE(waitUntil([&] { return h.panel->size() == QSize(1000, 500); }, 5000)) << h.panel->width();
    EXPECT_GE(delegate.asked, 1);
    EXPECT_GE(delegate.resizes, 1);

    // The external style takes its display's size without asking.
    QScreen *hdmiScreen = QGuiApplication::screenAt(QPoint(2000, 500));
    ASSERT_TRUE(hdmiScreen);
    const int asked = delegate.asked;
    h.panel->configureExternal(*SystemPrompterScreenProvider::prompterScreen(hdmiScreen));
    ASSERT_TRUE(waitUntil([&] { return h.panel->size() == QSize(1920, 1080); }, 5000));
    EXPECT_EQ(delegate.asked, asked);
}
