// The output window's reading view: blank lines at the breaks and the index mapping, the
// surface and the mirror, the follow scroll with its hold, the long press and the lost release.
#include "output/OutputParagraphLayout.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputViewChannel.h"
#include "output/ui/PrompterOutputView.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include "OutputViewTestHost.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Breaks come out sorted, without the zero and the duplicate 5, and end at the text length 30
// although 40 was given. Spacing entry i + 1 belongs to break i, so the leading 0 applies to no
// break here: 5 takes the 2 and 12 takes the 40, which is capped at 32. Loose adds one line after
// the cap (3 and 33), and compact drops the blank lines altogether. No blank lines follow the
// final break.
TEST(OutputViewTest, BreaksAreCleanedAndGetTheirBlankLines)
{
    struct Case {
        ScriptParagraphSpacing policy;
        QList<qint64> extra;
    };
    for (const Case &c :
         {Case{ScriptParagraphSpacing::standard, {2, 32, 0}}, Case{ScriptParagraphSpacing::loose, {3, 33, 0}},
          Case{ScriptParagraphSpacing::compact, {0, 0, 0}}}) {
        const OutputParagraphLayout layout = computeOutputParagraphLayout({5, 0, 5, 12, 40}, {0, 2, 40}, c.policy, 30);
        EXPECT_EQ(layout.breaks, (QList<qint64>{5, 12, 30}));
        EXPECT_EQ(layout.extraNewlines, c.extra) << int(c.policy);
    }
    // Empty text still yields one break at 0, so the list of breaks is not empty even without a
    // paragraph.
    EXPECT_EQ(computeOutputParagraphLayout({}, {}, ScriptParagraphSpacing::standard, 0).breaks, QList<qint64>{0});
}

// The two directions are not exact inverses: several rendered positions inside a run of inserted
// line feeds share one logical position, while a logical position has a single rendered one.
TEST(OutputViewTest, LogicalAndRenderedPositionsMapBothWays)
{
    // "abcde" + 2 blank lines + "fghijkl" + 3 blank lines + "mn"
    const OutputParagraphLayout layout =
        computeOutputParagraphLayout({5, 12}, {0, 2, 3}, ScriptParagraphSpacing::standard, 14);
    const QString text = QStringLiteral("abcdefghijklmn");
    EXPECT_EQ(layout.renderedText(text), QStringLiteral("abcde\n\nfghijkl\n\n\nmn"));
    struct Case {
        qint64 logical, rendered;
    };
    // A break itself maps to the place before its blank lines, so 5 stays 5, and the character
    // after it moves by the two inserted line feeds, 6 to 8. After the second break all five
    // count, 13 to 18. Input outside the text is clamped to 0 and to 19, the rendered length of 14
    // + 5.
    for (const Case &c :
         {Case{0, 0}, Case{5, 5}, Case{6, 8}, Case{12, 14}, Case{13, 18}, Case{14, 19}, Case{99, 19}, Case{-4, 0}})
        EXPECT_EQ(layout.logicalToRendered(c.logical), c.rendered) << c.logical;
    // Rendered 5, 6 and 7 all lie at or within the first run of blank lines and fall back to its
    // break, 5. This is what lets a press on a blank line name a real text index.
    for (const Case &c :
         {Case{5, 5}, Case{5, 6}, Case{5, 7}, Case{6, 8}, Case{12, 14}, Case{12, 16}, Case{13, 18}, Case{14, 99}})
        EXPECT_EQ(layout.renderedToLogical(c.rendered), c.logical) << c.rendered;
}

