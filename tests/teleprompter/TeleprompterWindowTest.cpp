// The prompter in the program's real main window on a virtual X server (CTest
// "teleprompter-xvfb"): the app started as the program starts it, the demo script prompted from
// the home's Start, the tiny test model in place of the installed one and a recorded "hello
// world" as the microphone. Under the offscreen platform it skips itself.
#include "RecordedSpeech.h"
#include "support/TestWait.h"

#include "app/ui/AppMain.h"
#include "core/Providers.h"
#include "host/MainWindow.h"
#include "speech/SherpaDecodeWorkerClient.h"
#include "speech/audio/WavFileAudioRecorder.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/RecognizerWorkerClient.h"
#include "speech/session/SpeechProvider.h"
#include "support/Screenshots.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/chrome/ui/DesktopPrompterChrome.h"
#include "teleprompter/chrome/ui/ListeningDot.h"
#include "teleprompter/ui/TeleprompterScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {
template<class T = QWidget>
T *findVisible(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

TEST(TeleprompterWindow, StartListensEscapeShowsTheBarsAndASecondEscapeLeaves)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs on a virtual X server (teleprompter-xvfb)";
    if (!recordedspeech::available())
        GTEST_SKIP() << "decode worker or test model not built";
    qputenv("ORATELLE_BACKEND_URL", "https://backend.example");
    QTemporaryDir support;
    QtTimerScheduler wavTimers;
    std::vector<ProviderOverride> overrides{recordedspeech::recognizerOverride(wavTimers, support.path())};
    BinaryMessenger hostMessenger(QStringLiteral("host"));
    MainWindow::Options options;
    options.hostMessenger = &hostMessenger;
    options.hostDefaults = std::make_shared<PreferencesStore>(support.filePath(QStringLiteral("host-defaults.json")));
    options.runMainEngine = [&overrides](QMainWindow &window) { appMain(window, overrides); };
    options.microphone.device = [] { return QAudioDevice(); };
    options.microphone.opens = [](const QAudioDevice &) { return true; };
    options.observeScreenChanges = false;
    auto *window = new MainWindow(std::move(options));
    window->resize(1280, 800);
    window->show();

    // The home with the seeded demo scripts; Start prompts the selected one.
    QAbstractButton *start = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (start = findVisible<QAbstractButton>(window, QStringLiteral("desktop-script-start"))); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return start->isEnabled(); }, 10000));
    QTest::mouseClick(start, Qt::LeftButton);
    TeleprompterScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (screen = findVisible<TeleprompterScreen>(window, QStringLiteral("teleprompter-screen"))) &&
                   screen->isPrepared();
        },
        30000));
    ProviderContainer &container = *rootProviderContainer();

    // Start reaches listening: bars hidden, the dot red.
    QWidget *startPause = findVisible(window, QStringLiteral("desktop-prompter-start-pause"));
    ASSERT_NE(startPause, nullptr);
    QTest::mouseClick(startPause, Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] { return container.read(speechRecognitionStateProvider) == SpeechRecognitionState::listening; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return screen->chrome()->topFade()->opacity() == 0.0; }, 5000));
    EXPECT_FALSE(container.read(prompterControlsVisibleProvider));
    EXPECT_TRUE(screen->listeningDot()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return screen->listeningDot()->fillColor() == ListeningDot::listeningColor; }, 5000));
    saveScreenshot(window, QStringLiteral("teleprompter-window.png"));

    // Esc shows the bars; a second Esc leaves the prompter.
    // Without a window manager the window may not be active: the keys go to the page itself.
    QWidget *page = screen->body();
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return container.read(prompterControlsVisibleProvider); }, 5000));
    QPointer<TeleprompterScreen> guard(screen);
    const std::shared_ptr<TeleprompterSession> session = screen->session().shared_from_this();
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }, 15000));
    EXPECT_TRUE(
        waitUntil([&] { return findVisible(window, QStringLiteral("desktop-script-start")) != nullptr; }, 5000));
    EXPECT_TRUE(waitUntil(
        [&] { return container.read(speechRecognitionStateProvider) != SpeechRecognitionState::listening; }, 10000));
    // The exit's last steps (the session's end) run after the page has gone.
    EXPECT_TRUE(waitUntil([&] { return !session->pendingExitFuture(); }, 20000));

    // Quitting as the program does: the app goes while the window and the application live.
    window->prepareForQuit();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(rootProviderContainer(), nullptr);
    delete window;
    qunsetenv("ORATELLE_BACKEND_URL");
}

} // namespace
