// The script view on the real voice-follow controller: what it draws, how the highlight
// catches up and migrates, and how wheel, tap and long press steer follow scrolling.
#include "ScriptViewTestSupport.h"
#include "support/LogCapture.h"
#include "teleprompter/follow/SentenceBoundaries.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

namespace {
// The two line breaks give three paragraphs, and tests below rely on that count and on the
// wording, for example on "season" and "Tonight".
const QString englishScriptText = QStringLiteral(
    "Good evening, and welcome to the annual meeting of our community garden. Tonight we look back on a "
    "season of hard work, generous neighbours and a record harvest of tomatoes, beans and squash.\n"
    "First, thank you to every volunteer who watered the beds during the long dry weeks of July. Your care "
    "kept the young plants alive when the rain stayed away, and the results speak for themselves.\n"
    "Finally, we will vote on the plan for a new greenhouse, so please keep your questions short and clear.");

const QString chineseScriptText =
    QStringLiteral("各位晚上好，欢迎来到我们社区花园的年度会议。今晚我们一起回顾这个辛勤劳作的季节，感谢热心的邻居，"
                   "也庆祝番茄、豆角和南瓜的丰收。\n"
                   "首先，感谢每一位在七月干旱时节浇水的志愿者。你们的细心照料让幼苗熬过了没有雨水的日子。\n"
                   "最后，我们将对新温室的计划进行投票，请大家提问时简明扼要。");

// The image checks need the blended colour that ends up on screen: 187 * 0.78 is about 146, and
// 255 * 0.82 about 209. A change of opacity or background has to be carried over here.
const QColor spokenBlue(146, 173, 196); // (187, 222, 251) at 78 % over black
const QColor predictedYellow(255, 245, 157);
const QColor unreadWhite(209, 209, 209); // white at 82 % over black
const QColor accentRed(255, 82, 82);

// Builds a focus whose predicted end runs lead characters past the partial end but stops at the
// script's end: focusAt(10, 20, 60) ends at 60, not at 76.
VisualFocusState focusAt(qint64 locked, qint64 partial, qint64 total, qint64 lead = 56)
{
    return VisualFocusState{locked, partial, std::min(total, partial + lead), total};
}

// Delivers the event synchronously, so its effects can be checked on the next line. A negative
// delta scrolls forward in the script, and the default point is the middle of a 1000 x 800 view.
void sendWheel(QWidget *widget, Qt::ScrollPhase phase, int pixelDeltaY, QPoint at = QPoint(500, 400))
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(0, pixelDeltaY), QPoint(0, pixelDeltaY * 4), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class ScriptViewTest : public ::testing::Test
{
protected:
    // Has to run before total is used: until then it is 0, and focusAt would clip the predicted
    // end to 0.
    void openFollowing(ScriptViewInputs inputs = {})
    {
        h.open(englishScriptText, QSize(1000, 800), inputs);
        h.listen(true);
        h.settle();
        total = englishScriptText.size();
    }
    ScriptViewHarness h;
    qint64 total = 0;
};

// Checks the finished picture by colour rather than against a stored image, then checks that the
// mirrored view is the same picture turned round.
TEST_F(ScriptViewTest, FollowScreenshotShowsSpokenPredictedAndUnreadText)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    // Time for the highlight sweep and the follow scroll to finish, so that the screenshot shows a
    // state at rest. The two checks after it confirm that for the sweep.
    h.elapse(1200);
    h.settle();
    EXPECT_EQ(h.model().renderedFocus(), focusAt(10, 20, total));
    EXPECT_FALSE(h.model().isCatchUpActive());
    const QImage image = h.screenshot(QStringLiteral("script-view-follow.png"));
    ASSERT_EQ(image.size(), QSize(1000, 800));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
    const ColourHits blue = findColour(image, spokenBlue, 18);
    const ColourHits yellow = findColour(image, predictedYellow, 14);
    const ColourHits white = findColour(image, unreadWhite, 10);
    // These are lower bounds, not exact counts, because the number of matching pixels varies with
    // the font and how it is rasterised.
    EXPECT_GT(blue.count, 40);
    EXPECT_GT(yellow.count, 200);
    EXPECT_GT(white.count, 1000);
    // The predicted words sit near the anchor line, and the spoken ones just before them.
    EXPECT_LT(std::abs(yellow.bounds.center().y() - 400), 70) << yellow.bounds.top() << ".." << yellow.bounds.bottom();
    EXPECT_LT(std::abs(blue.bounds.center().y() - yellow.bounds.center().y()), 60);
    // The black outline: dark pixels inside the highlight's bounds.
    EXPECT_GT(findColour(image, QColor(0, 0, 0), 30, yellow.bounds).count, 20);
    // The current progress segment: accent red, in the column 6 px from the left.
    const ColourHits red = findColour(image, accentRed, 30);
    ASSERT_GT(red.count, 8);
    EXPECT_GE(red.bounds.left(), 6);
    EXPECT_LE(red.bounds.right(), 18);
    EXPECT_EQ(h.view->progressGutter()->objectName(), QStringLiteral("prompter-progress-gutter"));
    // The focus at character 20 is still in the first paragraph, and the label counts from 1,
    // unlike the keys below.
    EXPECT_EQ(h.view->progressGutter()->accessibleName(), QStringLiteral("Document progress: paragraph 1 of 3"));
    EXPECT_TRUE(h.view->progressGutter()->geometry().contains(h.view->progressSegmentRect(0).center().toPoint()));
    EXPECT_EQ(h.model().boxForKey(QStringLiteral("dtv_content")), QRectF(0, 0, 1000, 800));
    EXPECT_EQ(h.model().boxForKey(QStringLiteral("dtv_paragraph_1")), h.model().paragraphRect(1));
    // Paragraph keys count from 0, so the three paragraphs end at dtv_paragraph_2 and this key has
    // no box.
    EXPECT_FALSE(h.model().boxForKey(QStringLiteral("dtv_paragraph_3")));