// Runs the real view against a test engine. Frames enter through the host's channel calls, the
// binding puts them in the store, and the view reads that store, so a test covers the map encoding
// and decoding as well as the drawing.
class OutputViewFixture : public ::testing::Test
{
protected:
    OutputViewFixture()
    {
        // The binding has to exist before the view, because it supplies the store that both of
        // them share.
        binding = std::make_unique<PrompterOutputViewChannel>(&output.engine.messenger(), &output.engine);
        store = binding->store();
        view = std::make_unique<PrompterOutputView>(output.engine, store);
        view->resize(1200, 700);
        view->show();
    }
    void setMode(PrompterOutputMode mode)
    {
        host.call(QStringLiteral("mode"), PrompterOutputModeArgument{mode}.toMap());
    }
    void send(const PrompterOutputSnapshot &snapshot)
    {
        // The snapshot travels as a map, as a real host's would, so a field lost in the encoding
        // shows up as a failing view test.
        host.call(QStringLiteral("snapshot"), outputSnapshotToMap(snapshot));
    }
    void settleFrames()
    {
        // Frames are pumped first, since a follow scroll needs them to reach its target. Checking
        // the offset before this could catch it on the way.
        output.frames.pumpUntilSettled();
        output.settle();
    }
    QImage render()
    {
        // The image needs an alpha channel and a transparent start, and DrawChildren without
        // DrawWindowBackground keeps Qt from filling in the window background. The alpha read from
        // a pixel is then what the view painted itself.
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // Paragraphs of eight sentences, each ending in a line feed.
    static QString longText()
    {
        // Forty sentences give five paragraphs and 2150 characters. The last sentence also ends in
        // a line feed, so the final break equals the text length.
        QString text;
        for (int i = 0; i < 40; ++i) {
            text += QStringLiteral("Sentence %1 of the keynote, read aloud to the camera.").arg(i);
            text += i % 8 == 7 ? QStringLiteral("\n") : QStringLiteral(" ");
        }
        return text;
    }
    static QList<qint64> breaksOf(const QString &text)
    {
        QList<qint64> breaks;
        // A break is the index just after its line feed, where the next paragraph starts. For
        // longText() this gives 424, 854, 1286, 1718 and 2150.
        for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
            breaks.append(i + 1);
        return breaks;
    }
    // The indices rise from locked 600 over partial 640 to predicted 700, which leaves four
    // differently styled stretches of text. All of them lie in the second paragraph, and the
    // scroll anchor equals the partial end.
    PrompterOutputSnapshot listeningFrame(qint64 sequence)
    {
        PrompterOutputSnapshot s = outputTestSnapshot(sequence, longText());
        s.isListening = true;
        s.lockedCharIndex = 600;
        s.partialEndIndex = 640;
        s.predictedCharIndex = 700;
        s.scrollAnchorIndex = 640;
        s.paragraphBreaks = breaksOf(s.text);
        // One entry more than there are breaks, because the first entry stands before the first
        // paragraph and entry i + 1 goes with break i.
        s.paragraphSpacing = QList<qint64>(s.paragraphBreaks.size() + 1, 1);
        // The top byte is the alpha: 0x80 is 128, the value the floating surface is checked for.
        s.backgroundColorArgb = 0x80000000;
        return s;
    }

    // The order matters. The host needs the engine's endpoint name, so the engine comes first, and
    // members are destroyed in reverse, so the view goes before the store and the binding, and the
    // engine goes last.
    TestOutputEngine output;
    OutputViewTestHost host{output.engine.endpointName()};
    std::unique_ptr<PrompterOutputViewChannel> binding;
    std::shared_ptr<PrompterOutputStore> store;
    std::unique_ptr<PrompterOutputView> view;
};

TEST_F(OutputViewFixture, ALoadingPlaceholderOnBlackUntilTheFirstFrame)
{
    EXPECT_TRUE(view->loadingPlaceholder()->isVisible());
    // The image started out transparent, so black here was painted by the view and is not just an
    // empty picture.
    EXPECT_EQ(render().pixelColor(5, 5), QColor(Qt::black));
    send(outputTestSnapshot(1, QStringLiteral("Hello")));
    EXPECT_FALSE(view->loadingPlaceholder()->isVisible());
    EXPECT_TRUE(view->controlsShown()) << "the first frame shows the controls";
}

TEST_F(OutputViewFixture, FloatingKeepsTheTranslucentSurfaceAndExternalIsOpaqueAndMirrored)
{
    setMode(PrompterOutputMode::floating);
    send(listeningFrame(1));
    settleFrames();
    QImage floating = render();
    EXPECT_TRUE(floating.save(screenshotPath(QStringLiteral("output-view-floating-50.png"))));
    const int midY = floating.height() / 2;
    EXPECT_EQ(floating.pixelColor(4, midY).alpha(), 128) << "the surface left of the text keeps alpha 128";
    EXPECT_NE(view->content().spans().size(), 1) << "listening: confirmed, reading, predicted and unread";

    PrompterOutputSnapshot mirrored = listeningFrame(2);
    // The axis and the switch are separate fields, and this frame sets both to ask for a mirrored
    // text.
    mirrored.textMirrorMode = TextMirrorMode::horizontal;
    mirrored.mirrorMode = true;
    setMode(PrompterOutputMode::externalDisplay);
    send(mirrored);
    settleFrames();
    QImage external = render();
    EXPECT_TRUE(external.save(screenshotPath(QStringLiteral("output-view-external-mirrored.png"))));
    // The frame still carries the half-transparent background, so the opaque pixel comes from the
    // external display mode and not from the frame's colour.
    EXPECT_EQ(external.pixelColor(4, midY), QColor(Qt::black));
    // A point on screen maps to its mirror image in the text.
    EXPECT_EQ(view->unmirrored(QPointF(100, 50)), QPointF(1100, 50));
}

TEST_F(OutputViewFixture, IndexOnlyFramesNeverLayTheTextOutAgain)
{
    send(listeningFrame(1));
    // Counted after the first snapshot, whose own layout must not be part of the comparison.
    const int layouts = view->content().relayoutCount();
    qint64 sequence = 1;
    for (qint64 locked : {620, 650, 700}) {
        // A delta carries indices and the listening state but no text or font. The sequence goes
        // on from the snapshot, so these three are 2, 3 and 4.
        QVariantMap delta{{QStringLiteral("protocolVersion"), 3},
                          {QStringLiteral("sequence"), ++sequence},
                          {QStringLiteral("sessionId"), QStringLiteral("s1")},
                          {QStringLiteral("isListening"), true},
                          {QStringLiteral("lockedCharIndex"), locked},
                          {QStringLiteral("partialEndIndex"), locked + 10},
                          {QStringLiteral("predictedCharIndex"), locked + 40},
                          {QStringLiteral("scrollAnchorIndex"), locked}};
        host.call(QStringLiteral("delta"), delta);
    }
    // Shows that the deltas arrived. Without this check, ignored deltas would also leave the
    // layout count unchanged.
    EXPECT_EQ(store->frameState()->lockedCharIndex, 700);
    EXPECT_EQ(view->content().relayoutCount(), layouts);
    // The counterpart: a font size changes the line wrapping, so exactly one new layout is due.
    PrompterOutputSnapshot bigger = listeningFrame(10);
    bigger.fontSize = 48;
    send(bigger);
    EXPECT_EQ(view->content().relayoutCount(), layouts + 1);
}

// Compares two pictures of the window after each step: one built up from partial repaints, and one
// after a full repaint. A repaint region that is too small leaves old pixels and makes them
// differ, while one that is too large breaks the height and area limits.
TEST_F(OutputViewFixture, ANewReadingPositionRedrawsOnlyWhatChangedAndTheWindowShowsTheWholeFrame)
{
    // The viewport's paints, in its own coordinates.
    QRegion painted;
    struct PaintRecorder : QObject {
        QRegion *painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The event's region is collected rather than its bounding rectangle, so separate
            // pieces do not count the untouched space between them.
            if (event->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent *>(event)->region();
            // Returning false passes the event on, so the viewport still paints while it is being
            // watched.
            return false;
        }
    } recorder;
    recorder.painted = &painted;
    view->textViewport()->installEventFilter(&recorder);
    // What was drawn since the last call.
    const auto drawn = [&] {
        // Qt merges updates and delivers them later, so pending ones have to be flushed before the
        // region is read. Reading also empties it, which is why some callers use this just to
        // start afresh.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return std::exchange(painted, QRegion());
    };
    const auto areaOf = [](const QRegion &region) {
        qint64 area = 0;
        // The rectangles of a QRegion do not overlap, so their areas can be added up without
        // counting a pixel twice.
        for (const QRect &r : region)
            area += qint64(r.width()) * r.height();
        return area;
    };
    // What the window shows: as drawn piece by piece, then after drawing all of it again.
    const auto shown = [&] { return QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage(); };
    const auto drawnWhole = [&] {
        view->update();
        // Flushes the full repaint before the grab and throws its region away, so it is not
        // charged to the next step.
        drawn();
        return shown();
    };
    // Exact on whole device pixels. At a fractional scale Qt's smooth sampling of the scaled soft
    // shadow starts afresh at each piece's edge, which may round one level differently.
    const int tolerance = std::fmod(view->devicePixelRatioF(), 1.0) == 0 ? 0 : 1;
    const auto differingPixels = [tolerance](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // Takes the largest difference among the four channels, and the comparison adds 1
                // or 0. A pixel that is off by one level counts at scale 2, where the tolerance is
                // 0, but not at scale 1.5.
                count += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > tolerance;
            }
        }
        return count;
    };

    struct Case {
        const char *name;
        TextMirrorMode mirror;
        quint32 background; // translucent: the soft shadow under every glyph
        double fontSize, lineHeight, letterSpacing;
        PrompterTextAlign align;
    };
    struct Step {
        qint64 locked, partial, predicted;
        double mostLines; // the drawn region's height, in lines
    };
    // Within a case the steps build on each other: the second moves the locked index from 607 to
    // 650, not from 600. Each case starts again from its own snapshot. The last limit, 1000 lines,
    // is in effect none, as all the read text changes its look there.
    const Step steps[] = {
        // From 600, 640, 700: on within the lines, seven characters.
        {607, 647, 707, 4},   {650, 690, 750, 6}, // further, over a wrap
        {980, 990, 1020, 10},                     // over a paragraph break and its blank line
        {560, 600, 640, 14},                      // back
        {0, 0, 0, 1000},                          // listening ends: everything read turns unread
    };
    const Case cases[] = {
        {"plain", TextMirrorMode::off, 0xFF000000, 40, 1.5, 0.5, PrompterTextAlign::start},
        {"mirrored", TextMirrorMode::horizontal, 0xFF000000, 40, 1.5, 0.5, PrompterTextAlign::start},
        {"flipped", TextMirrorMode::vertical, 0xFF000000, 40, 1.5, 0.5, PrompterTextAlign::start},
        {"translucent", TextMirrorMode::off, 0x80000000, 40, 1.5, 0.5, PrompterTextAlign::start},
        {"translucent-mirrored", TextMirrorMode::horizontal, 0x80102030, 40, 1.5, 0.5, PrompterTextAlign::start},
        {"large-tight-centred", TextMirrorMode::off, 0xFF000000, 72, 1, 2, PrompterTextAlign::center},
        {"small-loose-flipped", TextMirrorMode::vertical, 0x80000000, 16, 3, 0, PrompterTextAlign::center},
    };
    // Snapshots and deltas share one rising count over all cases: the first case uses 1 for its
    // snapshot and 2 to 6 for its deltas, and the next snapshot is 7.
    qint64 sequence = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrompterOutputSnapshot s = listeningFrame(++sequence);
        s.backgroundColorArgb = c.background;
        s.textMirrorMode = c.mirror;
        s.mirrorMode = c.mirror != TextMirrorMode::off;
        s.fontSize = c.fontSize;
        s.lineHeight = c.lineHeight;
        s.letterSpacing = c.letterSpacing;
        s.textAlign = c.align;
        send(s);
        settleFrames();
        // Reading the region here also clears it, so the next check sees what the rebuild alone
        // has drawn.
        EXPECT_EQ(drawn().boundingRect(), view->textViewport()->rect()) << "a new frame is drawn whole";
        view->rebuild();
        EXPECT_TRUE(drawn().isEmpty()) << "nothing changed";
        const qint64 viewportArea = areaOf(view->textViewport()->rect());

        for (const Step &step : steps) {
            SCOPED_TRACE(step.locked);
            // The scroll anchor stays, so the follow does not scroll.
            host.call(QStringLiteral("delta"), QVariantMap{{QStringLiteral("protocolVersion"), 3},
                                                           {QStringLiteral("sequence"), ++sequence},
                                                           {QStringLiteral("sessionId"), s.sessionId},
                                                           {QStringLiteral("isListening"), step.locked > 0},
                                                           {QStringLiteral("lockedCharIndex"), step.locked},
                                                           {QStringLiteral("partialEndIndex"), step.partial},
                                                           {QStringLiteral("predictedCharIndex"), step.predicted},
                                                           {QStringLiteral("scrollAnchorIndex"), s.scrollAnchorIndex}});
            settleFrames();
            const QRegion region = drawn();
            EXPECT_FALSE(region.isEmpty());
            // Measured in lines, so that one set of limits fits font sizes from 16 to 72. It is
            // the height of the bounding rectangle, so two distant pieces count with the gap
            // between them.
            EXPECT_LE(region.boundingRect().height(), step.mostLines * view->content().linePitch());
            if (step.locked == steps[0].locked) {
                EXPECT_LT(areaOf(region), viewportArea / 10) << "only around the characters that changed";
            }
            // Has to be grabbed before drawnWhole(), which repaints the window. Otherwise the full
            // picture would be compared with itself.
            const QImage pieces = shown();
            const QImage whole = drawnWhole();
            const int differing = differingPixels(pieces, whole);
            EXPECT_EQ(differing, 0);
            const QString name = QStringLiteral("output-view-delta-%1-%2").arg(QLatin1String(c.name)).arg(step.locked);
            // One picture per case is kept for looking at, and both pictures are kept for a step
            // that differs.
            if (step.locked == steps[0].locked || differing > 0)
                pieces.save(screenshotPath(name + QStringLiteral(".png")));
            if (differing > 0)
                whole.save(screenshotPath(name + QStringLiteral("-whole.png")));
        }
    }
}

