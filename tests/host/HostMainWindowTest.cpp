// The main window's set-up: its frame, its channels, the output's objects and the quit order;
// the output engine's start-up arguments.
#include "HostMainWindowSupport.h"
#include "support/TestWait.h"

#include "core/UiEngine.h"
#include "host/DesktopWindowControlHandler.h"
#include "host/MainWindowConfiguration.h"
#include "host/MainWindowPresetStore.h"
#include "host/PrompterOutputResourceFactory.h"
#include "host/PrompterPanel.h"
#include "speech/permission/DeviceCapability.h"
#include "speech/permission/MicrophonePermission.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// Each open() stands for a launch and reads the frame left in the shared store by the one before.
TEST(HostMainWindowTest, FirstLaunchThenTheSavedFrame)
{
    MainWindowHarness h;
    {
        auto window = h.open();
        EXPECT_EQ(h.mainEngineRuns, 1);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Oratelle"));
        EXPECT_EQ(window->minimumSize(), QSize(800, 600));
        EXPECT_EQ(window->size(), MainWindow::defaultContentSize);
        window->show();
        window->setGeometry(200, 150, 900, 640);
        // Moves and resizes are saved a moment later; quitting saves at once.
        EXPECT_FALSE(h.defaults->containsKey(MainWindow::frameAutosaveName));
        // Fake time moves by the whole save delay, so the test needs no real waiting.
        h.timers->advanceMs(MainWindow::frameSaveDelayMs);
        EXPECT_EQ(h.defaults->getString(MainWindow::frameAutosaveName), QStringLiteral("{{200, 150}, {900, 640}}"));
        // No timer advances after this move, so x = 260 can reach the store only through
        // prepareForQuit().
        window->setGeometry(260, 150, 900, 640);
        window->prepareForQuit();
        EXPECT_EQ(h.defaults->getString(MainWindow::frameAutosaveName), QStringLiteral("{{260, 150}, {900, 640}}"));
    }
    EXPECT_EQ(h.open()->geometry(), QRect(260, 150, 900, 640));

    // A frame on a display that has gone: the default size.
    h.defaults->setString(MainWindow::frameAutosaveName, QStringLiteral("{{9000, 9000}, {900, 640}}"));
    // The stored size is dropped along with the unreachable position: 900 by 640 would fit, but is
    // not used.
    EXPECT_EQ(h.open()->size(), MainWindow::defaultContentSize);
}

TEST(HostMainWindowTest, QuitWhileDockedRestoresThePreDockFrame)
{
    MainWindowHarness h;
    {
        auto window = h.open();
        // The frame to come back to. It differs from the default size, so a relaunch that merely
        // fell back to the default would fail.
        window->setGeometry(100, 80, 1000, 700);
        window->show();
        ASSERT_EQ(h.call(desktopWindowControlChannel, QStringLiteral("enterTopStripPreset")), MethodResult::success());
        window->prepareForQuit();
        // The strip frame is what the window had at quit.
        EXPECT_EQ(window->frameGeometry(), QRect(400, 0, 640, 240));
        // The autosaved frame is now the strip's, so the next launch has to find the pre-dock
        // frame elsewhere and prefer it to this one.
        EXPECT_EQ(h.defaults->getString(MainWindow::frameAutosaveName),
                  PrompterWindowPreferences::rectText(QRectF(window->geometry())));
    }
    auto window = h.open();
    EXPECT_EQ(window->geometry(), QRect(100, 80, 1000, 700));
    // Restoring also ends the docked state; otherwise a later launch would take the window for a
    // docked one.
    EXPECT_EQ(h.defaults->getBool(MainWindowPresetStore::activeKey), false);
    // The strip, 240 high, is below the normal minimum height of 600, so the usual limit has to be
    // back in force after the restore.
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
}

