// Screenshots of the teleprompter screen for a person to look at: loading, the prompter with
// its bars, the countdown, the error cards of a missing speech model (in English and Japanese)
// and of a missing microphone, and the debug panel.
#include "support/teleprompter/TeleprompterScreenTestSupport.h"

#include "core/AppLocalizations.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/chrome/ui/PrompterBars.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ui/DynamicTextView.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/session/ui/PrompterStartControls.h"

#include <QTextEdit>

using namespace screentest;

namespace {

TEST(TeleprompterScreenshots, LoadingPageUntilTheSessionIsPrepared)
{
    ScreenHarness h;
    // Returns without waiting for the preparation, which leaves the page in its loading state: no
    // chrome exists yet, and the corner pixel has to be black.
    h.open(false);
    EXPECT_FALSE(h.screen->isPrepared());
    EXPECT_EQ(h.screen->chrome(), nullptr);
    const QImage image = h.screenshot(QStringLiteral("teleprompter-loading.png"));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
}

TEST(TeleprompterScreenshots, PrompterWithItsBarsReadingTheSecondParagraph)
{
    ScreenHarness h;
    h.open();
    ASSERT_TRUE(h.screen->isPrepared());
    const ScriptContent content = *h.session.container->read(preparedScriptProvider);
    const QString text = content.rawText;
    // -1 stands for not found. The assertion after the loop asks for more than 0, so it catches
    // both a script without a second paragraph and one whose second paragraph starts at the very
    // beginning.
    qint64 second = -1;
    for (const ScriptWord &word : content.words) {
        // paragraphIndex counts from 0, so 1 is the second paragraph. The first word that matches
        // gives its start, and the search ends there.
        if (word.paragraphIndex == 1) {
            second = word.startCharIndex;
            break;
        }
    }
    ASSERT_GT(second, 0);
    VisualFocusState focus;
    // The three positions lie 20 characters apart, so the locked, partial and predicted parts can
    // be told apart in the picture.
    focus.lockedCharIndex = second + 20;
    focus.partialEndIndex = second + 40;
    focus.predictedCharIndex = second + 60;
    focus.totalChars = text.size();
    h.session.container->read(voiceFollowControllerProvider)
        ->focus()
        .publishVisualFocus(focus, VisualFocusUpdateSource::speechAdvance);
    h.elapse(1500);
    EXPECT_TRUE(h.controlsVisible());
    h.screenshot(QStringLiteral("teleprompter-prompter.png"));
}

TEST(TeleprompterScreenshots, CountdownShowingTwo)
{
    ScreenHarness h;
    h.open();
    h.screen->toggleVoiceFollow();
    ASSERT_TRUE(h.session.settleUntil([&] { return h.phase() == PrompterStartPhase::countdown; }));
    // 1.2 s of the 3 s have gone, which leaves 1.8 s, shown as 2. The later 600 ms leave 1.2 s, so
    // the picture still shows 2.
    h.elapse(1200);
    auto *countdown = h.find<CountdownOverlayView>(QStringLiteral("prompter-countdown"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->remainingSeconds(), 2);
    EXPECT_EQ(countdown->captionText(), QStringLiteral("Starting in 2 s"));
    h.elapse(600); // the pop has settled
    h.screenshot(QStringLiteral("teleprompter-countdown.png"));
}

TEST(TeleprompterScreenshots, ErrorCardsOfAMissingSpeechModelAndMicrophone)
{
    // The path is just text for the card to show: the test neither creates the folder nor looks
    // for it.
    const QString folder = QStringLiteral("/home/presenter/src/oratelle/build/assets/models/"
                                          "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17");
    struct Case {
        const char *file;
        const AppLocalizations *language;
        SpeechSetupProblem problem;
        QString errorText;
        QString chip;
    };
    const SpeechSetupProblem model{SpeechSetupProblemKind::speechModelMissing, folder};
    const SpeechSetupProblem input{SpeechSetupProblemKind::noAudioInputDevice, QString()};
    const QString modelError = QStringLiteral("No Sherpa model assets found under assets/models/sherpa-onnx");
    const QString inputError = QStringLiteral("No audio input device available");
    for (const Case &c : {
             Case{"teleprompter-error-card.png", &EnglishLocalizations::instance(), model, modelError,
                  QStringLiteral("Speech model missing")},
             Case{"teleprompter-error-card-ja.png", &JapaneseLocalizations::instance(), model, modelError,
                  QStringLiteral("音声モデルがありません")},
             Case{"teleprompter-error-card-no-microphone.png", &EnglishLocalizations::instance(), input, inputError,
                  QStringLiteral("No microphone")},
         }) {
        SCOPED_TRACE(c.file);
        ScreenHarness h;
        h.open();
        // The language changes after the screen has been opened, so the texts have to follow a
        // change while it is running.
        setAppLocalizations(&h.navigator, *c.language);
        auto &container = *h.session.container;
        // The error is put straight into the providers, without a failing start. The problem and
        // its message come before the error state, so both are in place when that state arrives.
        container.notifier(speechSetupProblemProvider)->setState(c.problem);
        container.notifier(speechErrorMessageProvider)->setState(std::optional<QString>(c.errorText));
        container.notifier(speechRecognitionStateProvider)->setState(SpeechRecognitionState::error);
        h.settle();
        auto *card = h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card"));
        ASSERT_NE(card, nullptr);
        EXPECT_LE(card->width(), PrompterErrorCard::maxWidth);
        // A missing microphone has no folder to show. A card without a folder view counts as empty
        // text, so one comparison serves both kinds of problem.
        EXPECT_EQ(card->folderView() ? card->folderView()->toPlainText() : QString(),
                  c.problem.kind == SpeechSetupProblemKind::speechModelMissing ? folder : QString());
        auto *chip = h.find<PrompterStatusChip>(QStringLiteral("desktop-prompter-status-chip"));
        EXPECT_EQ(chip->text(), c.chip);
        // The chip has to show its text in full, in Japanese as well as in English.
        EXPECT_EQ(chip->shownText(), c.chip);
        h.screenshot(QString::fromLatin1(c.file));
    }
}

TEST(TeleprompterScreenshots, DebugPanelUnderTheScriptWhileTheControlsShow)
{
    ScreenHarness h;
    h.open();
    auto *panel = h.find(QStringLiteral("prompter-debug-panel"));
    // The panel exists even with debug mode off and is merely hidden, so the same pointer serves
    // for the whole test.
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    h.updateSettings([](AppSettings &settings) { settings.debugMode = true; });
    VisualFocusState focus;
    // Three different numbers, so a label that showed the wrong position could not match by
    // chance.
    focus.lockedCharIndex = 42;
    focus.partialEndIndex = 57;
    focus.predictedCharIndex = 63;
    focus.totalChars = h.session.container->read(preparedScriptProvider)->rawText.size();
    h.session.container->read(voiceFollowControllerProvider)
        ->focus()
        .publishVisualFocus(focus, VisualFocusUpdateSource::speechAdvance);
    h.elapse(500);
    ASSERT_TRUE(panel->isVisible());
    QStringList texts;
    for (const QLabel *label : panel->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Debug Mode"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Locked: 42"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Predicted: 63"))) << texts.join('|').toStdString();
    EXPECT_GT(panel->geometry().top(), h.screen->scriptView()->geometry().top());
    h.screenshot(QStringLiteral("teleprompter-debug-panel.png"));

    // Debug mode is still on here. The panel needs both the setting and the visible controls, so
    // hiding the controls is enough to hide it.
    h.screen->setPrompterControlsVisible(false);
    h.settle();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