TEST_F(OutputViewFixture, FollowPutsTheAnchorOnTheReadingLineAndPastTheEndScrollsToTheEnd)
{
    PrompterOutputSnapshot s = listeningFrame(1);
    send(s);
    settleFrames();
    const PrompterLayoutGeometry &g = view->geometry();
    // The anchor is an index into the text as sent, while the caret is looked up in the text with
    // its blank lines. With standard spacing, the one blank line after break 424 turns 640 into
    // 641.
    const qint64 rendered = view->content().paragraphLayout().logicalToRendered(s.scrollAnchorIndex);
    // A line appears on screen at its content position plus the top padding minus the offset, and
    // this offset makes that equal anchorY. With a caret at 900, a padding of 80 and an anchor at
    // 200, the offset is 780, and 900 + 80 - 780 is 200 again.
    EXPECT_NEAR(view->scrollOffset(), view->content().caretCenterY(rendered) + g.paddingTop - g.anchorY, 1.0);

    s.sequence = 2;
    // Far beyond the 2150 characters of the text, so the target has to be limited to the scroll
    // range.
    s.scrollAnchorIndex = 100000;
    send(s);
    settleFrames();
    EXPECT_NEAR(view->scrollOffset(), view->maxScrollExtent(), 1.0);
}

TEST_F(OutputViewFixture, ARebuildOfTheSameFrameAsksForNoFollowButHidingTheControlsDoes)
{
    send(listeningFrame(1));
    settleFrames();
    const int requests = view->followRequests();
    view->rebuild();
    view->rebuild();
    EXPECT_EQ(view->followRequests(), requests);
    ASSERT_TRUE(view->controlsShown());
    // Copied by value, because the geometry is about to change and a reference would compare the
    // new one with itself.
    const PrompterLayoutGeometry shown = view->geometry();
    output.advanceMs(3000);
    EXPECT_FALSE(view->controlsShown()) << "hidden 3 s after the last activity";
    EXPECT_EQ(view->followRequests(), requests + 1);
    EXPECT_NE(view->geometry(), shown) << "the text's insets move with the controls";
}