    // The same state mirrored horizontally: the marker moves to the right edge.
    ScriptViewInputs mirrored;
    mirrored.mirrorMode = TextMirrorMode::horizontal;
    h.view->setInputs(mirrored);
    h.settle();
    const QImage flipped = h.screenshot(QStringLiteral("script-view-mirror-horizontal.png"));
    const ColourHits redRight = findColour(flipped, accentRed, 30);
    ASSERT_GT(redRight.count, 8);
    // The column from 6 to 18 px turns into 982 to 994 px in a view 1000 px wide.
    EXPECT_GE(redRight.bounds.left(), 1000 - 18);
    EXPECT_LE(redRight.bounds.right(), 1000 - 6);
    // Turning the mirrored image back must give the first image's colour at the same point, which
    // shows that the text was mirrored along with the marker.
    EXPECT_EQ(flipped.mirrored(true, false).pixelColor(yellow.bounds.center()),
              image.pixelColor(yellow.bounds.center()));
}

TEST(ScriptViewScreens, ChineseFollowAndEmptyScript)
{
    FollowHarnessOptions options;
    // The language goes into the options before the harness is built from them.
    options.speechLanguage = QStringLiteral("zh-CN");
    ScriptViewHarness h(options);
    h.open(chineseScriptText);
    h.listen(true);
    const qint64 total = chineseScriptText.size();
    h.speak(focusAt(6, 12, total, 36));
    h.elapse(600);
    h.settle();
    const QImage image = h.screenshot(QStringLiteral("script-view-follow-zh.png"));
    EXPECT_GT(findColour(image, predictedYellow, 14).count, 200);
    EXPECT_GT(findColour(image, spokenBlue, 18).count, 40);
    EXPECT_GT(findColour(image, unreadWhite, 10).count, 1000);

    // Without text there is no follow controller, so code that asks the model for one must be
    // ready for null. The view shows a grey message in its middle instead.
    ScriptViewHarness empty;
    empty.open(QString());
    EXPECT_FALSE(empty.model().hasText());
    EXPECT_EQ(empty.model().followController(), nullptr);
    const QImage blank = empty.screenshot(QStringLiteral("script-view-empty.png"));
    const ColourHits message = findColour(blank, QColor(179, 179, 179), 40);
    ASSERT_GT(message.count, 30);
    EXPECT_LT(std::abs(message.bounds.center().x() - 500), 20);
    EXPECT_LT(std::abs(message.bounds.center().y() - 400), 20);
    EXPECT_EQ(findColour(blank, QColor(0, 0, 0), 0).count + message.count > 0, true);
}

