// Displays on Qt's own screen objects (two offscreen screens), placement geometry and the
// output window's stored preferences.
#include "HostTestSupport.h"

#include "host/PrompterWindowGeometry.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

namespace {
// The offscreen platform lists its screens in an order of its own: find them by name.
PrompterScreen screenNamed(const QString &name)
{
    // The returned screen is a copy, so callers may keep it after this provider is gone.
    for (const PrompterScreen &screen : SystemPrompterScreenProvider().screens()) {
        if (screen.name == name)
            return screen;
    }
    // ASSERT macros cannot be used in a function that returns a value, so this records the failure
    // and goes on. The caller then gets a default-made screen and its own checks fail as well.
    ADD_FAILURE() << "no screen " << name.toStdString();
    return {};
}
} // namespace

// Ties each described display back to the QScreen it came from: its geometry, its name, its id and
// the primary screen.
TEST(HostScreensTest, SystemProviderDescribesQtScreens)
{
    // Stops the test here, because the checks below look up both screens by name.
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
    ASSERT_EQ(SystemPrompterScreenProvider().screens().size(), 2);
    const PrompterScreen laptop = screenNamed(QStringLiteral("eDP-1"));
    const PrompterScreen hdmi = screenNamed(QStringLiteral("HDMI-1"));
    EXPECT_TRUE(laptop.isBuiltIn);
    EXPECT_EQ(laptop.frame, QRectF(0, 0, 1440, 900));
    EXPECT_FALSE(hdmi.isBuiltIn);
    // The second screen begins at x 1440, where the 1440 wide laptop panel ends.
    EXPECT_EQ(hdmi.frame, QRectF(1440, 0, 1920, 1080));
    // The next lines follow this pointer, so a missing one has to end the test.
    ASSERT_TRUE(hdmi.screen);
    EXPECT_EQ(hdmi.visibleFrame, QRectF(hdmi.screen->availableGeometry()));
    EXPECT_EQ(hdmi.screen->name(), QStringLiteral("HDMI-1"));
    // Zero must stay free as an id: a stored display id of 0 is read back as no display, as the
    // preferences test below shows.
    EXPECT_NE(laptop.id, 0u);
    EXPECT_NE(hdmi.id, 0u);
    EXPECT_NE(laptop.id, hdmi.id);
    // Stable: the same screen gives the same id at every read.
    EXPECT_EQ(screenNamed(QStringLiteral("HDMI-1")).id, hdmi.id);
    EXPECT_EQ(SystemPrompterScreenProvider().mainScreen()->name, QGuiApplication::primaryScreen()->name());

    // The kind of a display is judged from its connector name alone. eDP-1 counts as built in and
    // DP-1 does not, so finding "DP" somewhere in the name is not enough.
    for (const auto &[name, builtIn] : {std::pair{"eDP-1", true},
                                        {"LVDS1", true},
                                        {"DSI-2", true},
                                        {"HDMI-1", false},
                                        {"DP-1", false},
                                        {"screen", false}})
        EXPECT_EQ(SystemPrompterScreenProvider::isBuiltInName(QLatin1String(name)), builtIn) << name;
}

// Two answers are compared, with and without a display for the main window, and then the refusal
// of arguments.
TEST(HostScreensTest, ListDisplaysLeavesOutTheMainWindowsDisplay)
{
    const PrompterScreen laptop = screenNamed(QStringLiteral("eDP-1"));
    const PrompterScreen hdmi = screenNamed(QStringLiteral("HDMI-1"));
    std::optional<quint32> mainId = laptop.id;
    // The lambda holds mainId by reference, so the reset below reaches the same harness and the
    // second call shows that the id is asked for at call time.
    BridgeHarness h([&mainId] { return mainId; });
    // A qint64 holds every quint32 id without a change of sign. The row is compared whole, so an
    // extra key would fail the test too.
    const QVariantMap hdmiRow{{QStringLiteral("id"), qint64(hdmi.id)},
                              {QStringLiteral("name"), QStringLiteral("HDMI-1")},
                              {QStringLiteral("isBuiltIn"), false}};
    EXPECT_EQ(h.callFromMain(QStringLiteral("listDisplays")).value(), QVariant(QVariantList{hdmiRow}));
    mainId.reset();
    // With no main window display known, nothing is left out and both rows come back.
    EXPECT_EQ(h.callFromMain(QStringLiteral("listDisplays")).value().toList().size(), 2);
    // An empty map still counts as arguments; only a call that passes none is accepted.
    EXPECT_EQ(h.callFromMain(QStringLiteral("listDisplays"), QVariantMap{}).errorMessage(),
              QStringLiteral("listDisplays does not accept arguments."));
}