TEST_F(OutputViewFixture, AHandScrollHoldsTheFollowUntilTheReadingMovesOn)
{
    send(listeningFrame(1));
    settleFrames();
    const double followed = view->scrollOffset();
    // A negative wheel delta scrolls towards the end, so -240 raises the offset by 240.
    view->textWheel(-240);
    EXPECT_TRUE(view->isHolding());
    const double held = view->scrollOffset();
    EXPECT_NEAR(held, followed + 240, 1.0);
    PrompterOutputSnapshot same = listeningFrame(2);
    // The anchor moves but the locked index stays at 600. A new anchor alone does not end the
    // hold.
    same.scrollAnchorIndex = 300;
    send(same);
    settleFrames();
    EXPECT_DOUBLE_EQ(view->scrollOffset(), held) << "no follow while holding";
    PrompterOutputSnapshot ahead = listeningFrame(3);
    // One character further than the 600 at which the hold began is enough. The anchor is back at
    // 640, so the follow returns to the earlier offset.
    ahead.lockedCharIndex = 601;
    send(ahead);
    settleFrames();
    EXPECT_FALSE(view->isHolding());
    EXPECT_NEAR(view->scrollOffset(), followed, 1.0);

    PrompterOutputSnapshot idle = listeningFrame(4);
    idle.isListening = false;
    idle.lockedCharIndex = 601;
    send(idle);
    settleFrames();
    view->textWheel(120);
    idle.sequence = 5;
    idle.lockedCharIndex = 601;
    send(idle);
    EXPECT_TRUE(view->isHolding()) << "idle: held until listening starts";
    idle.sequence = 6;
    // The locked index is still 601, so the start of listening is what ends this hold.
    idle.isListening = true;
    send(idle);
    EXPECT_FALSE(view->isHolding());
}