TEST(HostMainWindowTest, HostChannelsAnswerWithoutErrors)
{
    MainWindowHarness h;
    auto window = h.open();
    const QString microphone = QString::fromLatin1(microphonePermissionChannelName);
    // No sound-settings program installed: still no value.
    EXPECT_EQ(h.call(microphone, QStringLiteral("openSettings")), MethodResult::success());
    // The harness reports a null audio device, and the status is authorized all the same.
    EXPECT_EQ(h.call(microphone, QStringLiteral("getStatus")), MethodResult::success(QStringLiteral("authorized")));
    EXPECT_EQ(h.call(microphone, QStringLiteral("record")), MethodResult::notImplemented());

    const QString imports = QStringLiteral("oratelle/macos_service_import");
    // An empty queue answers with the JSON text of an empty array, not with a null or a list
    // value.
    EXPECT_EQ(h.call(imports, QStringLiteral("getPendingImports")), MethodResult::success(QStringLiteral("[]")));
    EXPECT_EQ(h.call(imports, QStringLiteral("clearPendingImport")), MethodResult::success());
    EXPECT_EQ(h.call(imports, QStringLiteral("import")), MethodResult::notImplemented());

    // Nothing answers the device-info channel: speech keeps the balanced profile on any machine.
    EXPECT_EQ(h.call(QString::fromLatin1(deviceInfoChannelName), QStringLiteral("getDeviceCapacity")),
              MethodResult::notImplemented());
    // Asks over the same unanswered channel; the missing answer has to end as false rather than as
    // a failed or endless future.
    QFuture<bool> lowEnd = DeviceCapability(&h.library.messenger).isLowEndDevice();
    ASSERT_TRUE(waitUntilFinished(lowEnd));
    EXPECT_FALSE(lowEnd.result());

    // The window handed the import channel to the queue: staging announces itself to the library.
    RecordingEndpoint library(QStringLiteral("library"), imports, h.hub);
    // Points the queue at that endpoint. This has to come before enqueue(), which announces over
    // the channel the queue holds.
    h.queue.setChannel(MethodChannel(imports, &h.host, QStringLiteral("library")));
    h.queue.enqueue(QStringLiteral("text"));
    // The announcement carries no import in its name, only that one is available; exactly one call
    // is expected for one staged text.
    EXPECT_TRUE(
        waitUntil([&] { return library.methods() == QStringList{QStringLiteral("serviceImportAvailable")}; }, 5000));
}

TEST(HostMainWindowTest, OutputOnDemandAndClosedFirstAtQuit)
{
    MainWindowHarness h;
    auto window = h.open();
    window->show();
    EXPECT_EQ(h.engines.started, 0); // no output engine until the output is asked for
    EXPECT_EQ(h.call(prompterOutputMainChannelName, QStringLiteral("showFloating")), MethodResult::success());
    EXPECT_EQ(h.engines.started, 1);
    EXPECT_EQ(window->prompterWindowManager()->mode(), PrompterWindowMode::floating());

    // Drops the calls made while the output opened, so the list checked below holds only what
    // quitting sends.
    h.library.calls.clear();
    window->prepareForQuit();
    // Lets messages already on their way reach the library before they are counted.
    BridgeHarness::settle();
    EXPECT_EQ(h.engines.shutdowns, 1);
    EXPECT_EQ(h.engines.panel->closeCount, 1);
    ASSERT_EQ(h.library.methods(), QStringList{QStringLiteral("status")});
    EXPECT_EQ(h.library.calls.first().arguments.toMap().value(QStringLiteral("mode")), QStringLiteral("closed"));
    // Destroying the window follows prepareForQuit(), and must not shut the engine down a second
    // time.
    window.reset();
    EXPECT_EQ(h.engines.shutdowns, 1); // the engine ends once

    // The engine does not start: the caller hears why; a later attempt makes a new one.
    h.engines.failing = true;
    window = h.open();
    // The start failure crosses the channel as an error code and a readable message instead of an
    // exception.
    const MethodResult refused = h.call(prompterOutputMainChannelName, QStringLiteral("showFloating"));
    EXPECT_EQ(refused.errorCode(), QStringLiteral("output_operation_failed"));
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("The prompter output engine could not be started."));
    h.engines.failing = false;
    EXPECT_EQ(h.call(prompterOutputMainChannelName, QStringLiteral("showFloating")), MethodResult::success());
    // One start from the first window and one from this retry: the refused attempt is not counted.
    EXPECT_EQ(h.engines.started, 2);
}