// The size is settled before the position. It grows to at least 480 by 240, is cut to the visible
// frame, and only then is the frame moved inside.
TEST(HostScreensTest, ConstrainKeepsTheFrameOnTheVisibleFrame)
{
    // The top 25 units are outside the visible frame, which therefore ends at y 25 + 875 = 900.
    const QRectF visible(0, 25, 1440, 875);
    // The third case shows why the order matters. A width of 400 becomes 480, then x becomes 1440
    // - 480 = 960. Moving first would give x 1040, and the later growth would push the right edge
    // to 1520. In the last case the visible width of 400 wins over the minimum of 480.
    const struct {
        QRectF frame;
        QRectF visible;
        QRectF expected;
    } cases[] = {
        {{100, 100, 300, 100}, visible, {100, 100, 480, 240}},
        {{0, 0, 3000, 2000}, visible, visible},
        {{1240, 300, 400, 300}, visible, {960, 300, 480, 300}}, // hangs off the right edge
        {{1100, 300, 540, 300}, visible, {900, 300, 540, 300}},
        {{10, 0, 600, 300}, visible, {10, 25, 600, 300}},                // above the top
        {{10, 800, 600, 300}, visible, {10, 600, 600, 300}},             // below the bottom
        {{10, 10, 600, 300}, QRectF(0, 0, 0, 500), {10, 10, 600, 300}},  // empty visible frame
        {{10, 10, 600, 300}, QRectF(0, 0, 400, 500), {0, 10, 400, 300}}, // narrower than 480
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrompterWindowGeometry::constrain(c.frame, c.visible), c.expected);
}

// A stored frame may come from another set of displays or from an edited file. The result is a
// usable frame on one screen, or nothing when no screen can be chosen.
TEST(HostScreensTest, AStoredFrameIsFittedToTheScreenItLandsOnOrDropped)
{
    // Two displays side by side, a menu bar on the first.
    const QList<QRectF> screens{{0, 25, 1440, 875}, {1440, 0, 1280, 720}};
    // This minimum is passed in by the caller and differs from the 480 by 240 that constrain
    // keeps.
    const QSizeF minimum(800, 600);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The screen with the larger share of the frame takes it. The frame from x 1400 to 2400 has 40
    // units on the first screen and 960 on the second, so x moves to 1440. The last case adds up
    // to a corner at exactly (0, 0), which covers no area of a screen.
    const struct {
        QRectF stored;
        std::optional<QRectF> expected;
    } cases[] = {
        {{100, 100, 900, 700}, QRectF(100, 100, 900, 700)},         // fits: as it was
        {{0, 0, 2400, 1400}, QRectF(0, 25, 1440, 875)},             // bigger than its screen
        {{-50000, -50000, 50100, 50100}, QRectF(0, 25, 1440, 875)}, // hostile, reaching onto a screen
        {{1400, 100, 1000, 600}, QRectF(1440, 100, 1000, 600)},     // mostly on the second screen
        {{100, 100, 300, 200}, QRectF(100, 100, 800, 600)},         // grown to the minimum
        {{5000, 5000, 900, 700}, std::nullopt},                     // on no screen
        {{100, 100, 0, 700}, std::nullopt},                         // empty
        {{100, 100, -900, 700}, std::nullopt},                      // negative
        {{inf, 100, 900, 700}, std::nullopt},                       // not a number
        {{100, nan, 900, 700}, std::nullopt},
        {{-1e308, -1e308, 1e308, 1e308}, std::nullopt}, // ends where the screens start
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrompterWindowGeometry::fitStoredFrame(c.stored, screens, minimum), c.expected);
}