TEST_F(OutputViewFixture, ADragMovesTheTextWithThePointerAsSeenAndIsNoLongPress)
{
    struct Case {
        TextMirrorMode mirror;
        double sign; // the text's travel on screen for an upward drag
    };
    qint64 sequence = 0;
    for (const Case &c : {Case{TextMirrorMode::off, 1}, Case{TextMirrorMode::vertical, -1}}) {
        SCOPED_TRACE(int(c.mirror));
        PrompterOutputSnapshot s = listeningFrame(++sequence);
        s.textMirrorMode = c.mirror;
        s.mirrorMode = c.mirror != TextMirrorMode::off;
        send(s);
        settleFrames();
        const double before = view->scrollOffset();
        // There must be room for 100 pixels both ways, or the scroll limits would cut the travel
        // short and the sign could not be checked.
        ASSERT_GT(before, 100);
        ASSERT_LT(before, view->maxScrollExtent() - 100);
        view->textPointerDown(1, QPointF(600, 350));
        view->textPointerMove(1, QPointF(600, 346));
        EXPECT_DOUBLE_EQ(view->scrollOffset(), before) << "within the start distance";
        // The travel counts from the press at 350, not from where the drag was recognised, so the
        // text moves the full 100 pixels. In a vertically flipped text the same upward drag lowers
        // the offset.
        view->textPointerMove(1, QPointF(600, 250));
        EXPECT_NEAR(view->scrollOffset(), before + c.sign * 100, 0.5);
        EXPECT_TRUE(view->isHolding());
        // Longer than the 500 ms that make a long press on a still pointer, so the missing command
        // is due to the drag and not to a short press.
        output.advanceMs(600);
        view->textPointerUp(1);
        output.settle();
        EXPECT_TRUE(host.callsOf(QStringLiteral("command")).isEmpty()) << "a drag is no long press";
        // The next frame that reads further on lets the follow go again.
        s.sequence = ++sequence;
        s.lockedCharIndex += 1;
        send(s);
        EXPECT_FALSE(view->isHolding());
    }
}

