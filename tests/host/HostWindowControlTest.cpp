// The window-control channel and the top-strip preset.
#include "HostMainWindowSupport.h"
#include "support/TestWait.h"

#include "host/DesktopWindowControlHandler.h"
#include "host/MainWindowPresetStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
const QString channel = desktopWindowControlChannel;

// Reads the flag of the native window, not the widget's own copy, so call it after show(): before
// that windowHandle() can be null.
bool staysOnTop(QWidget &window)
{
    return window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}
} // namespace

TEST(HostWindowControlTest, StripFrameSitsAtTheTopCentre)
{
    // The strip is at most 640 x 240, centred across the visible frame and at its top: (1440 -
    // 640) / 2 = 400, and on the display that starts at 1440, 1440 + (1920 - 640) / 2 = 2080. A
    // visible height of 200 cuts the strip to 200.
    struct Case {
        QRectF visible;
        QRectF strip;
    };
    const Case cases[] = {
        {{0, 0, 1440, 875}, {400, 0, 640, 240}},
        {{0, 25, 1440, 875}, {400, 25, 640, 240}},
        {{100, 0, 500, 875}, {100, 0, 500, 240}}, // narrower than the strip: as wide as it, at its left
        {{1440, 0, 1920, 200}, {2080, 0, 640, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowPresetStore::stripFrame(c.visible), c.strip) << c.visible.x() << "," << c.visible.width();
}

TEST(HostWindowControlTest, AlwaysOnTopTakesOnlyABooleanTrue)
{
    MainWindowHarness h;
    auto window = h.open();
    window->show();
    struct Case {
        QVariant arguments;
        bool onTop;
    };
    // Each case that expects false comes after one that switched the flag on, so it has to switch
    // it off and not just leave it alone. The string and the 1 would both turn true under
    // QVariant::toBool(), so a plain conversion in the handler would fail here.
    const Case cases[] = {
        {QVariantMap{{QStringLiteral("enabled"), true}}, true},
        {QVariantMap{{QStringLiteral("enabled"), false}}, false},
        {QVariantMap{{QStringLiteral("enabled"), true}}, true},
        {QVariant(), false},
        {QVariantMap{{QStringLiteral("enabled"), true}}, true},
        {QVariantMap{{QStringLiteral("enabled"), QStringLiteral("yes")}}, false},
        {QVariantMap{{QStringLiteral("enabled"), true}}, true},
        {QVariantMap{{QStringLiteral("enabled"), 1}}, false},
    };
    for (const Case &c : cases) {
        // Success even for missing or mistyped arguments: they mean off, not an error.
        EXPECT_EQ(h.call(channel, QStringLiteral("setAlwaysOnTop"), c.arguments), MethodResult::success());
        EXPECT_EQ(staysOnTop(*window), c.onTop)
            << c.arguments.toMap().value(QStringLiteral("enabled")).toString().toStdString();
        EXPECT_TRUE(window->isVisible()); // the flag changes without hiding the window
    }
}

TEST(HostWindowControlTest, TopStripDocksAndPutsTheWindowBack)
{
    MainWindowHarness h;
    auto window = h.open();
    // Content that asks for more room than the strip has, as the home and the prompter do.
    window->centralWidget()->setMinimumSize(740, 475);
    window->setGeometry(120, 90, 1000, 700);
    window->show();
    const QRect before = window->geometry();
    const QRectF visible = QRectF(window->screen()->availableGeometry());

    // Leaving the preset that is not active changes nothing.
    EXPECT_FALSE(MainWindowPresetStore::exit(window.get(), *h.defaults));
    EXPECT_EQ(window->geometry(), before);

    EXPECT_EQ(h.call(channel, QStringLiteral("enterTopStripPreset")), MethodResult::success());
    // Reaching this frame means the window no longer holds to its content's minimum of 740 x 475,
    // as the strip is at most 640 x 240.
    EXPECT_EQ(QRectF(window->frameGeometry()), MainWindowPresetStore::stripFrame(visible));
    EXPECT_EQ(h.defaults->getBool(MainWindowPresetStore::activeKey), true);

    EXPECT_EQ(h.call(channel, QStringLiteral("exitTopStripPreset")), MethodResult::success());
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(window->minimumSize(), MainWindow::minimumContentSize);
    EXPECT_EQ(h.defaults->getBool(MainWindowPresetStore::activeKey), false);
    EXPECT_TRUE(h.defaults->containsKey(MainWindowPresetStore::savedFrameKey)); // kept

    // The flag without a saved frame: only the flag is cleared.
    h.defaults->remove(MainWindowPresetStore::savedFrameKey);
    // exit() returns true because the flag was set, though without a frame to go back to it leaves
    // the window where it is. The false near the top of this test was for a flag that was not set.
    h.defaults->setBool(MainWindowPresetStore::activeKey, true);
    EXPECT_TRUE(MainWindowPresetStore::exit(window.get(), *h.defaults));
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(h.defaults->getBool(MainWindowPresetStore::activeKey), false);
}

TEST(HostWindowControlTest, WindowCommandsAndMissingWindow)
{
    MainWindowHarness h;
    auto window = h.open();
    window->show();
    // zoom is a toggle: the first call maximizes, the second restores.
    EXPECT_EQ(h.call(channel, QStringLiteral("zoom")), MethodResult::success());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(h.call(channel, QStringLiteral("zoom")), MethodResult::success());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(h.call(channel, QStringLiteral("minimize")), MethodResult::success());
    EXPECT_TRUE(window->isMinimized());
    window->showNormal();
    EXPECT_EQ(h.call(channel, QStringLiteral("fullScreen")), MethodResult::notImplemented());
    // Closing hides the window but the test still owns the object, so the handler has a window
    // until the reset below.
    EXPECT_EQ(h.call(channel, QStringLiteral("close")), MethodResult::success());
    EXPECT_FALSE(window->isVisible());

    // Once the window is gone every method is not implemented, none an error.
    window.reset();
    for (const QString &method :
         {QStringLiteral("minimize"), QStringLiteral("setAlwaysOnTop"), QStringLiteral("enterTopStripPreset")})
        EXPECT_EQ(h.call(channel, method), MethodResult::notImplemented()) << method.toStdString();
}