TEST(HostScreensTest, DefaultFrameAndTheScreenOfAFrame)
{
    // The default window is 900 by 360, centred: x is (1440 - 900) / 2 = 270 and y is 25 + (875 -
    // 360) / 2 = 282.5. An area smaller than that in both directions, as on the next line, is
    // filled whole.
    EXPECT_EQ(PrompterWindowGeometry::defaultFloatingFrame(QRectF(0, 25, 1440, 875)), QRectF(270, 282.5, 900, 360));
    EXPECT_EQ(PrompterWindowGeometry::defaultFloatingFrame(QRectF(10, 20, 800, 300)), QRectF(10, 20, 800, 300));

    FakeScreenProvider screens = twoFakeScreens();
    EXPECT_EQ(PrompterWindowGeometry::defaultOutputArea(screens), QRectF(0, 25, 1440, 875));
    // Zero stands for no screen here, which keeps the expectations below to plain numbers.
    const auto screenOf = [&screens](const QRectF &frame) {
        const std::optional<PrompterScreen> screen = PrompterWindowGeometry::screenForFloatingFrame(screens, frame);
        return screen ? screen->id : 0u;
    };
    EXPECT_EQ(screenOf(QRectF(1400, 100, 200, 100)), 2u);  // centre 1500: the second display
    EXPECT_EQ(screenOf(QRectF(1340, 100, 200, 100)), 2u);  // centre on the shared edge: the right one
    // The centre is at (1500, -130), above both displays. List order decides, although 260 of the
    // 400 units of width lie to the right of x 1440.
    EXPECT_EQ(screenOf(QRectF(1300, -300, 400, 340)), 1u); // centre on none, overlaps both: the first
    EXPECT_EQ(screenOf(QRectF(5000, 5000, 10, 10)), 1u);   // touches none: the main screen
    screens.main.reset();
    // With the list swapped, the display with id 2 comes first, so the answer shows that position
    // in the list counts and not the lowest id.
    screens.list.swapItemsAt(0, 1);
    EXPECT_EQ(screenOf(QRectF(5000, 5000, 10, 10)), 2u); // no main screen: the first display
    // Without displays the area falls back to the default window size at the origin.
    screens.list.clear();
    EXPECT_EQ(PrompterWindowGeometry::defaultOutputArea(screens), QRectF(0, 0, 900, 360));
}