TEST_F(OutputViewFixture, ALongPressOnAnInsertedBlankLineSyncsToItsBreak)
{
    PrompterOutputSnapshot s = outputTestSnapshot(1, QStringLiteral("First paragraph.\nSecond paragraph."));
    // The first paragraph has 16 characters and a line feed, so the break is 17, and the second
    // spacing entry puts three blank lines after it.
    s.paragraphBreaks = {17};
    s.paragraphSpacing = {0, 3};
    send(s);
    settleFrames();
    const OutputTextContent &content = view->content();
    // The second inserted blank line (the lines sit right after the break), on screen.
    const double blankY = content.caretCenterY(content.paragraphLayout().logicalToRendered(17) + 1);
    ASSERT_GT(blankY, content.linePitch());
    // Turns a content position into a viewport position by adding the top padding and taking off
    // the scroll. The 40 pixels keep the press inside the text column.
    const QPointF onScreen(view->textLeft() + 40, blankY + view->geometry().paddingTop - view->scrollOffset());
    // Real mouse events are used here, so the path from the viewport's event handling to the text
    // position is covered too.
    QTest::mousePress(view->textViewport(), Qt::LeftButton, {}, onScreen.toPoint());
    output.advanceMs(500);
    QTest::mouseRelease(view->textViewport(), Qt::LeftButton, {}, onScreen.toPoint());
    output.settle();
    const QList<MethodCall> commands = host.callsOf(QStringLiteral("command"));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].arguments.toMap().value(QStringLiteral("name")), QStringLiteral("manualSync"));
    // The press hits rendered position 18, which is no character of the script, and it is reported
    // as the break before it, 17.
    EXPECT_EQ(commands[0].arguments.toMap().value(QStringLiteral("charIndex")).toLongLong(), 17);
}