TEST(HostMainWindowTest, OutputArgumentsComeFromTheSettingsRecord)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    struct Case {
        QByteArray file;
        // No value means that no arguments are given, which is different from an empty list.
        std::optional<QStringList> arguments;
    };
    // app_settings is a string that itself holds JSON, so it is parsed twice. A usable language
    // becomes a list of one: "zh_TW" gives {"zh_TW"}, and the other settings are ignored. An empty
    // language, a number, an array, broken text at either level or a missing record all give no
    // arguments.
    const Case cases[] = {
        {R"({"app_settings": "{\"language\": \"system\", \"fontSize\": 40}"})", QStringList{QStringLiteral("system")}},
        {R"({"app_settings": "{\"language\": \"zh_TW\"}"})", QStringList{QStringLiteral("zh_TW")}},
        {R"({"app_settings": "{\"language\": \"\"}"})", std::nullopt},
        {R"({"app_settings": "{\"language\": 3}"})", std::nullopt},
        {R"({"app_settings": "[\"language\"]"})", std::nullopt},
        {R"({"app_settings": "{broken"})", std::nullopt},
        {R"({"other": "{\"language\": \"ja\"}"})", std::nullopt},
        {"\xff\xfe not json", std::nullopt},
    };
    // Has to run before the loop, which creates the file.
    EXPECT_EQ(MainWindowConfiguration::outputEntrypointArguments(path), std::nullopt); // no file
    for (const Case &c : cases) {
        QFile file(path);
        // Truncating matters because the cases share one path: a shorter text would otherwise keep
        // the tail of a longer one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(MainWindowConfiguration::outputEntrypointArguments(path), c.arguments) << c.file.toStdString();
        // Read-only: even a broken file stays where and as it was.
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), c.file);
    }
}

namespace {
// The factory's steps are templates over the engine type, so a bare flag can stand for an engine
// that starts or refuses to.
struct StepEngine {
    bool runs = true;
};
} // namespace

// Each step writes its name to a log, so comparing the log checks both the order and that no step
// ran twice.
TEST(HostMainWindowTest, ResourceStepsRunInOrder)
{
    QStringList log;
    StepEngine engine;
    int view = 0;
    PrompterOutputResourceFactory::Steps<StepEngine, int, FakePanel> steps;
    steps.makeEngine = [&] {
        log << "makeEngine";
        // The engine lives on the stack, so the shared pointer gets a deleter that does nothing.
        return std::shared_ptr<StepEngine>(&engine, [](StepEngine *) {});
    };
    steps.makeController = [&](StepEngine &) {
        log << "makeController";
        // Only the address is passed on; the steps do not read the int behind it.
        return &view;
    };
    steps.makeWindow = [&](int *) {
        log << "makeWindow";
        return std::make_shared<FakePanel>();
    };
    steps.runEngine = [&](StepEngine &e, const QString &entry) {
        log << "run " + entry;
        // Returning false is how a run reports that the engine did not start, which make() turns
        // into an exception.
        return e.runs;
    };
    steps.attachMessenger = [&](StepEngine &) { log << "attachMessenger"; };
    steps.activateOutput = [&](StepEngine &) { log << "activate"; };
    steps.detachController = [&](FakePanel &, int *, StepEngine &) { log << "detach"; };
    steps.shutDownEngine = [&](StepEngine &) { log << "shutDown"; };

    const std::shared_ptr<PrompterOutputResource> resource =
        PrompterOutputResourceFactory::make(QStringLiteral("prompterOutputMain"), steps);
    // The five set-up steps have already run inside make(); these calls add only activate, detach
    // and shutDown, once each despite the repeats.
    resource->activate();
    resource->shutdown();
    resource->shutdown();
    resource->activate(); // after the shutdown: nothing
    EXPECT_EQ(log, (QStringList{"makeEngine", "makeController", "makeWindow", "run prompterOutputMain",
                                "attachMessenger", "activate", "detach", "shutDown"}));

    // A failed run: the engine is shut down, nothing is detached, the caller hears why.
    log.clear();
    engine.runs = false;
    try {
        PrompterOutputResourceFactory::make(QStringLiteral("prompterOutputMain"), steps);
        // Reached only if make() returned normally, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const PrompterEngineStartError &error) {
        EXPECT_STREQ(error.what(), "The prompter output engine could not be started.");
    }
    // The window exists before the run is tried, but the messenger is attached only after a
    // successful run, so it does not appear here.
    EXPECT_EQ(log, (QStringList{"makeEngine", "makeController", "makeWindow", "run prompterOutputMain", "shutDown"}));
}

