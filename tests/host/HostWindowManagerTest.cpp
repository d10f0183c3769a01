// The output-window manager: placement, modes, refusals, display changes and closing.
#include "HostTestSupport.h"

#include "host/PrompterPanel.h"
#include "host/PrompterWindowManager.h"
#include "support/TestWait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// Builds the exact map a status is compared with. A reason or screen id that was not given is left
// out, not stored as null, since map equality counts the keys too.
QVariantMap status(const QString &mode, const std::optional<QString> &reason = std::nullopt,
                   std::optional<quint32> screenId = std::nullopt)
{
    QVariantMap map{{QStringLiteral("mode"), mode}};
    if (screenId)
        map.insert(QStringLiteral("screenId"), qint64(*screenId));
    if (reason)
        map.insert(QStringLiteral("reason"), *reason);
    return map;
}
} // namespace

TEST(HostWindowManagerTest, FirstFloatingOutputIsCentredOnTheMainScreen)
{
    ManagerHarness h;
    // The transitions return an optional error, so ASSERT_FALSE means that the change went
    // through.
    ASSERT_FALSE(h.manager->transitionToFloating());
    // Centred in the visible frame, not the full one: (1440 - 900) / 2 = 270 and 25 + (875 - 360)
    // / 2 = 282.5.
    EXPECT_EQ(h.panel().frame(), QRectF(270, 282.5, 900, 360));
    EXPECT_EQ(h.panel().floatingConfigurations, 1);
    EXPECT_EQ(h.engines.activations, 1);
    EXPECT_EQ(h.manager->mode(), PrompterWindowMode::floating());
    EXPECT_EQ(h.bridge->statuses, QList<QVariantMap>{status(QStringLiteral("floating"))});
    EXPECT_EQ(h.defaults.preferences.lastMode(), QStringLiteral("floating"));
    EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("Built-in"));
    // Only moves, resizes and leaving the floating mode save the frame.
    EXPECT_FALSE(h.defaults.store->containsKey(PrompterWindowPreferences::floatingFrameKey));
}

TEST(HostWindowManagerTest, StoredFrameAndDisplayDecideThePlacement)
{
    // Shows the order of choice: a stored frame that touches a display stays there, held inside
    // it; otherwise it keeps its size and is centred on the remembered display, or on the main one
    // if that is gone. Held inside: 1440 + 1920 - 600 = 2760. Centred on display 2: 1440 + (1920 -
    // 600) / 2 = 2100 and (1080 - 300) / 2 = 390. An empty size is raised to 480 x 240, at 25 +
    // (875 - 240) / 2 = 342.5.
    const struct {
        QRectF stored;
        std::optional<quint32> storedDisplay;
        QRectF expected;
    } cases[] = {
        {{1500, 100, 600, 300}, std::nullopt, {1500, 100, 600, 300}},   // on the second display
        {{3300, 100, 600, 300}, std::nullopt, {2760, 100, 600, 300}},   // hangs off it: held inside
        {{9000, 9000, 600, 300}, std::nullopt, {420, 312.5, 600, 300}}, // on no display: centred on the main one
        {{9000, 9000, 600, 300}, 2u, {2100, 390, 600, 300}},            // remembered display: centred on it
        {{9000, 9000, 600, 300}, 99u, {420, 312.5, 600, 300}},          // remembered display is gone
        {{}, std::nullopt, {480, 342.5, 480, 240}},                     // an empty stored frame
    };
    for (const auto &c : cases) {
        ManagerHarness h;
        h.defaults.preferences.setFloatingFrame(c.stored);
        h.defaults.preferences.setLastFloatingDisplayID(c.storedDisplay);
        ASSERT_FALSE(h.manager->transitionToFloating());
        EXPECT_EQ(h.panel().frame(), c.expected) << PrompterWindowPreferences::rectText(c.stored).toStdString();
    }
}

