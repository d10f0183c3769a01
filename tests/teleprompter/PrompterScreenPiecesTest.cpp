// The teleprompter screen's pieces on their own: the countdown pop, the start controls and the
// error card, what the start layer shows, the compact controls, the arrow-key scroller, the key
// hint and the small actions.
#include "ScriptViewTestSupport.h"

#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "speech/session/SpeechProvider.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"
#include "teleprompter/PrompterScreenActions.h"
#include "teleprompter/ScreenChromeInputs.h"
#include "teleprompter/chrome/PrompterChrome.h"
#include "teleprompter/chrome/ui/PrompterCompactControls.h"
#include "teleprompter/chrome/ui/PrompterIconButton.h"
#include "teleprompter/chrome/ui/PrompterKeyHint.h"
#include "teleprompter/layout/ClearOfReadingLine.h"
#include "teleprompter/scroll/ui/ArrowKeyScrollScope.h"
#include "teleprompter/session/PrompterStartLayerContent.h"
#include "teleprompter/session/PromptingSessionServices.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/session/ui/PrompterStartControls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cmath>

namespace {

// Declaration order matters: driver is built from scheduler, and members are initialised in the
// order they are declared.
struct Frames {
    FrameScheduler scheduler;
    ManualFrameDriver driver{scheduler};
    // Runs frames for ms of frame time.
    void run(int ms)
    {
        // pump takes microseconds, so 10'000 is one frame of 10 ms. run(200) gives 20 frames, and
        // a time that is not a multiple of 10 is rounded up, so 205 would give 21.
        for (int t = 0; t < ms; t += 10)
            driver.pump(10'000);
    }
};

// The pop is followed through numberScale(): 0 when a number appears, above 1 on the way, exactly
// 1 at rest. A test of the end value alone would miss the overshoot, so the peak is sampled as
// well.
TEST(PrompterScreenPieces, CountdownPopsEachNewNumberWithAnOvershootButNotARepeat)
{
    Frames frames;
    int cancels = 0;
    CountdownOverlayView overlay(frames.scheduler, 3, [&] { ++cancels; });
    overlay.resize(800, 600);
    EXPECT_EQ(overlay.numberScale(), 0.0);
    double peak = 0;
    // Fifty frames of 10 ms, enough for the pop to settle. The scale is read after each of them
    // because the overshoot is over by the time the loop ends.
    for (int t = 0; t < 500; t += 10) {
        frames.driver.pump(10'000);
        peak = std::max(peak, overlay.numberScale());
    }
    EXPECT_GT(peak, 1.0); // overshoots
    EXPECT_EQ(overlay.numberScale(), 1.0);
    overlay.setRemainingSeconds(3); // the same number: no new pop
    // An idle scheduler proves that no pop was restarted. This works because the first pop has
    // already settled and asks for no more frames.
    EXPECT_FALSE(frames.scheduler.hasScheduledFrame());
    overlay.setRemainingSeconds(2);
    // The new number starts from 0 at once, before a frame has run.
    EXPECT_EQ(overlay.numberScale(), 0.0);
    frames.run(200);
    EXPECT_GT(overlay.numberScale(), 0.5);
    EXPECT_EQ(overlay.captionText(), QStringLiteral("Starting in 2 s"));
    // The point lies 10 px from the bottom right corner of the 800 x 600 overlay, well away from
    // the number and the caption, so a click on the background has to cancel too.
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(790, 590)); // a corner of the scrim
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(CountdownOverlayView::numberFont().family(), QStringLiteral("Quicksand"));
}

TEST(PrompterScreenPieces, StartControlsOfferWhatTheyAreGiven)
{
    int starts = 0;
    int records = 0;
    // Leaving out the second callback leaves out the recording tile. With both callbacks, as in
    // the next control, the recording tile comes first.
    StartModeControl voiceOnly([&] { ++starts; });
    ASSERT_EQ(voiceOnly.tiles().size(), 1);
    EXPECT_EQ(voiceOnly.tiles().first()->label(), QStringLiteral("Voice Follow"));
    QTest::mouseClick(voiceOnly.tiles().first()->button(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);
    StartModeControl both([&] { ++starts; }, [&] { ++records; });
    ASSERT_EQ(both.tiles().size(), 2);
    EXPECT_EQ(both.tiles().first()->label(), QStringLiteral("Record Video"));
    EXPECT_EQ(both.tiles().first()->button()->size(), QSize(80, 80));

    int cancels = 0;
    // withCancel says whether a callback is handed over, cancellable what the view must make of
    // it. The last row differs in the two: in the starting phase a callback is ignored.
    struct Case {
        StartProgressKind kind;
        bool withCancel;
        bool cancellable;
        QString text;
    };
    for (const Case &c : {Case{StartProgressKind::preparing, true, true, QStringLiteral("Getting ready…")},
                          Case{StartProgressKind::preparing, false, false, QStringLiteral("Getting ready…")},
                          Case{StartProgressKind::starting, true, false, QStringLiteral("Starting…")}}) {
        // The lambda is wrapped in std::function by hand because a bare lambda and nullptr have no
        // common type for the conditional. nullptr becomes an empty function, which means no
        // cancelling.
        StartProgressView view(c.kind, c.withCancel ? std::function<void()>([&] { ++cancels; }) : nullptr);
        view.resize(600, 400);
        // cancels runs on through the cases, so the clicks of one case are measured as the
        // difference from this value.
        const int before = cancels;
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(view.phaseText(), c.text);
        EXPECT_EQ(view.isCancellable(), c.cancellable);
        // The label must exist exactly when a click would cancel, so that the view does not offer
        // a cancel that does nothing.
        EXPECT_EQ(view.cancelLabel() != nullptr, c.cancellable);
        EXPECT_EQ(cancels - before, c.cancellable ? 1 : 0);
    }
}

TEST(PrompterScreenPieces, ErrorCardCutsALongMessageAfterFourLinesAndKeepsRetry)
{
    int retries = 0;
    // 39 characters repeated 12 times make 468, too much for the lines the card allows at its
    // greatest width.
    const QString longText = QStringLiteral("The recogniser could not start because ").repeated(12);
    PrompterErrorCard card(longText, [&] { ++retries; });
    // The width has to be fixed before adjustSize(), since the line breaks, and with them the cut
    // and the height, depend on it.
    card.setFixedWidth(PrompterErrorCard::maxWidth);
    card.adjustSize();
    card.show();
    const QString shown = card.shownMessage();
    // The shown text carries its line breaks as newlines between lines, so a full card of maxLines
    // lines holds one newline fewer than that. The ellipsis checked next (U+2026) marks the cut.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), PrompterErrorCard::maxLines - 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    QPushButton *retry = card.retryButton();
    EXPECT_TRUE(retry->isVisible());
    EXPECT_LE(retry->geometry().right(), card.width());
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    // No setup problem was passed to this card, so it has neither a folder to show nor a button
    // for the sound settings.
    EXPECT_EQ(card.folderView(), nullptr);
    EXPECT_EQ(card.soundSettingsButton(), nullptr);
    EXPECT_EQ(PrompterErrorCard(QStringLiteral("Short"), {}).shownMessage(), QStringLiteral("Short"));
}

// A recording whose phase is a plain field, so a case can put the start layer in front of any
// phase without recording anything.
struct FixedVideo : PrompterVideoRecording {
    VideoRecordingPhase phase = VideoRecordingPhase::idle;
    VideoRecordingPhase recordingState() const override { return phase; }
};

// The rows fix an order of precedence. A start that is under way wins over all else; after that
// hidden controls, listening, or a video being prepared or saved leave the layer empty; then comes
// the error card, and last the start control.
TEST(PrompterScreenPieces, StartLayerShowsTheRunningStartElseWhatTheIdleScreenAllows)
{
    using Kind = PrompterStartLayerKind;
    using Speech = SpeechRecognitionState;
    using Video = VideoRecordingPhase;
    struct Case {
        const char *name;
        PrompterStartStateRef start;
        bool controlsVisible;
        Speech speech;
        bool error;
        Video video;
        Kind expected;
    };
    const auto idle = PrompterStartState::idle();
    // The countdown row sets hidden controls, an error text and a saving video together to show
    // that none of them displaces a running start. The failed start row has a video recording,
    // which does not hide the card, while preparing and saving do. An error state without a text
    // falls back to the start control, as there is nothing to put on a card.
    for (const Case &c : {
             Case{"countdown", PrompterStartState::countdown(2), false, Speech::idle, true, Video::saving,
                  Kind::countdown},
             Case{"preparing", PrompterStartState::preparing(), true, Speech::idle, false, Video::idle,
                  Kind::preparing},
             Case{"starting", PrompterStartState::starting(), true, Speech::idle, false, Video::idle, Kind::starting},
             Case{"idle", idle, true, Speech::idle, false, Video::idle, Kind::startControl},
             Case{"hidden controls", idle, false, Speech::idle, false, Video::idle, Kind::none},
             Case{"listening", idle, true, Speech::listening, false, Video::idle, Kind::none},
             Case{"failed start", idle, true, Speech::error, true, Video::recording, Kind::errorCard},
             Case{"failure while hidden", idle, false, Speech::error, true, Video::idle, Kind::none},
             Case{"error state without a text", idle, true, Speech::error, false, Video::idle, Kind::startControl},
             Case{"video being prepared", idle, true, Speech::error, true, Video::preparing, Kind::none},
             Case{"video being saved", idle, true, Speech::idle, false, Video::saving, Kind::none},
         }) {
        auto video = std::make_shared<FixedVideo>();
        video->phase = c.video;
        // A new container for each case keeps the provider states of one row from leaking into the
        // next.
        ProviderContainer container(
            {prompterVideoRecordingProvider.overrideWithValue(std::shared_ptr<PrompterVideoRecording>(video))});
        container.notifier(prompterControlsVisibleProvider)->setState(c.controlsVisible);
        container.notifier(speechRecognitionStateProvider)->setState(c.speech);
        if (c.error)
            container.notifier(speechErrorMessageProvider)->setState(QStringLiteral("Microphone unavailable"));
        // The problem is set in all cases, including those without an error, so a row that expects
        // no card also shows that a problem by itself does not bring one up.
        const SpeechSetupProblem problem{SpeechSetupProblemKind::speechModelMissing,
                                         QStringLiteral("/models/sense-voice")};
        container.notifier(speechSetupProblemProvider)->setState(problem);
        const PrompterStartLayerContent content = prompterStartLayerContent(container, *c.start);
        EXPECT_EQ(content.kind, c.expected) << c.name;
        if (c.expected == Kind::countdown) {
            // The 2 comes from countdown(2) in the table.
            EXPECT_EQ(content.remainingSeconds, 2);
        }
        if (c.expected == Kind::errorCard) {
            EXPECT_EQ(content.errorText, QStringLiteral("Microphone unavailable"));
            EXPECT_EQ(content.problem, problem);
        }
    }
}

// With a setup problem the card replaces the engine's text by instructions of its own, and these
// are not cut. The kind of problem decides what is added: a missing model brings the folder with
// its buttons, a missing input device the sound settings button.
TEST(PrompterScreenPieces, SetupErrorCardsSayWhatToDoInFull)
{
    const QString folder = QStringLiteral("/home/presenter/.local/share/oratelle/assets/models/"
                                          "sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17");
    const QString engineText = QStringLiteral("No Sherpa model assets found under assets/models/sherpa-onnx");
    PrompterErrorCard model(engineText, {}, SpeechSetupProblem{SpeechSetupProblemKind::speechModelMissing, folder});
    // Fitting comes before the measurements below: the wrapped height of the folder and the
    // positions of the buttons follow from the width.
    model.fitToWidth(PrompterErrorCard::maxWidth);
    model.show();
    // Our own words, whole; the folder whole, wrapped over lines, selectable.
    EXPECT_EQ(model.shownMessage(), QStringLiteral("Speech model not installed. Put model.int8.onnx and tokens.txt "
                                                   "into this folder, then press Retry:"));
    QTextEdit *path = model.folderView();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->toPlainText(), folder);
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Three bounds pin the height of the folder view. It covers at least two lines, at least what
    // the text needs at this width, and less than one line more than that.
    EXPECT_GE(path->height(), 2 * path->fontMetrics().lineSpacing()) << "the folder does not wrap";
    EXPECT_GE(path->height(), path->heightForWidth(path->width())) << "the folder is cut";
    EXPECT_LT(path->height(), path->heightForWidth(path->width()) + path->fontMetrics().lineSpacing())
        << "an empty line under the folder";
    // The button's lower edge is mapped into the card's coordinates, as its own geometry is
    // relative to its direct parent. At least 12 px must remain below it.
    EXPECT_LE(model.copyFolderButton()->mapTo(&model, QPoint(0, model.copyFolderButton()->height())).y(),
              model.height() - 12);
    EXPECT_LE(model.retryButton()->geometry().right(), model.width());

    // Cleared first, so that text left on the clipboard by something else cannot make the check
    // pass.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(model.copyFolderButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    // Open folder only with somewhere to open it.
    EXPECT_FALSE(model.openFolderButton()->isVisibleTo(&model));
    QStringList opened;
    model.setOpenFolderAction([&](const QString &f) { opened.append(f); });
    ASSERT_TRUE(model.openFolderButton()->isVisibleTo(&model));
    QTest::mouseClick(model.openFolderButton(), Qt::LeftButton);
    // The action receives the folder of the problem, and one click calls it once.
    EXPECT_EQ(opened, QStringList{folder});
    EXPECT_EQ(model.soundSettingsButton(), nullptr);

    PrompterErrorCard input(QStringLiteral("No audio input device available"), {},
                            SpeechSetupProblem{SpeechSetupProblemKind::noAudioInputDevice, QString()});
    input.fitToWidth(PrompterErrorCard::maxWidth);
    input.show();
    EXPECT_EQ(input.shownMessage(), QStringLiteral("No audio input device available. Connect or enable a microphone, "
                                                   "then press Retry."));
    EXPECT_EQ(input.folderView(), nullptr);
    ASSERT_NE(input.soundSettingsButton(), nullptr);
    EXPECT_FALSE(input.soundSettingsButton()->isVisibleTo(&input)); // until the desktop is known to have them
    int settingsOpened = 0;
    input.setSoundSettingsAction([&] { ++settingsOpened; });
    ASSERT_TRUE(input.soundSettingsButton()->isVisibleTo(&input));
    QTest::mouseClick(input.soundSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
}

// The vertical position is worked out from the free room above and below the line, each kept 12 px
// from it. The area between the bars is tried first, then the whole body.
TEST(PrompterScreenPieces, CardsGoBesideTheReadingLine)
{
    // The reading area runs from y = 88 to 712, the body from 0 to 800.
    const QRect reading(0, 88, 1000, 624);
    const QRect body(0, 0, 1000, 800);
    struct Case {
        const char *name;
        QSize box;
        int lineTop, lineBottom;
        QRect expected;
    };
    // In x each box is centred: (1000 - 380) / 2 = 310. For "above" the room is 88 to 363, so y =
    // 88 + (275 - 200) / 2 = 125, rounded down. For "below" only 20 px are left above, and 182 to
    // 712 gives 182 + 165 = 347. For "over the bars" both sides have 275 px, too few for 340, so
    // the body's 0 to 363 gives 11. For "nowhere" the larger room is 362 to 800, and the box ends
    // at 800, so y = 300.
    for (const Case &c : {
             // Room above the line: centred there, clear of the bars.
             Case{"above", {380, 200}, 375, 425, QRect(310, 125, 380, 200)},
             // The band near the top: below the line.
             Case{"below", {380, 200}, 120, 170, QRect(310, 347, 380, 200)},
             // Too tall for the reading area on either side: the whole view's room above.
             Case{"over the bars", {380, 340}, 375, 425, QRect(310, 11, 380, 340)},
             // Fits nowhere: against the far edge of the larger room.
             Case{"nowhere", {380, 500}, 300, 350, QRect(310, 300, 380, 500)},
         }) {
        const QRect placed = placeClearOfReadingLine({reading, body}, c.box, c.lineTop, c.lineBottom, 12);
        EXPECT_EQ(placed, c.expected) << c.name;
        // The name is compared as a string, because == on two char pointers would compare
        // addresses.
        const bool fits = QString::fromLatin1(c.name) != QLatin1String("nowhere");
        EXPECT_EQ(placed.intersects(QRect(0, c.lineTop, 1000, c.lineBottom - c.lineTop)), !fits) << c.name;
    }
}

TEST(PrompterScreenPieces, CompactControls)
{
    Frames frames;
    // The empty first member is the tap callback. Without one the button is disabled, yet it keeps
    // its size and tooltip.
    RoundControlButton disabled(frames.scheduler, {{}, {}, QStringLiteral("stop"), QStringLiteral("Stop")});
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_EQ(disabled.diameter(), 44);
    EXPECT_EQ(disabled.toolTip(), QStringLiteral("Stop"));
    int taps = 0;
    RoundControlButton::Options options{[&] { ++taps; }, {}, QStringLiteral("mic"), QStringLiteral("Start")};
    options.emphasised = true;
    options.scale = 1.5;
    RoundControlButton primary(frames.scheduler, options);
    // 69 / 1.5 = 46, so an emphasised button is a little larger than the plain 44 even before
    // scaling.
    EXPECT_EQ(primary.diameter(), 69);
    QTest::mouseClick(&primary, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    options.alert = true;
    // A size given outright wins over the scale: the width becomes 40 although scale is still 1.5.
    options.size = 40;
    primary.setOptions(options);
    EXPECT_EQ(primary.width(), 40);
    // The alert colouring is animated, so it needs frames to reach its full amount; 250 ms are
    // enough.
    frames.run(250);
    EXPECT_EQ(primary.alertAmount(), 1.0);

    QWidget wide;
    wide.resize(800, 700);
    // The cluster belongs to its parent widget, which deletes it at the end of the test. The
    // compact form is chosen from the parent's size, hence the two parents of 800 and 340 px
    // width.
    auto *cluster = new HeaderFontCluster(32.4, QTime(9, 5), {}, {}, &wide);
    EXPECT_FALSE(cluster->isCompact());
    EXPECT_EQ(cluster->clockText(), QStringLiteral("09:05"));
    // The font size is shown as a whole number: 32.4 reads 32.
    EXPECT_EQ(cluster->fontSizeText(), QStringLiteral("32"));
    EXPECT_EQ(cluster->valueBoxWidth(), 30);
    QWidget narrow;
    narrow.resize(340, 600);
    auto *compact = new HeaderFontCluster(20, QTime(21, 30), {}, {}, &narrow);
    EXPECT_TRUE(compact->isCompact());
    EXPECT_EQ(compact->clockChipWidth(), 40);
    EXPECT_EQ(compact->valueBoxWidth(), 26);
    EXPECT_EQ(compact->valuePixelSize(), 12);

    ValueChip chip({QStringLiteral("Speed"), speechRateText(2.345), true});
    // The rate is shown with one decimal, 2.345 as 2.3, and the chip joins label and value with a
    // colon.
    EXPECT_EQ(chip.shownText(), QStringLiteral("Speed:2.3 w/s"));
}

// handleScopedKey() returns whether the key was used. A false result leaves the key to others,
// which is what a text field needs for its own cursor movement.
TEST(PrompterScreenPieces, ArrowKeysScrollByAStepWithinTheExtentButNotInATextField)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    PlainScrollPosition position(frames);
    // The first number is the greatest scroll offset, 250, which is two steps of 120 and a
    // remainder of 10. That lets the third step run into the end.
    position.setExtent(250, 600);
    auto controller = std::make_shared<ScrollController>();
    controller->attach(&position);
    // The scope scrolls through the controller, so the position must be attached for a key to have
    // an effect; the end of the test detaches it to show the other case.
    ArrowKeyScrollScope scope(controller);
    auto *focus = new QWidget;
    focus->setFocusPolicy(Qt::StrongFocus);
    scope.setChild(focus);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Left is no scrolling key here, so it is refused even though the focus is right and a
    // position is attached.
    EXPECT_FALSE(scope.handleScopedKey(&left, focus));
    EXPECT_TRUE(scope.handleScopedKey(&down, focus));
    driver.pump(); // the animation's clock starts
    driver.pump(60'000);
    EXPECT_GT(position.pixels(), 60.0); // ease-out: past half way at half time
    driver.pumpUntilSettled();
    EXPECT_EQ(position.pixels(), 120.0);
    // The second step goes from 120 to 240 and the third would reach 360, but is held at 250.
    // Settling in between lets each step start from where the last one ended.
    scope.handleScopedKey(&down, focus);
    driver.pumpUntilSettled();
    scope.handleScopedKey(&down, focus);
    driver.pumpUntilSettled();
    EXPECT_EQ(position.pixels(), 250.0); // the end of the script
    scope.handleScopedKey(&up, focus);
    driver.pumpUntilSettled();
    // One step back from the clamped end: 250 - 120 = 130. A step counted from the unclamped 360
    // would give 240.
    EXPECT_EQ(position.pixels(), 130.0);
    QLineEdit field;
    EXPECT_FALSE(scope.handleScopedKey(&down, &field));
    // With no position attached there is nothing to scroll, and the same key that worked before is
    // refused.
    controller->detach(&position);
    EXPECT_FALSE(scope.handleScopedKey(&down, focus));
}

// Two clocks are at work: the timers count the seconds until the hint goes, the frames drive the
// fade after that. isHintHidden() turns true when the timer fires, while the opacity is still
// falling.
TEST(PrompterScreenPieces, KeyHintShowsForSevenSecondsAtEveryEnabling)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    FakeTimerScheduler timers;
    // parent is declared before hint, so hint is destroyed first and takes itself out of the
    // parent. In the other order the parent would delete an object that lives on the stack.
    QWidget parent;
    parent.resize(1000, 600);
    PrompterKeyHint hint(frames, timers, &parent);
    parent.show();
    EXPECT_FALSE(hint.panel()->isVisible());
    // The hint lies over the page, so clicks have to pass through it to what is below.
    EXPECT_TRUE(hint.testAttribute(Qt::WA_TransparentForMouseEvents));
    hint.setHintEnabled(true);
    EXPECT_TRUE(hint.panel()->isVisible());
    // The two advances straddle the seven seconds: still shown at 6900 ms, gone at 7100 ms.
    timers.advanceMs(6900);
    EXPECT_FALSE(hint.isHintHidden());
    timers.advanceMs(200);
    EXPECT_TRUE(hint.isHintHidden());
    // The first pump starts the fade's clock and the second takes it to about half of 180 ms. Had
    // both counted in full, the opacity would already be 0.
    driver.pump(90'000);
    driver.pump(90'000);
    EXPECT_GT(hint.opacity(), 0.0); // fading over 180 ms
    driver.pumpUntilSettled();
    EXPECT_EQ(hint.opacity(), 0.0);
    hint.setHintEnabled(false);
    EXPECT_FALSE(hint.panel()->isVisible());
    // Enabling again starts afresh: the earlier fade leaves no trace and the hint is at full
    // opacity without a frame having run.
    hint.setHintEnabled(true);
    EXPECT_FALSE(hint.isHintHidden());
    EXPECT_EQ(hint.opacity(), 1.0);
}

// WCAG's contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    // Each channel is taken from its gamma-coded value to linear light, then weighted by how
    // bright the eye finds it. The weights add up to 1, so black gives 0 and white 1.
    const auto luminance = [](const QColor &color) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. The 0.05
    // keeps the divisor above zero and sets the upper end: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most common colour of box in shot: what words drawn there stand on.
QColor backingOf(const QImage &shot, const QRect &box)
{
    QHash<QRgb, int> counts;
    // bottom() and right() of a QRect are the last row and column inside it, hence <= in both
    // loops.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[shot.pixel(x, y)];
    // value() gives 0 for a colour that was not counted, so the first colour found replaces this
    // start value. In a tie the winner depends on the hash order.
    QRgb backing = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(backing))
            backing = it.key();
    return QColor(backing);
}

// The contrast of the words drawn in box: the pixel that stands out most from their backing.
double textContrast(const QImage &shot, const QRect &box)
{
    // This relies on the letters covering less of the box than the colour behind them; a box
    // filled mostly by strokes would have its roles swapped.
    const QColor backing = backingOf(shot, box);
    // 1 is the lowest possible ratio, so a box of a single colour, with no words in it, gives 1.
    // The softened edge pixels of the letters score less than their cores and do not affect the
    // maximum.
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            best = std::max(best, contrast(shot.pixelColor(x, y), backing));
    return best;
}

// A page in one colour: white stands for a script line at its brightest, black for the page.
struct PlainPage : QWidget {
    PlainPage()
    {
        // Lets Qt paint the page in the palette's Window colour, which shotIn() changes, before
        // the children are drawn on top.
        setAutoFillBackground(true);
        resize(900, 640);
    }
    QImage shotIn(const QColor &color, const QString &fileName)
    {
        // The colour stays set after the shot, so a later shot has to set its own, as both calls
        // in the test do.
        QPalette plain = palette();
        plain.setColor(QPalette::Window, color);
        setPalette(plain);
        return saveScreenshot(this, fileName);
    }
};

// The same words are measured over white and over black. Readable over both means readable over
// whatever script brightness lies between; the last check then limits how much the backing itself
// changes with the page.
TEST(PrompterScreenPieces, WordsOverTheScriptReadOverItsBrightestLine)
{
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    FakeTimerScheduler timers;
    // The pages come before the widgets placed on them: the widgets are on the stack and must be
    // destroyed before their parents. Separate pages keep one overlay from covering another in the
    // shots.
    PlainPage countdownPage, hintPage, startPage;
    CountdownOverlayView countdown(frames, 3, {}, &countdownPage);
    countdown.setGeometry(countdownPage.rect());
    PrompterKeyHint hint(frames, timers, &hintPage);
    hint.place(hintPage.width());
    hint.setHintEnabled(true);
    StartModeControl start([] {}, {}, &startPage);
    start.setGeometry(QRect(QPoint(360, 240), start.sizeHint()));
    for (QWidget *page : {&countdownPage, &hintPage, &startPage})
        page->show();
    // The countdown's pop has to be over before the shots are taken and the text rectangles are
    // read.
    driver.pumpUntilSettled();

    QLabel *hintText = hint.panel()->findChild<QLabel *>();
    QLabel *tileLabel = start.tiles().constFirst()->findChild<QLabel *>();
    ASSERT_TRUE(hintText && tileLabel);
    struct Case {
        const char *name;
        PlainPage *page;
        QRect box;
    };
    // Boxes are in page coordinates, as the shots show the whole page. toAlignedRect() rounds the
    // fractional rectangles outwards, so no edge of a letter is lost.
    for (const Case &c :
         {Case{"countdown-caption", &countdownPage, countdown.captionTextRect().toAlignedRect()},
          Case{"countdown-cancel", &countdownPage, countdown.cancelTextRect().toAlignedRect()},
          Case{"key-hint", &hintPage, QRect(hintText->mapTo(&hintPage, QPoint()), hintText->size())},
          Case{"voice-follow-tile", &startPage, QRect(tileLabel->mapTo(&startPage, QPoint()), tileLabel->size())}}) {
        SCOPED_TRACE(c.name);
        // A box reaching past the page would make the pixel loops read outside the image.
        ASSERT_TRUE(c.page->rect().contains(c.box));
        const QString name = QString::fromLatin1(c.name);
        const QImage overText = c.page->shotIn(Qt::white, QStringLiteral("prompter-%1-over-text.png").arg(name));
        const QImage overPage = c.page->shotIn(Qt::black, QStringLiteral("prompter-%1-over-page.png").arg(name));
        // 4.5 is the minimum that WCAG level AA asks for text of normal size.
        EXPECT_GE(textContrast(overText, c.box), 4.5);
        EXPECT_GE(textContrast(overPage, c.box), 4.5);
        // The script under the words shows through at most faintly.
        EXPECT_LE(contrast(backingOf(overText, c.box), backingOf(overPage, c.box)), 1.5);
    }
}

TEST(PrompterScreenPieces, StatusLabelFollowsThePreferenceAndTheEffectiveLanguage)
{
    struct Case {
        const char *preference;
        const char *effective;
        const char *expected;
    };
    // The preference decides the words before the colon, the effective language the name after it.
    // The region is dropped for the name, so en-US reads English. A language without a name is
    // shown by its tag, as in the last row, where the zh-Hant preference plays no part in the
    // name.
    for (const Case &c :
         {Case{"system", "en-US", "Auto Detection: English"}, Case{"system", "zh", "Auto Detection: Chinese"},
          Case{"ja", "ja-JP", "Manual Setting: Japanese"}, Case{"en", "en-US", "Manual Setting: English"},
          Case{"zh-Hant", "ko-KR", "Manual Setting: ko-KR"}})
        EXPECT_EQ(speechStatusLabel(QString::fromLatin1(c.preference), QString::fromLatin1(c.effective)),
                  QString::fromLatin1(c.expected))
            << c.preference << " " << c.effective;
    EXPECT_EQ(desktopEscapeActionFor(true), DesktopEscapeAction::exit);
    EXPECT_EQ(desktopEscapeActionFor(false), DesktopEscapeAction::revealControls);
}

TEST(PrompterScreenPieces, ChromeShowsTheStateItIsGiven)
{
    using R = SpeechRecognitionState;
    const SpeechSetupProblem noModel{SpeechSetupProblemKind::speechModelMissing, QStringLiteral("/models")};
    const SpeechSetupProblem noInput{SpeechSetupProblemKind::noAudioInputDevice, {}};
    struct Case {
        R recognition;
        std::optional<QString> error;
        std::optional<SpeechSetupProblem> problem;
        const char *status;
    };
    // Order of the status: listening hides an old error and its problem; a known problem gives a
    // short label in place of the engine's text; an unknown failure shows that text itself;
    // without a text the error state counts for nothing and the language label appears.
    const QList<Case> cases{
        {R::listening, QStringLiteral("old error"), noModel, "Listening"},
        {R::error, QStringLiteral("Model files not found"), noModel, "Speech model missing"},
        {R::error, QStringLiteral("No input"), noInput, "No microphone"},
        {R::error, QStringLiteral("Decoder crashed"), std::nullopt, "Decoder crashed"},
        {R::error, std::nullopt, noModel, "Auto Detection: English"}, // an error without its text
        {R::idle, std::nullopt, std::nullopt, "Auto Detection: English"},
    };
    for (const Case &c : cases) {
        PrompterScreenState state;
        state.recognition = c.recognition;
        state.speechError = c.error;
        state.setupProblem = c.problem;
        state.effectiveSpeechLanguage = QStringLiteral("en-US");
        EXPECT_EQ(prompterStatusText(state), QString::fromLatin1(c.status)) << c.status;
        const DesktopPrompterChromeInputs inputs = prompterChromeInputs(state, nullptr, {});
        // Both flags follow the recognition state alone: the first row has an error text and a
        // problem and is still listening and stoppable.
        EXPECT_EQ(inputs.isListening, c.recognition == R::listening);
        EXPECT_EQ(inputs.canStop, c.recognition == R::listening);
    }

    PrompterScreenState state;
    // Without a script title the application's name takes its place.
    EXPECT_EQ(prompterTitleText(state), QStringLiteral("Oratelle"));
    state.scriptTitle = QStringLiteral("Keynote");
    state.hasReadingProgress = true;
    state.mirrorMode = TextMirrorMode::horizontal;
    state.fontSize = 44;
    state.controlsVisible = false;
    PrompterScreenCommands commands;
    int rewinds = 0;
    commands.rewind = [&rewinds] { ++rewinds; };
    const DesktopPrompterChromeInputs inputs = prompterChromeInputs(state, nullptr, commands);
    EXPECT_EQ(inputs.title, QStringLiteral("Keynote"));
    EXPECT_TRUE(inputs.canRewind);
    // Checked with ASSERT because calling an empty std::function throws.
    ASSERT_TRUE(inputs.onRewind);
    inputs.onRewind();
    EXPECT_EQ(rewinds, 1);
    EXPECT_EQ(inputs.textMirrorMode, TextMirrorMode::horizontal);
    EXPECT_EQ(inputs.fontSize, 44);
    EXPECT_FALSE(inputs.controlsVisible);
    // The commands stay the same and still hold a rewind, so it is the missing progress that takes
    // the callback away.
    state.hasReadingProgress = false;
    EXPECT_FALSE(prompterChromeInputs(state, nullptr, commands).onRewind); // nothing to rewind
}

// The second sentence starts at index 21. Offset 30 falls within "one" and must be moved back to
// 21, so that reading resumes at a whole sentence.
TEST(PrompterScreenPieces, SyncFromTheOutputMovesToTheSentenceStartAndIgnoresAnUnpreparedScript)
{
    ScriptViewHarness h;
    const QString text = QStringLiteral("First sentence here. Second one follows now.");
    // This call has to come before open(), while there is no prepared text in which to look for a
    // sentence; the position stays 0.
    syncFromOutputCommand(*h.follow.container, 30); // nothing prepared yet: ignored
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 0);
    h.open(text);
    syncFromOutputCommand(*h.follow.container, 30);
    h.settle();
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, text.indexOf(QStringLiteral("Second")));
    // The text has 44 characters. An offset far past its end must leave the position at the start
    // of the last sentence, not beyond the text.
    syncFromOutputCommand(*h.follow.container, 10'000);
    h.settle();
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, text.indexOf(QStringLiteral("Second")));
}

} // namespace