// Follows one sweep to its midpoint and then interrupts it with a manual sync, which must take
// effect without waiting for a frame.
TEST_F(ScriptViewTest, CatchUpSweepsAndManualSyncStopsIt)
{
    openFollowing();
    h.speak(focusAt(90, 100, total)); // more than 80 ahead: shown at once
    h.settle();
    EXPECT_EQ(h.model().renderedFocus().partialEndIndex, 100);
    h.speak(focusAt(110, 130, total)); // 30 ahead: a sweep
    EXPECT_TRUE(h.model().isCatchUpActive());
    EXPECT_EQ(h.model().catchUpDurationMs(), 450);
    // The first tick only sets the start of the sweep and leaves its value at 0. Without it the
    // next 225 ms would not land on exactly half of the 450 ms.
    h.frame(16); // first tick: 0
    h.frame(225);
    EXPECT_DOUBLE_EQ(h.model().catchUpValue(), 0.5);
    // Both ends of the focus move at the same rate. At 0.5 the partial end is 100 + 30 / 2 = 115,
    // and the locked end is 90 + 20 / 2 = 100.
    EXPECT_EQ(h.model().renderedFocus().partialEndIndex, 115);
    EXPECT_EQ(h.model().renderedFocus().lockedCharIndex, 100);
    EXPECT_EQ(h.read(renderedFocusNotifier)->value().partialEndIndex, 115);

    // Capturing starts after the sweep has begun, so the logged reason belongs to the sync below.
    LogCapture log;
    h.controller()->syncToCharIndex(40);
    EXPECT_FALSE(h.model().isCatchUpActive());
    EXPECT_TRUE(log.contains(QStringLiteral("reason=manual_navigation")));
    // No frame runs between the sync and these checks: the rendered focus must already equal the
    // published one and carry its revision.
    EXPECT_EQ(h.model().renderedFocus(), h.read(visualFocusProvider));
    EXPECT_EQ(h.model().focusEpoch(), h.read(visualFocusRevisionProvider));
}

// The pacing differs from the English script. The first 5 characters are shown at once, and the
// next step of 7 is swept in 127 ms.
TEST(ScriptViewCatchUp, ChinesePacing)
{
    FollowHarnessOptions options;
    options.speechLanguage = QStringLiteral("zh-CN");
    ScriptViewHarness h(options);
    h.open(chineseScriptText);
    h.listen(true);
    h.settle();
    const qint64 total = chineseScriptText.size();
    h.speak(focusAt(0, 5, total, 36));
    EXPECT_FALSE(h.model().isCatchUpActive());
    EXPECT_EQ(h.model().renderedFocus().partialEndIndex, 5);
    h.speak(focusAt(5, 12, total, 36));
    EXPECT_TRUE(h.model().isCatchUpActive());
    EXPECT_EQ(h.model().catchUpDurationMs(), 127);
}