TEST(HostWindowManagerTest, ShowExternalRefusesBeforeAnyEngineExists)
{
    ManagerHarness h;
    // A second built-in display, one that does not host the main window. Display 1 is built-in as
    // well, yet it gets the main-window message, so that reason takes precedence.
    h.screens->list.append(
        makeScreen(3, QStringLiteral("Panel"), QRectF(0, 900, 800, 600), QRectF(0, 900, 800, 600), true));
    const struct {
        quint32 id;
        QString message;
    } cases[] = {
        {1, QStringLiteral("The display hosting the main window cannot be used as output.")},
        {3, QStringLiteral("The built-in display cannot be used as an external output.")},
        {42, QStringLiteral("The selected external display is no longer available.")},
    };
    for (const auto &c : cases) {
        const std::optional<PrompterOutputError> error = h.manager->showExternal(c.id);
        ASSERT_TRUE(error);
        EXPECT_EQ(localizedDescription(*error), c.message);
    }
    EXPECT_EQ(h.engines.started, 0);
    EXPECT_TRUE(h.bridge->statuses.isEmpty());

    // A floating output stays floating after a refusal.
    ASSERT_FALSE(h.manager->transitionToFloating());
    ASSERT_TRUE(h.manager->showExternal(1));
    EXPECT_EQ(h.manager->mode(), PrompterWindowMode::floating());

    ASSERT_FALSE(h.manager->showExternal(2));
    EXPECT_EQ(h.manager->mode(), PrompterWindowMode::externalDisplay(2));
    EXPECT_EQ(h.panel().externalDisplays.last().id, 2u);
    EXPECT_EQ(h.lastStatus(), status(QStringLiteral("externalDisplay"), std::nullopt, 2u));
    EXPECT_EQ(h.defaults.preferences.lastMode(), QStringLiteral("externalDisplay"));
    EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("Studio"));
    // Leaving floating saved the frame.
    EXPECT_EQ(h.defaults.preferences.floatingFrame(), QRectF(270, 282.5, 900, 360));
    // Still the first engine: changing the mode reconfigures the window it has. A second engine
    // would also have put a new panel behind h.panel().
    EXPECT_EQ(h.engines.started, 1);
}

TEST(HostWindowManagerTest, AFailingEngineChangesNothing)
{
    ManagerHarness h;
    // make() now returns null, so both ways of opening an output must end in an error and leave
    // mode, status and preferences untouched.
    h.engines.failing = true;
    const std::optional<PrompterOutputError> error = h.manager->transitionToFloating();
    ASSERT_TRUE(error);
    EXPECT_EQ(localizedDescription(*error), QStringLiteral("The prompter output engine could not be started."));
    EXPECT_TRUE(h.manager->showExternal(2));
    EXPECT_TRUE(h.manager->mode().isClosed());
    EXPECT_TRUE(h.bridge->statuses.isEmpty());
    EXPECT_FALSE(h.defaults.store->containsKey(PrompterWindowPreferences::lastModeKey));
}

TEST(HostWindowManagerTest, UnpluggedExternalDisplayFallsBackToTheSavedFloatingFrame)
{
    ManagerHarness h;
    h.defaults.preferences.setFloatingFrame(QRectF(100, 200, 640, 320));
    ASSERT_FALSE(h.manager->showExternal(2));
    // The fake list sends no notice of its own, so the test calls screensDidChange() itself.
    h.screens->list.removeLast();
    h.manager->screensDidChange();
    EXPECT_EQ(h.manager->mode(), PrompterWindowMode::floating());
    // This is the frame stored at the start: the output went straight to external and had no
    // floating frame to save over it. It fits the built-in display's visible frame and is used
    // unchanged.
    EXPECT_EQ(h.panel().frame(), QRectF(100, 200, 640, 320));
    EXPECT_EQ(h.lastStatus(), status(QStringLiteral("floating"), QStringLiteral("externalDisplayDisconnected")));
    EXPECT_EQ(h.engines.started, 1); // the same engine serves both modes
}

TEST(HostWindowManagerTest, ExternalOutputFollowsDisplayChangesAndTheMainWindow)
{
    ManagerHarness h;
    QWindow mainWindow;
    QWindow otherWindow;
    h.rebuild([&mainWindow](PrompterWindowManager::Options &options) {
        options.mainWindow = [&mainWindow] { return &mainWindow; };
    });

    ASSERT_FALSE(h.manager->showExternal(2));
    const int statuses = int(h.bridge->statuses.size());
    // The display grows from 1920 x 1080 to 2560 x 1440 under the same id, so the output is
    // resized in place. No status goes out, as neither the mode nor the display id changed.
    h.screens->list[1].frame = QRectF(1440, 0, 2560, 1440);
    h.manager->screensDidChange();
    EXPECT_EQ(h.panel().frame(), QRectF(1440, 0, 2560, 1440));
    EXPECT_EQ(h.bridge->statuses.size(), statuses);

    // Another window, or the main window on another display, changes nothing.
    h.mainWindowScreenId = 2;
    // The main window now counts as being on the output's own display, but a report about a
    // different window must not trigger the fallback; only the next call, with the main window
    // itself, does.
    h.manager->mainWindowDidChangeScreen(&otherWindow);
    EXPECT_TRUE(h.manager->mode().isExternal());
    h.manager->mainWindowDidChangeScreen(&mainWindow);
    EXPECT_EQ(h.lastStatus(), status(QStringLiteral("floating"), QStringLiteral("mainWindowMovedToOutputScreen")));
}

