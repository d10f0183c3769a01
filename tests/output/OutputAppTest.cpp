// The output application: the ready handshake with its retries, the failure screen and its
// buttons, the locale rules and the unsupported-language page.
#include "core/ChannelCall.h"
#include "output/PrompterOutputStore.h"
#include "output/ui/OutputStartupFailureScreen.h"
#include "output/ui/PrompterOutputApp.h"
#include "output/ui/PrompterOutputMain.h"
#include "output/ui/PrompterOutputView.h"

#include "OutputViewTestHost.h"
#include "support/FutureWaiting.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the real output application in a test engine against a scripted host. The host answers the
// application's calls, and frames and timers move when a test asks, so retry times can be checked
// to the millisecond.
class OutputAppTest : public ::testing::Test
{
protected:
    // Runs the entry point as the program would, then takes the engine's root widget as the
    // application. The fixed size keeps screenshots comparable between runs.
    PrompterOutputApp *start(const QStringList &arguments = {QStringLiteral("en-US")})
    {
        EXPECT_TRUE(output.engine.run(prompterOutputEntrypointName, arguments));
        auto *app = qobject_cast<PrompterOutputApp *>(output.engine.root());
        app->resize(800, 450);
        app->show();
        return app;
    }
    // Lets the handshake start (after the first frame) and the host answer.
    void firstFrame()
    {
        // The order matters: the frame makes the application send ready, and settling then
        // delivers the host's answer to it.
        output.frames.pump();
        output.settle();
    }
    void saveScreenshot(QWidget *widget, const QString &name)
    {
        // A new QImage holds undefined pixels, so it is filled first. Rendering with DrawChildren
        // alone leaves out the window background, which keeps transparent areas transparent in the
        // saved picture.
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(screenshotPath(name)));
    }

    // Must stay before the host, which takes the engine's endpoint name while it is being
    // constructed.
    TestOutputEngine output;
    OutputViewTestHost host{output.engine.endpointName()};
};

const MethodResult refused = MethodResult::error(QStringLiteral("output_unavailable"), QStringLiteral("not ready"));

TEST_F(OutputAppTest, AFailedReadyIsRetriedAndTheReadingViewStays)
{
    // Scripted answers are used up one per call: the first ready is refused and the second, 250 ms
    // later, gets the host's normal answer.
    host.scripted[QStringLiteral("ready")] = {refused};
    PrompterOutputApp *app = start();
    firstFrame();
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 1);
    output.advanceMs(250);
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 2);
    EXPECT_TRUE(app->store()->isStarted());
    EXPECT_FALSE(app->startupError());
    EXPECT_EQ(app->currentPage(), app->readingView());
    output.advanceMs(5000);
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 2) << "a started store never sends ready again";
}

// The attempts fall at 0, 250 and 500 ms. The failure screen appears after the third refusal, not
// before.
TEST_F(OutputAppTest, ThreeFailuresShowTheFailureScreenAndRetryConnects)
{
    host.scripted[QStringLiteral("ready")] = {refused, refused, refused};
    PrompterOutputApp *app = start();
    firstFrame();
    output.advanceMs(249);
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 1) << "250 ms between attempts";
    output.advanceMs(1);
    output.advanceMs(250);
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 3);
    ASSERT_TRUE(app->startupError());
    EXPECT_EQ(app->currentPage(), app->failureScreen());
    OutputStartupFailureScreen *screen = app->failureScreen();
    EXPECT_TRUE(screen->retryButton()->isEnabled());
    saveScreenshot(app, QStringLiteral("output-startup-error-en.png"));

    // A silent host keeps the reply in pending instead of answering. That holds the retry in its
    // waiting state long enough to check the disabled button.
    host.silent.insert(QStringLiteral("ready"));
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(app->isRetrying());
    EXPECT_FALSE(screen->retryButton()->isEnabled()) << "a progress ring while retrying";
    firstFrame();
    // An ASSERT, because taking the first entry of an empty list would crash the test instead of
    // failing it.
    ASSERT_EQ(host.pending.size(), 1);
    host.pending.takeFirst()(MethodResult::success());
    output.settle();
    EXPECT_FALSE(app->startupError());
    EXPECT_FALSE(app->isRetrying());
    EXPECT_EQ(app->currentPage(), app->readingView());
}

// Closes in the pause between the first and second attempt. The wait must end there, with no
// further ready calls and no failure screen after the window has been given up.
TEST_F(OutputAppTest, CloseOutputDuringTheWaitEndsTheLoopAndBlanksTheWindow)
{
    host.scripted[QStringLiteral("ready")] = {refused, refused, refused};
    PrompterOutputApp *app = start();
    firstFrame();
    app->closeOutput();
    output.settle();
    // One second covers the times of both remaining attempts, 250 and 500 ms, so a loop that was
    // still running would show up in the count.
    output.advanceMs(1000);
    EXPECT_EQ(host.callsOf(QStringLiteral("ready")).size(), 1);
    ASSERT_EQ(host.callsOf(QStringLiteral("command")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("command"))[0].arguments.toMap().value(QStringLiteral("name")),
              QStringLiteral("closeOutput"));
    EXPECT_TRUE(app->isClosing());
    EXPECT_TRUE(app->binding()->isDisposed());
    // A closing window shows neither the reading view nor the failure screen, so nothing remains
    // visible while the host takes it away.
    EXPECT_NE(app->currentPage(), app->readingView());
    EXPECT_NE(app->currentPage(), app->failureScreen());
}