// Feeds hand-made geometries to the model, so that each kind of highlight move is tested without
// depending on where the font breaks the lines.
TEST_F(ScriptViewTest, HighlightMigrationMorphsHoldsAndJumps)
{
    openFollowing();
    ScriptViewModel &m = h.model();
    const double pitch = m.paragraphs().linePitch();
    // All geometries share the real line pitch, so that moving a rectangle by one pitch counts as
    // a change of line.
    auto geo = [&](QList<QRectF> rects, qint64 start) { return HighlightGeometry{rects, pitch, start, start + 30}; };
    // The highlight near the anchor line.
    const double y = m.geometry().anchorY - m.geometry().paddingTop + m.scrollOffset() - 19;
    m.migrateHighlight(geo({QRectF(100, y, 200, 38)}, 500));
    h.settle();
    // A shift of 100 px within the same line morphs in 150 ms and sets no hold, since the text
    // does not need to scroll.
    m.migrateHighlight(geo({QRectF(200, y, 200, 38)}, 510));
    EXPECT_EQ(m.lastMigrationEvent(), QStringLiteral("animate_morph"));
    EXPECT_EQ(m.morphDurationMs(), 150);
    EXPECT_FALSE(m.lineChangeHoldMicros());
    h.settle();
    m.migrateHighlight(geo({QRectF(180, y + pitch, 200, 38)}, 520));
    EXPECT_EQ(m.morphDurationMs(), 220);
    ASSERT_TRUE(m.lineChangeHoldMicros());
    // The hold is a point in time in microseconds and lasts as long as the morph: 220 ms is
    // 220'000.
    EXPECT_EQ(*m.lineChangeHoldMicros() - m.nowMicros(), 220'000);
    h.settle();
    // Three lines around the anchor grow to six, from two above to three below. With that change
    // in line count the model skips the morph and its value is 1.0 at once.
    QList<QRectF> three, six;
    for (int i = 0; i < 6; ++i) {
        if (i < 3)
            three.append(QRectF(0, y + (i - 1) * pitch, 700, 38));
        six.append(QRectF(0, y + (i - 2) * pitch, 700, 38));
    }
    m.migrateHighlight(geo(three, 530));
    h.settle();
    m.migrateHighlight(geo(six, 540));
    EXPECT_EQ(m.lastMigrationEvent(), QStringLiteral("topology_changed_no_morph"));
    EXPECT_DOUBLE_EQ(m.morphValue(), 1.0);

    // A force-centre for the same index within 300 ms does nothing the second time.
    const int counter = h.read(styleChangeCounterProvider);
    m.forceCenterOnViewportLoss(600, QStringLiteral("test"));
    h.frame(100);
    m.forceCenterOnViewportLoss(600, QStringLiteral("test"));
    EXPECT_EQ(h.read(styleChangeCounterProvider), counter + 1);
    // Index 601 comes equally soon after the first call but still counts, since the 300 ms limit
    // holds for a repeated index.
    m.forceCenterOnViewportLoss(601, QStringLiteral("test"));
    EXPECT_EQ(h.read(styleChangeCounterProvider), counter + 2);
}

TEST_F(ScriptViewTest, LineChangeHoldDelaysTheFollowScroll)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    h.elapse(1000);
    h.settle();
    // Taken once the first scroll has come to rest, so that later dispatches belong to the next
    // words.
    const int dispatches = h.model().diagnostics().followDispatches;
    // The next words one line further: a line-change morph, and the follow scroll waits for it.
    h.speak(focusAt(60, 100, total));
    h.settle();
    // Whether the new words land on another line depends on the font's metrics, so the delay is
    // checked just when a hold was set.
    if (h.model().lineChangeHoldMicros()) {
        EXPECT_EQ(h.model().diagnostics().followDispatches, dispatches);
    }
    // 400 ms outlast the 220 ms hold that a one-line move gets in the migration test, so by now
    // the delayed scroll must have gone out.
    h.elapse(400);
    h.settle();
    EXPECT_GT(h.model().diagnostics().followDispatches, dispatches);
}