TEST(HostWindowManagerTest, FloatingComesBackToTheMainWindowsXScreen)
{
    // Two X screens: each has coordinates of its own, so their frames overlap. The other screen
    // is listed first and holds the focus (the output window had it).
    ManagerHarness h;
    const PrompterScreen home = makeScreen(1, QStringLiteral("Home"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900));
    PrompterScreen other = makeScreen(2, QStringLiteral("Other"), QRectF(0, 0, 1280, 720), QRectF(0, 0, 1280, 720));
    other.desktop = 1;
    h.screens->list = {other, home};
    // Falling back on mainScreen() would centre on the other screen, at (1280 - 900) / 2 = 190 and
    // (720 - 360) / 2 = 180; the expected 270, 270 comes from Home. A position cannot settle it,
    // since a point such as (270, 270) lies in both frames.
    h.screens->main = other;

    // The first round has no stored floating frame. The second starts by leaving the floating
    // mode, which saves one, so the way back then begins from a stored frame.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(h.manager->showExternal(2));
        EXPECT_EQ(h.panel().externalDisplays.last(), other);
        EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("Other"));
        ASSERT_FALSE(h.manager->transitionToFloating());
        // Placed on the main window's screen and moved there, not only given its frame.
        ASSERT_TRUE(h.panel().floatingDisplays.last()) << round;
        EXPECT_EQ(*h.panel().floatingDisplays.last(), home);
        EXPECT_EQ(h.panel().frame(), QRectF(270, 270, 900, 360));
        EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("Home"));
    }
    // Leaving the floating mode saves the frame with the display it lies on.
    ASSERT_FALSE(h.manager->showExternal(2));
    EXPECT_EQ(h.defaults.preferences.lastFloatingDisplayID(), std::optional<quint32>(1));
}

TEST(HostWindowManagerTest, OutputTravelsBetweenTheScreensOfOneDesktop)
{
    // The test platform's two screens share one desktop, as two monitors of one X screen do:
    // the main window on "eDP-1", the external display "HDMI-1" to its right.
    QScreen *laptop = QGuiApplication::screenAt(QPoint(100, 100));
    QScreen *hdmi = QGuiApplication::screenAt(QPoint(2000, 500));
    ASSERT_TRUE(laptop && hdmi);
    ManagerHarness h;
    std::shared_ptr<PrompterPanel> panel;
    h.rebuild([&](PrompterWindowManager::Options &options) {
        options.screenProvider = std::make_shared<SystemPrompterScreenProvider>();
        options.mainWindowScreenID = [laptop] { return SystemPrompterScreenProvider::displayId(laptop); };
        // Replaces the fake engines with a real panel. engines.panel stays null in this test, so
        // h.panel() must not be called; the local pointer is used instead.
        options.resourceFactory = [&panel] {
            panel = std::make_shared<PrompterPanel>();
            return std::make_shared<PrompterOutputResource>(panel, nullptr, nullptr);
        };
    });
    const quint32 hdmiId = SystemPrompterScreenProvider::displayId(hdmi);
    const QRect floating(100, 100, 900, 360);
    h.defaults.preferences.setFloatingFrame(QRectF(floating));

    ASSERT_FALSE(h.manager->transitionToFloating());
    // A real window may take up its geometry only after events have run, so each placement is
    // waited for before it is checked.
    ASSERT_TRUE(waitUntil([&] { return panel->geometry() == floating; }, 5000));
    // Twice, because the second trip starts from what the first one saved: a frame wrongly taken
    // from the external mode would show up here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(h.manager->showExternal(hdmiId));
        ASSERT_TRUE(waitUntil([&] { return panel->geometry() == hdmi->geometry(); }, 5000));
        EXPECT_EQ(panel->screen(), hdmi);
        EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("HDMI-1"));

        ASSERT_FALSE(h.manager->transitionToFloating());
        ASSERT_TRUE(waitUntil([&] { return panel->geometry() == floating; }, 5000)) << panel->geometry().x();
        EXPECT_EQ(panel->screen(), laptop);
        EXPECT_TRUE(panel->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(h.defaults.preferences.lastDisplayName(), QStringLiteral("eDP-1"));
    }
    // Closed while panel still exists: the factory holds a reference to it, and locals declared
    // after h are destroyed before h.
    h.manager->closeOutput();
}