TEST_F(OutputViewFixture, AReleaseOutsideTheWindowEndsThePressOnceTheHostReportsTheButtonUp)
{
    send(listeningFrame(1));
    settleFrames();
    view->textPointerDown(1, QPointF(600, 350));
    EXPECT_TRUE(view->followEngine().isHeld());
    // While the host answers that the button is down, the press lives on without any further
    // pointer event.
    host.answers[QStringLiteral("isPrimaryMouseButtonDown")] = MethodResult::success(true);
    output.advanceMs(1200);
    EXPECT_EQ(view->dragPointer(), std::optional<int>(1));
    // No release is ever sent to the view. This answer alone ends the press and lets go of the
    // follow engine.
    host.answers[QStringLiteral("isPrimaryMouseButtonDown")] = MethodResult::success(false);
    output.advanceMs(1200);
    EXPECT_FALSE(view->dragPointer());
    EXPECT_FALSE(view->followEngine().isHeld());
}

TEST_F(OutputViewFixture, FiftyUnansweredPollsReleaseThePress)
{
    send(listeningFrame(1));
    view->textPointerDown(1, QPointF(600, 350));
    host.answers[QStringLiteral("isPrimaryMouseButtonDown")] = MethodResult::notImplemented();
    // Each 1200 ms of test time brings one unanswered poll, so the press is still there after 49
    // and ends with the fiftieth, after 60 seconds in all.
    for (int i = 0; i < 49; ++i)
        output.advanceMs(1200);
    EXPECT_EQ(view->pollMisses(), 49);
    EXPECT_TRUE(view->dragPointer());
    output.advanceMs(1200);
    EXPECT_FALSE(view->dragPointer());
}

} // namespace