// Follows a touchpad gesture from begin through momentum to the report of the manual viewport,
// with a focus update arriving in the middle of it.
TEST_F(ScriptViewTest, WheelScrollingStagesFocusAndReportsTheManualViewportOnce)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    h.elapse(1000);
    h.settle();
    const double start = h.model().scrollOffset();
    sendWheel(h.view.get(), Qt::ScrollBegin, 0);
    // Ten updates of 40 px ask for 400 px. The check below needs just over 300, so it does not
    // depend on the exact starting offset.
    for (int i = 0; i < 10; ++i) {
        sendWheel(h.view.get(), Qt::ScrollUpdate, -40);
        h.frame(16);
    }
    EXPECT_TRUE(h.model().isDragging());
    EXPECT_TRUE(h.read(userDraggingProvider));
    const double moved = h.model().scrollOffset();
    EXPECT_GT(moved, start + 300);
    h.speak(focusAt(20, 30, total));
    // During the drag a new focus is staged and not drawn: the rendered partial end stays at 20
    // although 30 has been spoken.
    EXPECT_TRUE(h.model().stagedFocus().has_value());
    EXPECT_EQ(h.model().renderedFocus().partialEndIndex, 20);
    // The end of the touch phase does not end the drag by itself, as momentum may follow. What
    // ends it is a quiet period without wheel events.
    sendWheel(h.view.get(), Qt::ScrollEnd, 0);
    // Momentum pushes the report back.
    for (int i = 0; i < 5; ++i) {
        sendWheel(h.view.get(), Qt::ScrollMomentum, -10);
        h.frame(100);
        EXPECT_TRUE(h.model().isDragging());
    }
    const double afterFling = h.model().scrollOffset();
    EXPECT_EQ(h.model().scrollOffset(), afterFling);
    // The last loop pass already waited 100 ms after its event, so this makes 170 ms and the next
    // step 190 ms. The quiet period ends between the two.
    h.elapse(70); // 170 ms after the last momentum event
    EXPECT_TRUE(h.model().isDragging());
    h.elapse(20);
    EXPECT_FALSE(h.model().isDragging());
    // The reading point is out of view: manual viewport, follow stays suspended, nothing scrolls back.
    EXPECT_TRUE(h.read(manualViewportPendingProvider));
    EXPECT_TRUE(h.read(autoFollowSuspendedProvider));
    // A full second in which a follow scroll could start. The unchanged offset shows that the view
    // leaves the reader where they scrolled to.
    h.elapse(1000);
    EXPECT_DOUBLE_EQ(h.model().scrollOffset(), afterFling);
}

// The counterpart of the test above: after a small scroll the reading point is still in view, so
// following goes on with no manual viewport pending.
TEST_F(ScriptViewTest, WheelNotchInsideTheReadingAreaResumesFollowAtOnce)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    h.elapse(1000);
    h.settle();
    sendWheel(h.view.get(), Qt::NoScrollPhase, 0); // angle only
    // Built by hand because sendWheel fills in a pixel delta, which a plain mouse wheel leaves
    // empty. In Qt's units a usual notch is 120, so -30 is a quarter of one.
    QWheelEvent notch(QPointF(500, 400), h.view->mapToGlobal(QPointF(500, 400)), QPoint(), QPoint(0, -30), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.view.get(), &notch);
    EXPECT_TRUE(h.model().isDragging());
    EXPECT_TRUE(h.model().followController()->isUserScrolling());
    // Longer than the quiet period after the last wheel event, so the drag has ended.
    h.elapse(200);
    EXPECT_FALSE(h.model().isDragging());
    EXPECT_FALSE(h.model().followController()->isUserScrolling());
    EXPECT_FALSE(h.model().followController()->isDragPaused());
    EXPECT_FALSE(h.read(manualViewportPendingProvider));
}