TEST(HostWindowManagerTest, DesktopsAndClickThroughFollowTheStoredPreferences)
{
    ManagerHarness h;
    h.manager->setDesktopsBehavior(PrompterDesktopsBehavior::allDesktops);
    EXPECT_EQ(h.defaults.preferences.lastDesktopsBehavior(), PrompterDesktopsBehavior::allDesktops);
    h.mainWindowScreenId = 1;
    ASSERT_FALSE(h.manager->showExternal(2));
    h.manager->setDesktopsBehavior(PrompterDesktopsBehavior::allDesktopsAboveFullScreen);
    EXPECT_TRUE(h.panel().appliedStyles.isEmpty()); // external: only stored
    EXPECT_EQ(h.panel().desktopsBehavior(), PrompterDesktopsBehavior::allDesktopsAboveFullScreen);
    ASSERT_FALSE(h.manager->transitionToFloating());
    h.manager->setDesktopsBehavior(PrompterDesktopsBehavior::currentDesktop);
    // One entry: the return to floating configured the panel but did not apply a style separately,
    // so the list holds just the change made while floating.
    EXPECT_EQ(h.panel().appliedStyles, QList<PrompterDesktopsBehavior>{PrompterDesktopsBehavior::currentDesktop});

    h.manager->setBodyPassthrough(true);
    EXPECT_TRUE(h.panel().bodyPassthroughEnabled());
    EXPECT_TRUE(h.manager->isPassthroughPolling());
    h.timers->advanceMs(100);
    // The hand-driven clock makes this exact: three checks in all since the panel was made, with
    // no real time spent.
    EXPECT_EQ(h.panel().passthroughChecks, 3);
    h.manager->setBodyPassthrough(false);
    EXPECT_FALSE(h.manager->isPassthroughPolling());
}

TEST(HostWindowManagerTest, ClosingShutsTheEngineDownOnceAndPublishesOnce)
{
    ManagerHarness h;
    ASSERT_FALSE(h.manager->transitionToFloating());
    // A pointer of its own, because reopening below replaces engines.panel.
    std::shared_ptr<FakePanel> panel = h.engines.panel;
    h.bridge->statuses.clear();
    panel->closeFromOutside();
    EXPECT_TRUE(h.manager->mode().isClosed());
    EXPECT_EQ(h.bridge->statuses, QList<QVariantMap>{status(QStringLiteral("closed"))});
    EXPECT_EQ(panel->closeCount, 0); // already closing: not closed again
    EXPECT_EQ(h.engines.shutdowns, 1);
    EXPECT_EQ(h.bridge->detachCount, 1);
    // Saved at once: no timer was advanced, so this did not wait for the debouncer.
    EXPECT_EQ(h.defaults.preferences.floatingFrame(), QRectF(270, 282.5, 900, 360));

    // Closing a closed output publishes nothing; a late close from the old window is ignored.
    h.manager->closeOutput();
    panel->closeFromOutside();
    EXPECT_EQ(h.bridge->statuses.size(), 1);
    EXPECT_EQ(h.engines.shutdowns, 1);

    // Reopening makes a new engine; the router's close closes its window.
    ASSERT_FALSE(h.manager->transitionToFloating());
    EXPECT_EQ(h.engines.started, 2);
    h.manager->closeOutput();
    // FakePanel::close() only counts and does not report back, so the shutdown and the closed
    // status have to come from closeOutput() itself.
    EXPECT_EQ(h.engines.panel->closeCount, 1);
    EXPECT_EQ(h.engines.shutdowns, 2);
    EXPECT_EQ(h.lastStatus(), status(QStringLiteral("closed")));
    // No timer may stay active after the close; one left behind would fire for an output that is
    // gone.
    EXPECT_EQ(h.timers->activeTimerCount(), 0);
}

TEST(HostWindowManagerTest, QtScreenChangesRefitTheFloatingOutputOnce)
{
    ManagerHarness h;
    h.rebuild([](PrompterWindowManager::Options &options) { options.observeScreenChanges = true; });
    ASSERT_FALSE(h.manager->transitionToFloating());
    // Set on the panel directly: 700 + 360 = 1060 reaches past the display's bottom at 900. The
    // refit pulls it up to 900 - 360 = 540 and leaves x alone, as 300 + 900 fits in 1440.
    h.panel().setFrame(QRectF(300, 700, 900, 360), true);
    const qsizetype framesBefore = h.panel().frameDisplayFlags.size();
    // Qt reports one change in several signals; the manager reacts once, after them.
    QScreen *screen = QGuiApplication::screens().first();
    // Emitted with unchanged geometry: the signals are only the trigger, and the displays the
    // manager fits to come from the fake provider.
    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(h.panel().frameDisplayFlags.size(), framesBefore);
    BridgeHarness::settle();
    EXPECT_EQ(h.panel().frameDisplayFlags.size(), framesBefore + 1);
    EXPECT_EQ(h.panel().frame(), QRectF(300, 540, 900, 360));
}