// Checks the stored form key by key, then what the getters make of values that are missing, of the
// wrong type or out of range.
TEST(HostScreensTest, PreferencesLiveInTheHostDefaultsFile)
{
    EXPECT_EQ(PrompterWindowPreferences::defaultPath(),
              QFileInfo(PreferencesStore::defaultPath()).absolutePath() + QStringLiteral("/host-defaults.json"));

    TestHostDefaults defaults;
    PrompterWindowPreferences &preferences = defaults.preferences;
    // In an empty store the frame and the display id are absent, while the desktops behaviour and
    // the passthrough flag have defaults.
    EXPECT_FALSE(preferences.floatingFrame());
    EXPECT_FALSE(preferences.lastFloatingDisplayID());
    EXPECT_EQ(preferences.lastDesktopsBehavior(), PrompterDesktopsBehavior::currentDesktop);
    EXPECT_FALSE(preferences.lastBodyPassthrough());

    preferences.setFloatingFrame(QRectF(270, 282.5, 900, 360));
    preferences.setLastMode(QStringLiteral("floating"));
    preferences.setLastDisplayName(QStringLiteral("HDMI-1"));
    // The largest quint32, which would come back as -1 if it passed through a signed 32-bit
    // number.
    preferences.setLastFloatingDisplayID(4294967295u);
    preferences.setLastDesktopsBehavior(PrompterDesktopsBehavior::allDesktops);
    preferences.setLastBodyPassthrough(true);

    // The file is read with no save call in between, so the setters must have written it by the
    // time they return.
    QFile file(defaults.store->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // The keys are spelled out here instead of taken from the constants, so a renamed key, which
    // would lose stored values, fails the test.
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterFloatingFrame")).toString(),
              QStringLiteral("{{270, 282.5}, {900, 360}}"));
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterLastMode")).toString(), QStringLiteral("floating"));
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterLastDisplayName")).toString(), QStringLiteral("HDMI-1"));
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterLastFloatingDisplayID")).toDouble(), 4294967295.0);
    // The stored word is allSpaces although the enumerator is called allDesktops. Changing the
    // word would make files already written fall back to the default.
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterLastSpacesBehavior")).toString(),
              QStringLiteral("allSpaces"));
    EXPECT_EQ(stored.value(QStringLiteral("OratellePrompterLastBodyPassthrough")).toBool(), true);

    // A fresh reader of the same file sees the same values.
    PrompterWindowPreferences reread(std::make_shared<PreferencesStore>(defaults.store->path()));
    EXPECT_EQ(reread.floatingFrame(), QRectF(270, 282.5, 900, 360));
    EXPECT_EQ(reread.lastFloatingDisplayID(), 4294967295u);

    // Clearing the name removes its key and does not leave an empty value behind.
    preferences.setLastDisplayName(std::nullopt);
    EXPECT_FALSE(defaults.store->containsKey(PrompterWindowPreferences::lastDisplayNameKey));
    defaults.store->setInt(PrompterWindowPreferences::lastFloatingDisplayIdKey, 0);
    EXPECT_FALSE(preferences.lastFloatingDisplayID());
    // Text is not turned into a number, even when it consists of digits.
    defaults.store->setString(PrompterWindowPreferences::lastFloatingDisplayIdKey, QStringLiteral("7"));
    EXPECT_FALSE(preferences.lastFloatingDisplayID());
    // Numbers outside the unsigned 32-bit range name no display (1e300 is no conversion to try);
    // reals are cut to whole numbers.
    const std::pair<double, std::optional<quint32>> reals[] = {{1e300, std::nullopt},
                                                               {-1e300, std::nullopt},
                                                               {4294967296.0, std::nullopt},
                                                               {0.5, std::nullopt},
                                                               {2.9, 2u},
                                                               {4294967295.5, 4294967295u}};
    // The fraction is cut before the range is judged: 4294967295.5 becomes the largest id and is
    // accepted, while 0.5 becomes 0 and names no display.
    for (const auto &[value, expected] : reals) {
        defaults.store->setDouble(PrompterWindowPreferences::lastFloatingDisplayIdKey, value);
        EXPECT_EQ(preferences.lastFloatingDisplayID(), expected) << value;
    }
    // Plain narrowing to 32 bits would turn -1 into 4294967295 and 4294967297 into 1, both of
    // which look like real ids.
    const std::pair<qint64, std::optional<quint32>> integers[] = {
        {-1, std::nullopt}, {4294967297, std::nullopt}, {4294967295, 4294967295u}, {7, 7u}};
    for (const auto &[value, expected] : integers) {
        defaults.store->setInt(PrompterWindowPreferences::lastFloatingDisplayIdKey, value);
        EXPECT_EQ(preferences.lastFloatingDisplayID(), expected) << value;
    }
    defaults.store->setString(PrompterWindowPreferences::lastDesktopsBehaviorKey, QStringLiteral("everywhere"));
    EXPECT_EQ(preferences.lastDesktopsBehavior(), PrompterDesktopsBehavior::currentDesktop);
    // A frame that is present but unreadable gives an empty rectangle, not the absent value of an
    // empty store. The first text lacks a height, and 1e400 is beyond the range of a double.
    for (const char *unreadable : {"{{1, 2}, {3}}", "{{1e400, 2}, {3, 4}}"}) {
        defaults.store->setString(PrompterWindowPreferences::floatingFrameKey, QString::fromLatin1(unreadable));
        EXPECT_EQ(preferences.floatingFrame(), QRectF()) << unreadable;
    }
    // Negative and fractional positions and exponents are accepted: 2e1 is read as 20.
    defaults.store->setString(PrompterWindowPreferences::floatingFrameKey,
                              QStringLiteral("{{-10.5, 2e1}, {480, 240}}"));
    EXPECT_EQ(preferences.floatingFrame(), QRectF(-10.5, 20, 480, 240));
}
