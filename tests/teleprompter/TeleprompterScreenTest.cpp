// The teleprompter screen driven by clicks, keys and pointer moves: its keyed controls, texts
// and enablement, font steps, the countdown, the bars hiding while listening, Escape, the
// mirror badge, the output controls, the menu record, and the script shown while it compiles.
#include "support/FakeUrlLauncher.h"
#include "support/alignment/CompileThreadHold.h"
#include "support/teleprompter/TeleprompterScreenTestSupport.h"

#include "core/ui/MenuCommandRegistry.h"
#include "speech/audio/AudioRecorder.h"
#include "teleprompter/chrome/ui/ListeningDot.h"
#include "teleprompter/chrome/ui/PrompterBars.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"
#include "teleprompter/chrome/ui/PrompterKeyHint.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/session/ui/PrompterStartControls.h"

#include "teleprompter/scriptview/ui/DynamicTextView.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace screentest;

namespace {

// An output that offers its controls and records what they did.
struct FakeOutput : PrompterOutputCoordinator {
    PrompterOutputControlState state;
    // Empty until setOutputControlListener() is called, which is why change() tests it before the
    // call.
    std::function<void()> listener;
    // Kept in call order, so a test can compare the whole list and also catch a control that ran
    // twice or out of turn.
    QStringList calls;
    bool offersOutputControls() const override { return true; }
    PrompterOutputControlState outputControlState() const override { return state; }
    void setOutputControlListener(std::function<void()> l) override { listener = std::move(l); }
    void openOutputPicker(QWidget *) override { calls << QStringLiteral("picker"); }
    void closeOutputFromPrompter(QWidget *) override { calls << QStringLiteral("close"); }
    void resetFloatingFromPrompter() override { calls << QStringLiteral("reset"); }
    void change(PrompterOutputControlState next)
    {
        // The state is stored before the listener runs. The listener gets no argument, so it has
        // to read outputControlState(), and the other order would hand it the old state.
        state = next;
        if (listener)
            listener();
    }
};

// The tests mostly use the result without a null check, so the key has to name an icon button that
// exists on the open screen.
PrompterIconButton *button(ScreenHarness &h, const char *key)
{
    return h.find<PrompterIconButton>(QString::fromLatin1(key));
}

// Null counts as not shown, so one check covers a control that was not built and one that is
// hidden. isVisible() is also false when a parent is hidden.
bool shown(QWidget *widget)
{
    return widget && widget->isVisible();
}

// Puts the locked, partial and predicted positions on the same character, which is the simplest
// reading position. Call it after the script is prepared, because the total length is read from
// the prepared script. It settles the screen before returning, so callers can check widgets at
// once.
void publishFocus(ScreenHarness &h, qint64 locked)
{
    VisualFocusState focus;
    focus.lockedCharIndex = locked;
    focus.partialEndIndex = locked;
    focus.predictedCharIndex = locked;
    focus.totalChars = h.session.container->read(preparedScriptProvider)->rawText.size();
    h.session.container->read(voiceFollowControllerProvider)
        ->focus()
        .publishVisualFocus(focus, VisualFocusUpdateSource::speechAdvance);
    h.settle();
}

TEST(TeleprompterScreen, IdleScreenOffersItsKeyedControlsWithTheirSizesAndStates)
{
    ScreenHarness h;
    h.open();
    // This loop asks for existence alone: some of these controls may be hidden or disabled in the
    // idle state. The key is streamed into the failure text, since the line number is the same for
    // all of them.
    for (const char *key :
         {"desktop-prompter-back", "desktop-prompter-status-chip", "desktop-prompter-always-on-top",
          "desktop-prompter-top-strip", "desktop-prompter-window-actions-separator", "desktop-prompter-edit",
          "desktop-prompter-settings", "desktop-prompter-start-pause", "desktop-prompter-mirror-toggle",
          "desktop-prompter-rewind", "desktop-prompter-stop", "desktop-prompter-font-down", "desktop-prompter-font-up",
          "desktop-prompter-top-opacity", "desktop-prompter-bottom-opacity", "prompter-top-zone",
          "prompter-bottom-zone", "immersive-hint-overlay", "prompter-start-voice-follow"})
        EXPECT_NE(h.find(QString::fromLatin1(key)), nullptr) << key;
    // No output is wired: none of its controls.
    for (const char *key :
         {"desktop-prompter-output", "desktop-prompter-output-close", "desktop-prompter-secondary-actions"})
        EXPECT_FALSE(shown(h.find(QString::fromLatin1(key)))) << key;
    EXPECT_EQ(h.find(QStringLiteral("desktop-prompter-status-bar"))->height(), 64);
    EXPECT_EQ(h.find(QStringLiteral("desktop-prompter-transport-bar"))->height(), 72);
    EXPECT_EQ(button(h, "desktop-prompter-start-pause")->size(), QSize(48, 48));
    EXPECT_EQ(button(h, "desktop-prompter-settings")->size(), QSize(48, 48));

    // Idle, speech language "system", effective "en-US".
    auto *chip = h.find<PrompterStatusChip>(QStringLiteral("desktop-prompter-status-chip"));
    EXPECT_EQ(chip->text(), QStringLiteral("Auto Detection: English"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Idle — not listening"));
    // At most 180 px wide: a longer text ends in an ellipsis.
    EXPECT_LE(chip->width(), PrompterStatusChip::maxWidth);
    // This chip stands outside the screen, so no layout sizes it. It is resized to its own size
    // hint, and that hint has to stop at maxWidth for the width check to hold.
    PrompterStatusChip longChip(QStringLiteral("long-chip"));
    longChip.setText(QStringLiteral("Auto Detection: Chinese (Traditional, Hong Kong)"));
    longChip.resize(longChip.sizeHint());
    EXPECT_EQ(longChip.width(), PrompterStatusChip::maxWidth);
    EXPECT_TRUE(longChip.shownText().endsWith(QChar(0x2026))) << longChip.shownText().toStdString();
    EXPECT_EQ(h.screen->chrome()->statusBar()->titleText(), englishDemoScript().title);
    EXPECT_EQ(button(h, "desktop-prompter-start-pause")->toolTip(), QStringLiteral("Start"));
    EXPECT_EQ(button(h, "desktop-prompter-start-pause")->iconName(), QStringLiteral("mic"));
    // Nothing is running yet, so there is nothing to stop. Rewind is off for another reason: there
    // is no reading position to go back from, and the menu record has to agree with the button.
    EXPECT_FALSE(button(h, "desktop-prompter-stop")->isEnabled());
    EXPECT_DOUBLE_EQ(PrompterIconButton::disabledOpacity, 0.35);
    EXPECT_TRUE(button(h, "desktop-prompter-edit")->isEnabled());
    EXPECT_FALSE(button(h, "desktop-prompter-rewind")->isEnabled());
    EXPECT_FALSE(h.screen->menuCommandHandlers().has(MenuSlot::rewindPrompter));

    // A reading position makes rewind available, on the bar and in the menu record.
    publishFocus(h, 40);
    EXPECT_TRUE(button(h, "desktop-prompter-rewind")->isEnabled());
    // Read from the registry and not from the screen: the handler has to reach the merged record
    // that the menu uses, not just the screen's own one.
    const auto registry = h.session.container->notifier(menuCommandRegistryProvider);
    EXPECT_TRUE(registry->mergedMenuCommandHandlers().has(MenuSlot::rewindPrompter));
    h.screenshot(QStringLiteral("teleprompter-idle-with-progress.png"));
}

// A step is 2 points and the result is clamped, not refused: 17 goes down to 16 and not to 15,
// while 72 stays at 72. Buttons and keys have to give the same results.
TEST(TeleprompterScreen, FontStepsStayBetween16And72ByButtonAndKey)
{
    ScreenHarness h;
    h.open();
    struct Case {
        double start;
        const char *control; // a button, or "+" / "-" for Ctrl+= / Ctrl+-
        double expected;
    };
    for (const Case &c : {Case{72, "+", 72}, Case{17, "desktop-prompter-font-down", 16}, Case{17, "-", 16},
                          Case{70, "desktop-prompter-font-up", 72}, Case{16, "+", 18}}) {
        // The start size is written into the settings for every case, so no case depends on where
        // the one before it ended.
        h.updateSettings([&](AppSettings &s) { s.fontSize = c.start; });
        h.screen->body()->setFocus();
        // The control is compared as a std::string because comparing two char pointers would
        // compare addresses. Plus is sent as the equals key with Ctrl and without Shift.
        if (std::string(c.control) == "+")
            h.key(Qt::Key_Equal, Qt::ControlModifier);
        else if (std::string(c.control) == "-")
            h.key(Qt::Key_Minus, Qt::ControlModifier);
        else
            QTest::mouseClick(button(h, c.control), Qt::LeftButton);
        h.settle();
        EXPECT_EQ(h.settings().fontSize, c.expected) << c.start << " " << c.control;
    }
    // The limit is reached through the settings here and not through a step, so the buttons have
    // to take their enablement from the stored size. At 72 one direction is closed and the other
    // stays open.
    h.updateSettings([](AppSettings &s) { s.fontSize = 72; });
    EXPECT_FALSE(button(h, "desktop-prompter-font-up")->isEnabled());
    EXPECT_TRUE(button(h, "desktop-prompter-font-down")->isEnabled());
    EXPECT_EQ(h.screen->chrome()->transportBar()->fontSizeText(), QStringLiteral("72"));
}

TEST(TeleprompterScreen, SpaceStartsTheCountdownAndAClickOnTheScrimCancelsIt)
{
    ScreenHarness h;
    h.open();
    h.screen->body()->setFocus();
    h.key(Qt::Key_Space);
    // The start runs asynchronously after the key press, so the phase is waited for. The overlay
    // is looked up after that, once it has been built.
    ASSERT_TRUE(h.session.settleUntil([&] { return h.phase() == PrompterStartPhase::countdown; }));
    h.settle();
    auto *countdown = h.find<CountdownOverlayView>(QStringLiteral("prompter-countdown"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->remainingSeconds(), 3);
    // One second off the initial 3 leaves 2, and the caption has to name the same number as the
    // counter.
    h.elapse(1000);
    EXPECT_EQ(countdown->remainingSeconds(), 2);
    EXPECT_EQ(countdown->captionText(), QStringLiteral("Starting in 2 s"));
    EXPECT_EQ(countdown->cancelText(), QStringLiteral("Cancel"));
    // Not on the Cancel line: anywhere on the scrim.
    QTest::mouseClick(countdown, Qt::LeftButton, {}, QPoint(30, 30));
    // Cancelling has to bring the phase back to idle before the checks below mean anything: the
    // overlay is gone, recognition did not start, and the start control is offered again.
    ASSERT_TRUE(h.session.settleUntil([&] { return h.phase() == PrompterStartPhase::idle; }));
    h.settle();
    EXPECT_FALSE(shown(h.find(QStringLiteral("prompter-countdown"))));
    EXPECT_NE(h.session.state(), SpeechRecognitionState::listening);
    EXPECT_TRUE(shown(h.find(QStringLiteral("prompter-start-voice-follow"))));
}

TEST(TeleprompterScreen, ListeningHidesTheBarsAndTheTopEdgeBringsThemBackForThreeSeconds)
{
    ScreenHarness h;
    h.open();
    h.startListening();
    EXPECT_FALSE(h.controlsVisible());
    auto *chrome = h.screen->chrome();
    EXPECT_FALSE(chrome->isEffectivelyVisible());
    // 200 ms give the fades time to end. The opacities are compared with exactly 0.0, so a fade
    // still under way would fail.
    h.elapse(200);
    EXPECT_EQ(chrome->topFade()->opacity(), 0.0);
    EXPECT_EQ(chrome->bottomFade()->opacity(), 0.0);
    // A faded bar is still a widget lying over the script. It has to let the mouse through, or
    // clicks on the text below would land on invisible controls.
    EXPECT_TRUE(chrome->topFade()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(button(h, "desktop-prompter-start-pause")->toolTip(), QStringLiteral("Pause"));
    EXPECT_TRUE(button(h, "desktop-prompter-stop")->isEnabled());

    // The dot: red, 16 px from the top and the right.
    ListeningDot *dot = h.screen->listeningDot();
    ASSERT_TRUE(shown(dot));
    EXPECT_EQ(dot->fillColor(), ListeningDot::listeningColor);
    // The widget is larger than the disc by glowMargin on every side, so the disc's box starts
    // that far inside it. The box is mapped to the body, because the 16 px are measured from the
    // body's edges.
    const QRect dotBox(dot->mapTo(h.screen->body(), QPoint(ListeningDot::glowMargin, ListeningDot::glowMargin)),
                       QSize(ListeningDot::diameter, ListeningDot::diameter));
    EXPECT_EQ(dotBox.top(), 16);
    // QRect::right() is the last column inside the box, hence the extra 1. With a body width of
    // 1000 the right column has to be 983: 1000 - 1 - 983 = 16.
    EXPECT_EQ(h.screen->body()->width() - 1 - dotBox.right(), 16);
    EXPECT_TRUE(shown(h.screen->topPill()));
    // The key hint for 7 s.
    PrompterKeyHint *hint = h.screen->keyHint();
    EXPECT_TRUE(hint->isHintEnabled());
    EXPECT_TRUE(shown(hint->panel()));
    EXPECT_EQ(hint->panel()->mapTo(h.screen->body(), QPoint()).y(), 72);
    h.screenshot(QStringLiteral("teleprompter-listening.png"));
    // 300 ms more than the hint's 7 s, so that its fade has ended too and the opacity is exactly
    // 0.
    h.elapse(7300);
    EXPECT_TRUE(hint->isHintHidden());
    EXPECT_EQ(hint->opacity(), 0.0);

    // The pointer in the top 48 px brings the bars back; they hide 3 s after its last move.
    QTest::mouseMove(h.screen->body(), QPoint(400, 20));
    h.settle();
    EXPECT_TRUE(h.controlsVisible());
    EXPECT_TRUE(chrome->isHideTimerArmed());
    // The second move has to restart the 3 s. Counted from the first move, the bars would hide at
    // 3000 ms; they are still there at 4000 ms, which is 2000 ms after the second move, and gone
    // at 5200 ms, which is 3200 ms after it.
    h.elapse(2000);
    QTest::mouseMove(h.screen->body(), QPoint(420, 30));
    h.elapse(2000);
    EXPECT_TRUE(h.controlsVisible());
    h.elapse(1200);
    EXPECT_FALSE(h.controlsVisible());
    // A move in the middle does nothing.
    QTest::mouseMove(h.screen->body(), QPoint(400, 400));
    h.settle();
    EXPECT_FALSE(h.controlsVisible());
}

TEST(TeleprompterScreen, EscapeFirstShowsTheHiddenBarsThenLeavesThePage)
{
    ScreenHarness h;
    h.open();
    h.startListening();
    // The test needs hidden bars here. With the bars in sight, the first Escape would already be
    // the one that leaves the page.
    ASSERT_FALSE(h.controlsVisible());
    h.key(Qt::Key_Escape);
    EXPECT_TRUE(h.controlsVisible());
    EXPECT_EQ(h.navigator.topName(), QStringLiteral("teleprompter"));
    h.key(Qt::Key_Escape);
    // Leaving runs the session's exit first, so the page closes some time after the key press. The
    // checks on the top page and on the idle recognition state have to wait for it.
    ASSERT_TRUE(h.session.settleUntil([&] { return h.closed.isFinished(); }));
    EXPECT_EQ(h.navigator.topName(), QStringLiteral("home"));
    EXPECT_EQ(h.session.state(), SpeechRecognitionState::idle);
}

TEST(TeleprompterScreen, BackNavigationRunsTheExitAndAClickWhileClosingDoesNothing)
{
    ScreenHarness h;
    h.open();
    // The button belongs to the screen that is about to close. QPointer turns null if the button
    // is deleted meanwhile, so the later click is skipped instead of reaching a dead object.
    QPointer<PrompterIconButton> start = button(h, "desktop-prompter-start-pause");
    // False means that the navigator popped nothing itself. The screen has begun its own exit, and
    // the page goes when that ends.
    EXPECT_FALSE(h.navigator.maybePop()); // the screen closes itself
    EXPECT_TRUE(h.screen->isClosing());
    if (start)
        start->click();
    // The click came during the exit. The page still has to close, and recognition must not be
    // running afterwards.
    ASSERT_TRUE(h.session.settleUntil([&] { return h.closed.isFinished(); }));
    EXPECT_EQ(h.navigator.topName(), QStringLiteral("home"));
    EXPECT_NE(h.session.state(), SpeechRecognitionState::listening);
}

TEST(TeleprompterScreen, MirrorCyclesAndItsBadgeSitsBelowTheShownBars)
{
    ScreenHarness h;
    h.open();
    auto *mirror = button(h, "desktop-prompter-mirror-toggle");
    // The order of the clicks matters. The screen starts with the mirror off, so the third click
    // closes the circle and proves the way back to off.
    const std::vector<std::pair<TextMirrorMode, QString>> cycle{
        {TextMirrorMode::horizontal, QStringLiteral("swap_horiz")},
        {TextMirrorMode::vertical, QStringLiteral("swap_vert")},
        {TextMirrorMode::off, QStringLiteral("flip")},
    };
    for (const auto &[mode, icon] : cycle) {
        QTest::mouseClick(mirror, Qt::LeftButton);
        h.settle();
        EXPECT_EQ(h.settings().textMirrorMode, mode);
        EXPECT_EQ(mirror->iconName(), icon);
        // Off is the one mode without the selected look and without a badge, so both checks
        // compare with the same condition.
        EXPECT_EQ(mirror->isSelectedLook(), mode != TextMirrorMode::off);
        EXPECT_EQ(shown(h.screen->mirrorBadge()), mode != TextMirrorMode::off);
        if (mode == TextMirrorMode::vertical) {
            EXPECT_EQ(mirror->toolTip(), QStringLiteral("Script: vertical mirror"));
            EXPECT_TRUE(h.screen->mirrorBadge()->findChild<QLabel *>() != nullptr);
            // The badge moves with the bars: 128 px down while they show, 16 px once they are
            // hidden. A badge with a fixed position would fail one of the two checks.
            EXPECT_EQ(h.screen->mirrorBadge()->y(), 128);
            h.screenshot(QStringLiteral("teleprompter-vertical-mirror.png"));
            h.screen->togglePrompterControls();
            h.settle();
            EXPECT_EQ(h.screen->mirrorBadge()->y(), 16);
            // The bars are brought back because the next turn of the loop clicks the mirror
            // button, which sits on one of them.
            h.screen->togglePrompterControls();
            h.settle();
        }
    }
}

TEST(TeleprompterScreen, AClickOnTheScriptTogglesTheControls)
{
    ScreenHarness h;
    h.open();
    // The click toggles, so the result below depends on starting with the controls in sight.
    ASSERT_TRUE(h.controlsVisible());
    QTest::mouseClick(static_cast<QWidget *>(h.screen->scriptView()), Qt::LeftButton, {}, QPoint(200, 300));
    h.settle();
    EXPECT_FALSE(h.controlsVisible());
    EXPECT_FALSE(shown(h.find(QStringLiteral("prompter-start-voice-follow")))); // hidden with the controls
    // Not listening: the bars do not hide by themselves, and an edge brings them back for good.
    QTest::mouseMove(h.screen->body(), QPoint(300, 790));
    // 3500 ms is longer than the 3 s after which the bars hide while listening. That they still
    // show proves that no such timer runs in the idle state.
    h.elapse(3500);
    EXPECT_TRUE(h.controlsVisible());
}

TEST(TeleprompterScreen, WithoutASelectedScriptThePageClosesWithItsMessage)
{
    ScreenHarness h(std::nullopt);
    // Does not wait for a prepared session, since without a script there is none to wait for. The
    // page closes by itself.
    h.open(false);
    ASSERT_TRUE(h.session.settleUntil([&] { return h.closed.isFinished(); }));
    EXPECT_EQ(h.navigator.topName(), QStringLiteral("home"));
    // The message is looked for on the page that is on top after the close. The prompter page has
    // gone by then and could not show it.
    MessageArea *home = h.navigator.messageAreaOf(h.navigator.topPage());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->currentText(), QStringLiteral("No script selected"));
}

TEST(TeleprompterScreen, OutputControlsFollowTheOutputState)
{
    // Shared between the test and the factory below, so the test can change the state and read the
    // calls of the very object the session uses.
    auto output = std::make_shared<FakeOutput>();
    ScreenHarness h(englishDemo(),
                    {prompterOutputCoordinatorFactoryProvider.overrideWithValue(PrompterOutputCoordinatorFactory(
                        [output](ProviderContainer &, std::weak_ptr<TeleprompterSession>, TeleprompterSessionHost &) {
                            return output;
                        }))});
    h.open();
    EXPECT_TRUE(shown(h.find(QStringLiteral("desktop-prompter-output"))));
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output-close"))));
    QTest::mouseClick(button(h, "desktop-prompter-output"), Qt::LeftButton);
    // The whole list is compared: one click opens the picker once and does nothing else.
    EXPECT_EQ(output->calls, QStringList{QStringLiteral("picker")});

    // With the three flags set, the button that opens an output gives way to the controls for
    // switching and closing it, and to the chip for an output that does not respond.
    output->change({true, true, true});
    h.settle();
    EXPECT_FALSE(shown(h.find(QStringLiteral("desktop-prompter-output"))));
    for (const char *key :
         {"desktop-prompter-close-separator", "desktop-prompter-output-switch", "desktop-prompter-output-close",
          "desktop-prompter-secondary-actions", "desktop-prompter-output-unresponsive-chip"})
        EXPECT_TRUE(shown(h.find(QString::fromLatin1(key)))) << key;
    h.screenshot(QStringLiteral("teleprompter-output-open.png"));

    // "More controls": its one entry resets the floating window; Esc with the menu open only
    // closes the menu.
    QTest::mouseClick(button(h, "desktop-prompter-secondary-actions"), Qt::LeftButton);
    QMenu *menu = h.screen->chrome()->statusBar()->secondaryMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    // Looked up by name before the menu closes. Closing hides the menu without deleting it, so the
    // action can still be triggered afterwards.
    auto *reset = menu->findChild<QAction *>(QStringLiteral("desktop-prompter-reset-floating-position"));
    ASSERT_NE(reset, nullptr);
    // Sent to the menu itself, as an open popup takes the keys. If the screen handled this Escape
    // as well, the page would start to leave.
    QTest::keyClick(menu, Qt::Key_Escape);
    h.settle();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(h.navigator.topName(), QStringLiteral("teleprompter"));
    reset->trigger();
    EXPECT_EQ(output->calls.last(), QStringLiteral("reset"));

    // Bars hidden with the output open: the persistent Close output; gone once it closed.
    h.screen->togglePrompterControls();
    h.settle();
    QWidget *persistent = h.find(QStringLiteral("desktop-prompter-output-close-persistent"));
    ASSERT_TRUE(shown(persistent));
    // The gap to the right edge is 12 px; the extra 1 is there because right() is the last column
    // inside the rectangle.
    EXPECT_EQ(persistent->geometry().right(), h.screen->chrome()->width() - 1 - 12);
    EXPECT_EQ(persistent->y(), 12);
    // The bars stay hidden here, so the button can go away for one reason: there is no open output
    // left to close.
    output->change({false, false, false});
    h.settle();
    EXPECT_FALSE(shown(persistent));
}

TEST(TeleprompterScreen, AssistiveTechnologyOrKeyboardFocusKeepsTheBarsWhileListening)
{
    ScreenHarness h;
    h.open();
    h.startListening();
    auto *chrome = h.screen->chrome();
    ASSERT_FALSE(chrome->isEffectivelyVisible());
    // Focus entering the transport bar shows both bars; 3 s after it leaves they hide again.
    button(h, "desktop-prompter-mirror-toggle")->setFocus(Qt::TabFocusReason);
    h.settle();
    EXPECT_TRUE(chrome->isEffectivelyVisible());
    EXPECT_TRUE(chrome->topFade()->isShownTarget());
    // 4000 ms is beyond the 3 s hide time. Focus inside a bar has to hold the bars for as long as
    // it stays there, not just restart the timer.
    h.elapse(4000);
    EXPECT_TRUE(chrome->isEffectivelyVisible());
    h.screen->body()->setFocus();
    // The 3 s start when the focus leaves, so 3200 ms after it the bars are hidden.
    h.elapse(3200);
    EXPECT_FALSE(chrome->isEffectivelyVisible());

    // Setting the harness flag does not tell the chrome anything, so the change is announced by
    // hand. Focus is on the body by now, which leaves assistive technology as the reason for the
    // bars to stay.
    h.assistive = true;
    chrome->assistiveTechnologyChanged();
    h.settle();
    EXPECT_TRUE(chrome->isEffectivelyVisible());
    EXPECT_TRUE(h.controlsVisible());
    h.elapse(4000);
    EXPECT_TRUE(chrome->isEffectivelyVisible());
}

} // namespace

namespace {

// The card leaves the reading band's first line in sight: it does not cross the first line of
// the script's first paragraph, where the reading starts.
void expectFirstLineInSight(ScreenHarness &h, const QWidget *card)
{
    DynamicTextView *view = h.screen->scriptView();
    const ScriptViewModel &model = view->model();
    const QRectF paragraph = model.paragraphRect(0);
    // The paragraph's corner goes from model to view to body coordinates. The box is one line
    // high, so a card may cover later lines. The card's geometry is relative to its parent, so the
    // comparison holds for a card placed directly on the body.
    const QRect line = QRect(view->mapTo(h.screen->body(), view->toWidget(paragraph.topLeft()).toPoint()),
                             QSize(int(paragraph.width()), int(model.geometry().lineHeight)));
    EXPECT_FALSE(card->geometry().intersects(line)) << "card over the first line";
}

TEST(TeleprompterScreen, MissingSpeechModelSaysWhereToPutItUntilTheFilesAreThere)
{
    auto launcher = std::make_shared<FakeUrlLauncher>();
    ScreenHarness h(englishDemo(), {urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))});
    // The folder lies below an empty temporary directory and does not exist yet, so finding it
    // later proves that the button made it. The directory is removed when the test ends.
    QTemporaryDir base;
    const QString folder =
        base.filePath(QStringLiteral("assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17"));
    // Set before the screen opens, because the prewarm that has to fail runs soon after the
    // preparation. No card shows until it has failed.
    h.session.platform.missingModelFolder = folder;
    h.open();
    EXPECT_EQ(h.find(QStringLiteral("prompter-error-card")), nullptr);
    h.elapse(1000); // the prewarm after the preparation fails
    auto *card = h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card"));
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_TRUE(card->shownMessage().startsWith(QStringLiteral("Speech model not installed.")));
    ASSERT_NE(card->folderView(), nullptr);
    EXPECT_EQ(card->folderView()->toPlainText(), folder);
    expectFirstLineInSight(h, card);
    // The chip names what is missing, not the engine's error.
    auto *chip = h.find<PrompterStatusChip>(QStringLiteral("desktop-prompter-status-chip"));
    EXPECT_EQ(chip->text(), QStringLiteral("Speech model missing"));
    // Equal texts mean that the chip did not have to shorten its message with an ellipsis.
    EXPECT_EQ(chip->shownText(), chip->text());

    // Open folder makes the folder, so there is one to open, and opens it.
    QTest::mouseClick(card->openFolderButton(), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The list holds one entry, so a single click opened the folder once, as a local file URL.
    EXPECT_EQ(launcher->launched, QList<QUrl>{QUrl::fromLocalFile(folder)});

    // Retry before the files are there: the hint again.
    QTest::mouseClick(card->retryButton(), Qt::LeftButton);
    h.elapse(500);
    // Looked up again because Retry may have replaced the card; the old pointer is not relied on.
    card = h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card"));
    ASSERT_TRUE(card && card->isVisible());
    ASSERT_NE(card->folderView(), nullptr) << card->shownMessage().toStdString();
    EXPECT_EQ(card->folderView()->toPlainText(), folder);

    // With the files in place Retry starts.
    h.session.platform.missingModelFolder.reset();
    QTest::mouseClick(card->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(h.session.settleUntil([&] { return h.phase() == PrompterStartPhase::countdown; }));
    // 100 ms more than the 3 s countdown. Listening starts asynchronously after it and is waited
    // for.
    h.elapse(3100);
    ASSERT_TRUE(h.session.settleUntil([&] { return h.session.state() == SpeechRecognitionState::listening; }));
    h.settle();
    // The card may be deleted or just hidden after a good start; both count as gone.
    EXPECT_FALSE(h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card")) &&
                 h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card"))->isVisible());
    EXPECT_EQ(chip->text(), QStringLiteral("Listening"));
}

TEST(TeleprompterScreen, WithoutAnInputDeviceTheCardSaysWhatToDoAndOffersTheSoundSettings)
{
    // Each pass builds its own screen, because the failed start of the first would otherwise carry
    // over into the second.
    for (const bool desktopHasSettings : {true, false}) {
        SCOPED_TRACE(desktopHasSettings ? "with sound settings" : "without sound settings");
        ScreenHarness h;
        h.session.microphone.hasSettings = desktopHasSettings;
        // Prepared before the start is asked for: the countdown still runs in full, and the
        // failure comes when the recorder is to start.
        h.session.platform.nextRecorderStart.failure = std::make_exception_ptr(AudioInputMissingError());
        h.open();
        h.screen->toggleVoiceFollow();
        h.elapse(3500); // past the countdown, into the failed start
        auto *card = h.find<PrompterErrorCard>(QStringLiteral("prompter-error-card"));
        ASSERT_TRUE(card && card->isVisible());
        EXPECT_EQ(card->shownMessage(), QStringLiteral("No audio input device available. Connect or enable a "
                                                       "microphone, then press Retry."));
        EXPECT_EQ(h.find<PrompterStatusChip>(QStringLiteral("desktop-prompter-status-chip"))->text(),
                  QStringLiteral("No microphone"));
        expectFirstLineInSight(h, card);
        // The button exists on both desktops and differs in visibility alone, so a null check
        // would not tell them apart.
        ASSERT_NE(card->soundSettingsButton(), nullptr);
        ASSERT_EQ(card->soundSettingsButton()->isVisible(), desktopHasSettings);
        if (desktopHasSettings) {
            QTest::mouseClick(card->soundSettingsButton(), Qt::LeftButton);
            EXPECT_TRUE(h.session.settleUntil([&] { return h.session.microphone.settingsOpened == 1; }));
        }
    }
}

// A screen opened while the script's compile cannot end yet (the compile thread is held).
struct CompilingScreen {
    // Declared before the harness, and members are built in that order: the compile thread is held
    // before the harness can give it a script. Swapped, the compile could end before the hold
    // takes effect.
    CompileThreadHold hold;
    ScreenHarness h{
        scriptNamed(QStringLiteral("Talk"), QStringLiteral("第一段文字在编译结束前已经显示。\n第二段文字随后。"))};

    DynamicTextView *openUntilTheScriptShows()
    {
        // EXPECT is used in this function because the ASSERT macros need a function that returns
        // void. The caller has to check the returned view for null.
        EXPECT_TRUE(waitUntil([&] { return hold.isHeld(); }));
        h.open(false);
        // The view is built some time after the open, so it is looked up anew at each try.
        const auto view = [&] { return h.find<DynamicTextView>(QStringLiteral("prompter-script-view")); };
        EXPECT_TRUE(h.session.settleUntil([&] { return view() && view()->isVisible(); }));
        h.settle();
        return view();
    }
};

TEST(TeleprompterScreen, TheScriptShowsWhileItCompilesAndStartWaitsForTheLoadThenListens)
{
    CompilingScreen c;
    ScreenHarness &h = c.h;
    DynamicTextView *view = c.openUntilTheScriptShows();
    ASSERT_TRUE(view);
    EXPECT_FALSE(h.screen->isPrepared());
    const QImage shot = h.screenshot(QStringLiteral("prompter-while-compiling.png"));
    // The view's area is expressed in the navigator's coordinates, which are the ones used to read
    // the screenshot.
    const QRect area(view->mapTo(&h.navigator, QPoint(0, 0)), view->size());
    int lit = 0;
    // Samples every second pixel in both directions, about a quarter of the area, and counts the
    // bright ones. An area left dark would give about 0.
    for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2)
            lit += qGray(shot.pixel(x, y)) > 128;
    EXPECT_GT(lit, 50); // the text is drawn

    QTest::mouseClick(button(h, "desktop-prompter-start-pause"), Qt::LeftButton);
    h.elapse(500);
    // The click came before the load had ended, so neither the countdown nor a worker has started.
    EXPECT_EQ(h.phase(), PrompterStartPhase::idle);
    EXPECT_TRUE(h.session.workers.workers.isEmpty());

    c.hold.release();
    // No second click is made. The early one was remembered, and the end of the load is enough to
    // start the countdown.
    ASSERT_TRUE(h.session.settleUntil([&] { return h.phase() == PrompterStartPhase::countdown; }));
    EXPECT_TRUE(h.screen->isPrepared());
    h.elapse(3100);
    ASSERT_TRUE(h.session.settleUntil([&] { return h.session.state() == SpeechRecognitionState::listening; }));
}

TEST(TeleprompterScreen, BackWhileTheScriptCompilesClosesTheScreenAndStartsNoActor)
{
    CompilingScreen c;
    ScreenHarness &h = c.h;
    ASSERT_TRUE(c.openUntilTheScriptShows());
    QTest::mouseClick(button(h, "desktop-prompter-back"), Qt::LeftButton);
    ASSERT_TRUE(h.session.settleUntil([&] { return h.closed.isFinished(); }));
    h.settle();

    // Released after the screen has closed, so the compile ends with no screen left to show its
    // script.
    c.hold.release();
    const std::shared_ptr<VoiceFollowController> follow = h.session.container->read(voiceFollowControllerProvider);
    // Waits until the load is really over. Without it, the checks below could pass just because
    // the load had not yet had a chance to start an actor.
    ASSERT_TRUE(h.session.settleUntil([&] { return !follow->session().isShownScriptLoading(); }));
    h.elapse(500);
    EXPECT_TRUE(h.session.workers.workers.isEmpty());
    EXPECT_FALSE(follow->actorClient());
    EXPECT_EQ(h.session.container->read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
}

} // namespace