// A tap must not count as a drag, yet it holds back follow scrolling for a short while, which the
// test reads from the log.
TEST_F(ScriptViewTest, TapStartsOnlyTheCooldown)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    h.elapse(1000);
    h.settle();
    int taps = 0;
    QObject::connect(h.view.get(), &DynamicTextView::tapped, [&] { ++taps; });
    QTest::mousePress(h.view.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(h.view.get(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(h.model().isDragging());
    LogCapture log;
    // Together with the 16 ms frame below, 300 ms have passed since the tap. The log then reports
    // 150 ms left, which makes a cooldown of 450 ms.
    h.follow.timers->advanceMs(284);
    h.speak(focusAt(190, 200, total)); // shown at once; its follow request goes out after the frame
    h.frame(16);
    EXPECT_TRUE(log.contains(QStringLiteral("remain=150ms")));
}

TEST_F(ScriptViewTest, LongPressSyncsToTheSentenceStartAlsoMirrored)
{
    // In vertical mirroring the point on the widget differs from the point in the view, so the
    // second pass also tests the conversion between them.
    for (TextMirrorMode mode : {TextMirrorMode::off, TextMirrorMode::vertical}) {
        ScriptViewHarness local;
        ScriptViewInputs inputs;
        inputs.mirrorMode = mode;
        local.open(englishScriptText, QSize(1000, 800), inputs);
        local.listen(true);
        local.settle();
        ScriptViewModel &m = local.model();
        // A word in the middle of the second sentence ("Tonight we look back...").
        const qint64 word = englishScriptText.indexOf(QStringLiteral("season"));
        // "season" starts at character 99 and its sentence at 73. The two differ, so a sync to the
        // pressed word itself would be noticed.
        const qint64 sentence = sentenceStartBefore(englishScriptText, word);
        ASSERT_EQ(englishScriptText.mid(sentence, 7), QStringLiteral("Tonight"));
        // Scroll the word into view and find it on screen.
        const std::optional<double> y = m.charScrollOffset(word);
        // The offset serves just as proof that the word has a place in the layout. The point to
        // press comes from the glyph boxes below.
        ASSERT_TRUE(y);
        QPointF at;
        for (int i = 0; i < m.paragraphs().count(); ++i) {
            // Glyph boxes use positions within a paragraph, so the paragraph's start is taken off
            // the script index. A negative result or one past the text means that the word is in
            // another paragraph.
            const qint64 local_ = word - m.paragraphRecords()[i].start;
            if (local_ >= 0 && local_ < m.paragraphRecords()[i].text.size()) {
                // The box is relative to the paragraph, whose top left corner is added to get a
                // point in the view.
                const QRectF box = m.paragraphs().glyphBoxes(i, local_, local_ + 3).first();
                at = m.paragraphRect(i).topLeft() + box.center();
            }
        }
        ASSERT_TRUE(QRectF(0, 0, 1000, 800).contains(at)) << at.x() << "," << at.y();
        // The box spans three characters, so a hit on 99, 100 or 101 is fine: each gives 33 when
        // divided by 3. A miss gives -1 / 3, which is 0, and fails.
        ASSERT_EQ(m.hitTestRenderedChar(at).value_or(-1) / 3, word / 3);
        const QPoint onScreen = local.view->toWidget(at).toPoint();
        QTest::mousePress(local.view.get(), Qt::LeftButton, {}, onScreen);
        // The timer has to run out between press and release, since the sync happens while the
        // button is still down.
        local.follow.timers->advanceMs(ScriptViewModel::longPressMs);
        QTest::mouseRelease(local.view.get(), Qt::LeftButton, {}, onScreen);
        EXPECT_EQ(local.read(visualFocusSourceProvider), VisualFocusUpdateSource::manualSync);
        EXPECT_EQ(local.read(visualFocusProvider).lockedCharIndex, sentence) << int(mode);
        EXPECT_EQ(m.renderedFocus(), local.read(visualFocusProvider));

        // A press that moves 20 px syncs nothing.
        const int revision = local.read(visualFocusRevisionProvider);
        QTest::mousePress(local.view.get(), Qt::LeftButton, {}, onScreen);
        QTest::mouseMove(local.view.get(), onScreen + QPoint(20, 0));
        // The model is also given the move directly, so this check does not depend on what the
        // simulated mouse move delivers to the widget.
        local.view->model().onPointerMove(local.view->toView(onScreen + QPoint(20, 0)));
        // Long enough for a long press, so an unchanged revision shows that the movement cancelled
        // it.
        local.follow.timers->advanceMs(600);
        QTest::mouseRelease(local.view.get(), Qt::LeftButton, {}, onScreen + QPoint(20, 0));
        EXPECT_EQ(local.read(visualFocusRevisionProvider), revision);
        // Within the post-drag deferral: refused.
        m.onWheel(Qt::NoScrollPhase, 10, at);
        local.follow.timers->advanceMs(180);
        EXPECT_TRUE(m.isDeferring());
        m.onScriptLongPress(at);
        EXPECT_EQ(local.read(visualFocusRevisionProvider), revision);
    }
}

TEST_F(ScriptViewTest, ResizeAndFocusUpdatesWithinOneFrame)
{
    openFollowing();
    h.speak(focusAt(10, 20, total));
    h.elapse(1000);
    h.settle();
    const QString key = h.model().layoutKey();
    // Kept as a copy of the optional, so that the new viewport can be compared after the resize.
    const auto viewportBefore = h.controller()->currentViewport();
    h.view->resize(900, 700);
    h.frame();
    EXPECT_NE(h.model().layoutKey(), key);
    ASSERT_TRUE(h.controller()->currentViewport());
    EXPECT_NE(h.controller()->currentViewport(), viewportBefore);

    // Two focus updates before the next frame: one measurement, at most one dispatch.
    h.settle();
    // The diagnostics are running totals, so they are copied here and the checks look at the
    // difference.
    const ScriptViewDiagnostics before = h.model().diagnostics();
    h.speak(focusAt(200, 300, total));
    // Replaces the focus from the line above before a frame could draw it. Measuring for each
    // update would give 2 instead of 1.
    h.speak(focusAt(200, 400, total));
    h.settle();
    EXPECT_EQ(h.model().diagnostics().highlightMeasurements - before.highlightMeasurements, 1);
    EXPECT_LE(h.model().diagnostics().followDispatches - before.followDispatches, 1);
}

// A new layout makes the sweep's measured positions outdated, so the sweep must end at its target
// and not at the focus it had reached.
TEST_F(ScriptViewTest, ResizeDuringASweepEndsItAtItsTarget)
{
    openFollowing();
    h.speak(focusAt(90, 100, total));
    h.settle();
    h.speak(focusAt(110, 130, total));
    h.frame(16);
    h.frame(100);
    // Guards the test: 100 ms into a sweep it must still be running, or the resize would have
    // nothing to end.
    ASSERT_TRUE(h.model().isCatchUpActive());
    h.view->resize(1000, 700);
    h.frame();
    EXPECT_FALSE(h.model().isCatchUpActive());
    EXPECT_EQ(h.model().renderedFocus(), focusAt(110, 130, total));
}

TEST_F(ScriptViewTest, FontSizeChangeForceCentresAndIdleResetKeepsThePlace)
{
    openFollowing();
    h.speak(focusAt(400, 420, total));
    h.elapse(1200);
    h.settle();
    h.speak(focusAt(420, 440, total)); // a sweep: the rendered focus lags
    ASSERT_TRUE(h.model().isCatchUpActive());
    ScriptViewInputs bigger;
    bigger.textStyle.fontSize = 40;
    h.view->setInputs(bigger);
    // The style change counter is raised by the test itself, alongside the new inputs, before the
    // frame that has to react to both.
    h.set(styleChangeCounterProvider, h.read(styleChangeCounterProvider) + 1);
    const double before = h.model().scrollOffset();
    // Two frames with no extra time between them are enough for a snap, but would leave a glide on
    // its way.
    h.frame();
    h.frame();
    EXPECT_EQ(h.model().renderedFocus(), h.read(visualFocusProvider));
    EXPECT_NE(h.model().scrollOffset(), before); // snapped in the frame, no glide

    // Idle: a reset to the start does not scroll back to the top.
    h.listen(false);
    h.settle();
    h.controller()->focus().setHighlightsActivated(false);
    h.settle();
    const double place = h.model().scrollOffset();
    // At offset 0 the last check would pass even if the reset did scroll to the top.
    ASSERT_GT(place, 0);
    h.controller()->resetFollowPosition();
    h.settle();
    // Gives a delayed or gliding scroll time to show itself before the offset is compared.
    h.elapse(600);
    EXPECT_EQ(h.model().renderedFocus().partialEndIndex, 0);
    EXPECT_DOUBLE_EQ(h.model().scrollOffset(), place);
}

// With a size of 0 x 0 a report is scheduled but skipped, and the controller keeps having no
// viewport rather than getting an empty one.
TEST(ScriptViewViewport, ReportsSkipWithoutASizeOrPosition)
{
    ScriptViewHarness h;
    h.open(englishScriptText, QSize(0, 0));
    h.model().scheduleViewportReport();
    h.frame();
    EXPECT_EQ(h.model().lastViewportSkip(), QStringLiteral("not-ready"));
    EXPECT_FALSE(h.controller()->currentViewport());
}

TEST(ScriptViewGestures, ScrollbarThumbDragsTheTextAndCountsAsTheReadersScroll)
{
    ScriptViewHarness local;
    QString longScript;
    // Twelve copies make the text taller than the view, without which there would be no thumb to
    // grab.
    for (int i = 0; i < 12; ++i)
        longScript += englishScriptText + QLatin1Char('\n');
    local.open(longScript.trimmed());
    ScriptViewModel &m = local.model();
    const QRectF thumb = ScriptViewPainter::scrollbarThumbRect(m);
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_TRUE(m.isScrollbarVisible()); // the controls are shown
    const QPoint grab = thumb.center().toPoint();
    QTest::mousePress(local.view.get(), Qt::LeftButton, {}, grab);
    // Built by hand to state that the left button is held during the move: it belongs in the set
    // of held buttons, while the changed button of a move is none.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, 200)),
                     local.view->mapToGlobal(QPointF(grab + QPoint(0, 200))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(local.view.get(), &move);
    EXPECT_GT(m.scrollOffset(), 0);
    EXPECT_TRUE(m.isDragging());
    QTest::mouseRelease(local.view.get(), Qt::LeftButton, {}, grab + QPoint(0, 200));
    // Releasing the thumb ends the drag after the same kind of delay as the wheel, and the
    // viewport is reported by then.
    local.elapse(200);
    EXPECT_FALSE(m.isDragging());
    EXPECT_TRUE(local.controller()->currentViewport().has_value());
}

// Compares two ways to the same place: one view opens there with its layout unfinished, the other
// is laid out whole and then moved. Offsets, highlight and pixels must match exactly.
TEST(ScriptViewLongScript, OpensDeepInsideAtTheSamePlaceAsAFullLayoutWouldShow)
{
    // Long enough that most paragraphs are laid out after the first frame.
    QString longScript;
    for (int i = 0; i < 120; ++i)
        longScript += englishScriptText + QLatin1Char('\n');
    longScript = longScript.trimmed();
    const qint64 total = longScript.size();
    const VisualFocusState deep = focusAt(total / 2 - 20, total / 2, total);
    // Publishes the place before listening starts. Both harnesses go through the same two steps,
    // so just the state of the layout differs.
    auto resumeAt = [&](ScriptViewHarness &h) {
        h.controller()->focus().publishVisualFocus(deep, VisualFocusUpdateSource::manualSync);
        h.listen(true);
    };

    // Opened at the place: the first frame lays out what shows and the anchor's surroundings.
    ScriptViewHarness lazy;
    // Set up step by step instead of through open(), because the focus has to be in place before
    // the view is created and lays out its first frame.
    lazy.follow.start(longScript);
    resumeAt(lazy);
    lazy.view = std::make_unique<DynamicTextView>(*lazy.follow.container);
    lazy.view->resize(1000, 800);
    lazy.view->show();
    // The frames of the jump to the place, before the rest of the layout has had its turn.
    for (int i = 0; i < 10; ++i)
        lazy.driver->pump(16'000);
    // If the layout were already complete, the offset read next would prove nothing about opening
    // a long script. A faster layout may call for a longer script here.
    EXPECT_FALSE(lazy.model().paragraphs().isComplete());
    const double offsetBeforeTheRest = lazy.model().scrollOffset();
    lazy.settle();
    lazy.elapse(1500);
    ASSERT_TRUE(lazy.model().paragraphs().isComplete());

    // Opened at the top, laid out whole, then moved to the place.
    ScriptViewHarness full;
    full.open(longScript);
    full.settle();
    ASSERT_TRUE(full.model().paragraphs().isComplete());
    resumeAt(full);
    full.settle();
    full.elapse(1500);

    ScriptViewModel &a = lazy.model(), &b = full.model();
    ASSERT_GT(b.scrollOffset(), 0);
    // The offset read early must already be the final one, so the text does not jump under the
    // reader when the remaining paragraphs get their real heights.
    EXPECT_DOUBLE_EQ(offsetBeforeTheRest, b.scrollOffset());
    EXPECT_DOUBLE_EQ(a.scrollOffset(), b.scrollOffset());
    EXPECT_DOUBLE_EQ(a.maxScrollExtent(), b.maxScrollExtent());
    EXPECT_EQ(a.measureViewportRange(), b.measureViewportRange());
    EXPECT_EQ(a.displayedGeometry().rects, b.displayedGeometry().rects);
    EXPECT_EQ(lazy.screenshot(QStringLiteral("script-view-long-opened-deep.png")),
              full.screenshot(QStringLiteral("script-view-long-moved-deep.png")));
}
