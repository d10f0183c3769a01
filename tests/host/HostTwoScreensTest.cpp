// The program's windows on a real X server with two screens (run under Xvfb by its own test
// entry; skipped on other platforms): the output covers the second screen and shows the main
// engine's snapshot, closes from the main window, and closes first at quit.
#include "HostTestSupport.h"
#include "support/TestWait.h"

#include "app/ui/ScreenGrab.h"
#include "core/UiEngine.h"
#include "host/MainWindow.h"
#include "host/PrompterPanel.h"
#include "output/PrompterOutputStore.h"
#include "output/ui/PrompterOutputApp.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QVariantMap snapshotWithSequence(qint64 sequence)
{
    QVariantMap snapshot = validSnapshot();
    snapshot.insert(QStringLiteral("sequence"), sequence);
    snapshot.insert(QStringLiteral("text"),
                    QStringLiteral("Good evening, and welcome.\nTonight we look at the year ahead."));
    snapshot.insert(QStringLiteral("fontSize"), 48.0);
    snapshot.insert(QStringLiteral("highlightsActivated"), false);
    return snapshot;
}

PrompterOutputStore *outputStore(PrompterPanel *panel)
{
    QWidget *view = panel ? panel->content() : nullptr;
    UiEngine *engine = view ? uiEngineOf(view->findChild<QWidget *>()) : nullptr;
    auto *app = engine ? dynamic_cast<PrompterOutputApp *>(engine->root()) : nullptr;
    return app ? app->store() : nullptr;
}

} // namespace

TEST(HostTwoScreensTest, OutputOnTheSecondScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "needs an X server with two screens (the Xvfb test entry)";

    MessageHub hub;
    BinaryMessenger host(QStringLiteral("host"), hub);
    RecordingEndpoint main(QStringLiteral("main"), prompterOutputMainChannelName, hub);
    qint64 sequence = 1;
    // The main engine answers each snapshot request with a fresh snapshot.
    main.answer = [&](const MethodCall &call) -> std::optional<MethodResult> {
        if (call.method == QLatin1String("requestSnapshot")) {
            QTimer::singleShot(0, [&] {
                MethodChannel(prompterOutputMainChannelName, &main.messenger)
                    .invokeMethod(QStringLiteral("snapshot"), snapshotWithSequence(++sequence));
            });
        }
        return std::nullopt;
    };
    const auto callHost = [&](const QString &method, const QVariant &arguments = QVariant()) {
        return callAndWait(main.messenger, prompterOutputMainChannelName, method, arguments);
    };

    // Real files in this test's own home: the host defaults and the library's preferences.
    MainWindow::Options options;
    options.hostMessenger = &host;
    options.hub = &hub;
    options.runMainEngine = [](QMainWindow &window) {
        auto *label = new QLabel(QStringLiteral("Main engine"));
        label->setAlignment(Qt::AlignCenter);
        window.setCentralWidget(label);
    };
    options.microphone.device = [] { return QAudioDevice(); };
    auto window = std::make_unique<MainWindow>(std::move(options));
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }, 10000));
    QScreen *mainScreen = window->screen();
    QScreen *second = QGuiApplication::screens().at(QGuiApplication::screens().indexOf(mainScreen) == 0 ? 1 : 0);
    EXPECT_GE(window->width(), 800);

    ASSERT_EQ(callHost(QStringLiteral("snapshot"), snapshotWithSequence(1)), MethodResult::success());
    const qint64 secondId = SystemPrompterScreenProvider::displayId(second);
    ASSERT_EQ(callHost(QStringLiteral("showExternal"), QVariantMap{{QStringLiteral("screenId"), secondId}}),
              MethodResult::success());
    PrompterWindowManager &manager = *window->prompterWindowManager();
    const std::shared_ptr<PrompterOutputResource> external = manager.resource();
    ASSERT_TRUE(external);
    auto *panel = dynamic_cast<PrompterPanel *>(external->window.get());
    ASSERT_TRUE(panel);

    // Ready, a snapshot request, a fresh snapshot: the output shows sequence 2 or later.
    ASSERT_TRUE(waitUntil(
        [&] {
            PrompterOutputStore *store = outputStore(panel);
            return store && store->frameState() && store->frameState()->sequence >= 2;
        },
        15000));
    EXPECT_EQ(panel->screen(), second);
    EXPECT_EQ(panel->geometry(), second->geometry());
    EXPECT_TRUE(panel->isVisible());
    waitUntil([] { return false; }, 500); // a few frames of the output
    EXPECT_TRUE(grabAllScreens().save(screenshotPath(QStringLiteral("host-two-screens.png"))));

    QFile defaults(PrompterWindowPreferences::defaultPath());
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(defaults.readAll().contains("\"OratellePrompterLastMode\": \"externalDisplay\""));

    // Closed from the main window: "closed" is published and the engine ends once.
    main.calls.clear();
    ASSERT_EQ(callHost(QStringLiteral("closeOutput")), MethodResult::success());
    EXPECT_TRUE(external->didShutdown);
    EXPECT_FALSE(panel->isVisible() && manager.resource());
    const auto statuses = [&] {
        QList<QVariant> modes;
        for (const MethodCall &call : main.calls)
            if (call.method == QLatin1String("status"))
                modes.append(call.arguments.toMap().value(QStringLiteral("mode")));
        return modes;
    };
    EXPECT_EQ(statuses(), QList<QVariant>{QStringLiteral("closed")});

    // Floating: centred on the main window's screen.
    ASSERT_EQ(callHost(QStringLiteral("showFloating")), MethodResult::success());
    const std::shared_ptr<PrompterOutputResource> floating = manager.resource();
    ASSERT_TRUE(floating);
    EXPECT_NE(floating, external);
    const QRect visible = mainScreen->availableGeometry();
    EXPECT_EQ(floating->window->frame(), QRectF(visible.x() + (visible.width() - 900) / 2.0,
                                                visible.y() + (visible.height() - 360) / 2.0, 900, 360));

    // Quitting closes the output first.
    main.calls.clear();
    window->prepareForQuit();
    BridgeHarness::settle();
    EXPECT_TRUE(floating->didShutdown);
    EXPECT_EQ(manager.mode(), PrompterWindowMode::closed());
    EXPECT_EQ(statuses(), QList<QVariant>{QStringLiteral("closed")});
}