TEST_F(OutputAppTest, ReturnToSelectionAsksForThePickerAndIgnoresARefusal)
{
    // Unlike the scripted lists, which run out, these answers hold for repeated calls: the three
    // ready attempts and the command are all refused.
    host.answers[QStringLiteral("ready")] = refused;
    host.answers[QStringLiteral("command")] = refused;
    PrompterOutputApp *app = start();
    firstFrame();
    output.advanceMs(250);
    output.advanceMs(250);
    ASSERT_TRUE(app->startupError());
    QTest::mouseClick(app->failureScreen()->returnButton(), Qt::LeftButton);
    output.settle();
    ASSERT_EQ(host.callsOf(QStringLiteral("command")).size(), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("command"))[0].arguments.toMap().value(QStringLiteral("name")),
              QStringLiteral("showOutputPicker"));
    // The refused command is swallowed: the user stays on the failure screen and can press either
    // button again.
    EXPECT_EQ(app->currentPage(), app->failureScreen());
}

// An argument that names no supported language, such as fr, is treated like system or a missing
// one: the application follows the system locale. The unsupported-language page is not shown for
// it, unlike for a locale sent by the host.
TEST_F(OutputAppTest, TheEntryArgumentPicksTheStartingLanguage)
{
    struct Case {
        QStringList arguments;
        std::optional<AppUiLanguage> language; // none: the system's
    };
    for (const Case &c : {Case{{QStringLiteral("ja-JP")}, AppUiLanguage::japanese},
                          Case{{QStringLiteral("zh-Hant")}, AppUiLanguage::traditionalChinese},
                          Case{{QStringLiteral("system")}, std::nullopt}, Case{{}, std::nullopt},
                          Case{{QStringLiteral("fr")}, std::nullopt}}) {
        // Each case runs its own engine, because the language is picked when the entry point runs;
        // the fixture's engine is not used here.
        TestOutputEngine engine;
        ASSERT_TRUE(engine.engine.run(prompterOutputEntrypointName, c.arguments));
        auto *app = qobject_cast<PrompterOutputApp *>(engine.engine.root());
        EXPECT_FALSE(app->isLocaleUnsupported()) << c.arguments.join(u',').toStdString();
        if (c.language)
            EXPECT_EQ(app->language().language(), *c.language) << c.arguments.join(u',').toStdString();
        else
            EXPECT_FALSE(app->effectiveLocale()) << c.arguments.join(u',').toStdString();
    }
}

// Walks one running application through a supported, an unsupported, again a supported and finally
// a null locale, so each step also shows that the one before it can be undone.
TEST_F(OutputAppTest, HostLocalesSwitchTheLanguageAndUnsupportedOnesShowThePage)
{
    PrompterOutputApp *app = start({QStringLiteral("ja-JP")});
    firstFrame();
    EXPECT_EQ(app->language().language(), AppUiLanguage::japanese);
    EXPECT_EQ(app->readingView()->loadingPlaceholder()->findChild<QLabel *>()->text(),
              QStringLiteral("プロンプター出力に接続しています…"));
    saveScreenshot(app, QStringLiteral("output-loading-ja.png"));

    host.call(
        QStringLiteral("locale"),
        QVariantMap{{QStringLiteral("locale"), QVariantMap{{QStringLiteral("languageCode"), QStringLiteral("fr")}}}});
    EXPECT_TRUE(app->isLocaleUnsupported());
    // The page itself needs a language to be written in, so an unsupported locale falls back to
    // English.
    EXPECT_EQ(app->language().language(), AppUiLanguage::english);
    QWidget *page = app->currentPage();
    EXPECT_EQ(page->objectName(), QStringLiteral("output-unsupported-locale"));
    EXPECT_EQ(page->findChild<QLabel *>()->text(), QStringLiteral("fr is not available in this release."));
    saveScreenshot(app, QStringLiteral("output-unsupported-locale-fr.png"));

    // The script code decides here: zh together with Hant selects Traditional Chinese, and the
    // reading view replaces the unsupported-language page.
    host.call(
        QStringLiteral("locale"),
        QVariantMap{{QStringLiteral("locale"), QVariantMap{{QStringLiteral("languageCode"), QStringLiteral("zh")},
                                                           {QStringLiteral("scriptCode"), QStringLiteral("Hant")}}}});
    EXPECT_EQ(app->language().language(), AppUiLanguage::traditionalChinese);
    EXPECT_EQ(app->currentPage(), app->readingView());

    host.call(QStringLiteral("locale"), QVariantMap{{QStringLiteral("locale"), QVariant::fromValue(nullptr)}});
    EXPECT_FALSE(app->effectiveLocale()) << "a null locale follows the system";
}

// The watchdog looks for a floating window whose frames have stopped and wakes it by resizing it
// by one and back, so the size ends where it began.
TEST_F(OutputAppTest, TheWatchdogTicksEveryTwoSecondsWhileNotClosing)
{
    PrompterOutputApp *app = start();
    firstFrame();
    host.call(QStringLiteral("mode"), QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}});
    // The hidden state is what the watchdog has to heal. Nothing may happen up to 1999 ms; the
    // tick at 2000 ms sends both resize calls and gets the frame pump running again.
    output.engine.handleLifecycleState(UiEngineLifecycleState::hidden);
    output.advanceMs(1999);
    EXPECT_TRUE(host.callsOf(QStringLiteral("resizeFloatingBy")).isEmpty());
    output.advanceMs(1);
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 2) << "healed: +1 then -1";
    EXPECT_FALSE(output.engine.isFramePumpOff());
    app->closeOutput();
    output.settle();
    // The same hidden state after closing: 4000 ms would hold two more ticks, but the count stays
    // at 2, so a closing window is left alone.
    output.engine.handleLifecycleState(UiEngineLifecycleState::hidden);
    output.advanceMs(4000);
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 2);
}

} // namespace