TEST(HostMainWindowTest, OutputEngineInItsPanel)
{
    BridgeHarness h;
    auto timers = std::make_shared<FakeTimerScheduler>();
    PrompterOutputResourceFactory::Options options;
    options.hostMessenger = &h.host;
    options.preferencesPath = h.defaults.folder.filePath(QStringLiteral("preferences.json"));
    options.timers = timers;
    options.hub = &h.hub;
    // Frames are not driven by the engine itself in this test.
    options.driveFrames = false;
    const auto factory = PrompterOutputResourceFactory::resourceFactory(h.bridge, options);

    const std::shared_ptr<PrompterOutputResource> resource = factory();
    ASSERT_TRUE(resource);
    // The resource exposes its window through an interface; the content and the visibility handler
    // belong to the concrete panel.
    auto *panel = dynamic_cast<PrompterPanel *>(resource->window.get());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->content());
    // The engine is reached through the widget tree, from a child of the panel's content, which
    // also shows that its view was put there.
    UiEngine *engine = uiEngineOf(panel->content()->findChild<QWidget *>());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->name(), QStringLiteral("OratellePrompterOutput"));
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(h.bridge->hasOutput());
    EXPECT_EQ(panel->size(), QSize(900, 360));
    panel->configureFloating(QRectF(270, 270, 900, 360), std::nullopt);
    BridgeHarness::settle();
    saveScreenshot(panel, QStringLiteral("host-output-panel.png"));

    // Hidden, then resumed through the lifecycle channel.
    panel->lifecycleVisibilityHandler(false);
    // The state changes through a channel message, so it has to be waited for rather than read
    // straight after the call.
    ASSERT_TRUE(waitUntil([&] { return engine->lifecycleState() == UiEngineLifecycleState::hidden; }, 5000));
    resource->activate();
    ASSERT_TRUE(waitUntil([&] { return engine->lifecycleState() == UiEngineLifecycleState::resumed; }, 5000));

    // Becomes null if the shutdown deletes the engine, so the check below accepts either a deleted
    // engine or one that is shut down, without touching freed memory.
    const QPointer<UiEngine> watched(engine);
    resource->shutdown();
    EXPECT_EQ(panel->content(), nullptr); // the engine's view has left the panel
    EXPECT_TRUE(!watched || watched->isShutDown());
    panel->lifecycleVisibilityHandler(true); // the engine is gone: nothing happens
    BridgeHarness::settle();

    // A second start makes a new engine.
    const std::shared_ptr<PrompterOutputResource> again = factory();
    ASSERT_TRUE(again);
    // The first resource is still held, so its window's address cannot have been reused and the
    // comparison means something.
    EXPECT_NE(again->window, resource->window);
    again->shutdown();
}
