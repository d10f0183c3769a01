// The output window's controls: merged window moves and resizes, the control bar's items and
// layouts, the handles and their keys, the window shortcuts, visibility and the banner.
#include "core/Log.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputViewChannel.h"
#include "output/ui/OutputControlBar.h"
#include "output/ui/OutputControlButton.h"
#include "output/ui/OutputStatusChip.h"
#include "output/ui/OutputTexts.h"
#include "output/ui/OutputTopBar.h"
#include "output/ui/OutputUnresponsiveBanner.h"
#include "output/ui/OutputWindowHandles.h"
#include "output/ui/PrompterOutputView.h"
#include "support/LogCapture.h"

#include "OutputViewTestHost.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Drives a real output view against a fake host and checks what each side sees of the other. Input
// enters either as host calls on the channel (mode, snapshot, status) or as clicks, keys and drags
// on the widgets; results are read from the calls the host recorded or from the widgets' state.
// Work is queued, so a test lets the engine settle between an action and its check. Each test
// starts with a floating window of 1000 by 600 that already shows snapshot 1. Members are declared
// in order of dependence, so the view is destroyed before the store, the binding, the host and the
// engine.
class OutputControlsTest : public ::testing::Test
{
protected:
    // The binding comes first because it supplies the store the view is built on. Mode goes out
    // before the first snapshot, so the tests begin with the handles of a floating window in
    // place. Sequence 1 is used up here; a test that sends another snapshot counts on from 2.
    OutputControlsTest()
    {
        binding = std::make_unique<PrompterOutputViewChannel>(&output.engine.messenger(), &output.engine);
        store = binding->store();
        view = std::make_unique<PrompterOutputView>(output.engine, store);
        view->resize(1000, 600);
        view->show();
        setMode(PrompterOutputMode::floating);
        send(frame(1));
    }
    void setMode(PrompterOutputMode mode)
    {
        host.call(QStringLiteral("mode"), PrompterOutputModeArgument{mode}.toMap());
    }
    // The default size of 40 lies between the bounds of 16 and 72, so both font buttons are
    // enabled unless a test asks for another size.
    PrompterOutputSnapshot frame(qint64 sequence, double fontSize = 40)
    {
        PrompterOutputSnapshot s = outputTestSnapshot(sequence, QStringLiteral("Good evening, everyone."));
        s.fontSize = fontSize;
        return s;
    }
    void send(const PrompterOutputSnapshot &snapshot)
    {
        host.call(QStringLiteral("snapshot"), outputSnapshotToMap(snapshot));
    }
    // Names come back in the order the host received them, repeats included, so comparing the
    // whole list also proves that no extra command was sent.
    QStringList commands() const
    {
        QStringList names;
        for (const MethodCall &c : host.callsOf(QStringLiteral("command")))
            names.append(c.arguments.toMap().value(QStringLiteral("name")).toString());
        return names;
    }
    // Looks up a descendant by object name and type, hidden ones included. The result is null when
    // the name is absent or the widget is not a T, and the view itself is not searched.
    template<class T = QWidget>
    T *find(const char *key) const
    {
        return view->findChild<T *>(QString::fromLatin1(key));
    }
    // A missing dx or dy reads as 0, because an invalid QVariant converts to 0.0; check the number
    // of calls before relying on a zero offset.
    static QPointF offsetOf(const MethodCall &call)
    {
        const QVariantMap map = call.arguments.toMap();
        return QPointF(map.value(QStringLiteral("dx")).toDouble(), map.value(QStringLiteral("dy")).toDouble());
    }

    TestOutputEngine output;
    // Needs the engine's endpoint name at construction, so it has to stay declared after the
    // engine.
    OutputViewTestHost host{output.engine.endpointName()};
    std::unique_ptr<PrompterOutputViewChannel> binding;
    std::shared_ptr<PrompterOutputStore> store;
    std::unique_ptr<PrompterOutputView> view;
};

// Moves are summed until the event loop turns, then sent together: three times (10, 0) becomes one
// call with (30, 0). The view's running total grows by the same amount.
TEST_F(OutputControlsTest, MovesOfOneTurnReachTheHostAsOneCall)
{
    for (int i = 0; i < 3; ++i)
        view->moveOutputWindowBy(QPointF(10, 0));
    // Settling once after the loop is the point of the test; settling inside it would give each
    // move a turn of its own.
    output.settle();
    const QList<MethodCall> moves = host.callsOf(QStringLiteral("moveFloatingBy"));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(offsetOf(moves[0]), QPointF(30, 0));
    EXPECT_EQ(view->movedTotal(), QPointF(30, 0));
}

// While a resize has no reply, later ones are added up instead of sent. The reply releases the
// sum: five times (0, 4) leaves as a single (0, 20).
TEST_F(OutputControlsTest, ResizesWaitForTheOneInFlightAndGoAsTheirSum)
{
    // A silent method is recorded but not answered; its reply function is kept in the pending
    // list, which holds the first resize in flight for as long as the test wants.
    host.silent.insert(QStringLiteral("resizeFloatingBy"));
    view->resizeOutputWindowBy(QPointF(10, 0));
    output.settle();
    ASSERT_EQ(host.pending.size(), 1);
    for (int i = 0; i < 5; ++i) {
        view->resizeOutputWindowBy(QPointF(0, 4));
        // Settling in each round gives every resize its own turn, so only the missing reply can be
        // what holds them back, not the merging within a turn.
        output.settle();
    }
    EXPECT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 1) << "one at a time";
    // Silence is lifted before the reply is given, since that reply sets off the second resize,
    // which should be answered normally.
    host.silent.clear();
    host.pending.takeFirst()(MethodResult::success());
    output.settle();
    const QList<MethodCall> resizes = host.callsOf(QStringLiteral("resizeFloatingBy"));
    ASSERT_EQ(resizes.size(), 2);
    EXPECT_EQ(offsetOf(resizes[1]), QPointF(0, 20));
}

// The label rounds but the bounds use the exact size. At 16.4 the label reads "16 pt" and smaller
// is still allowed, while at exactly 16 it reads the same and smaller is off. At 72 larger is off.
TEST_F(OutputControlsTest, FontSizeBoundsAndItsValue)
{
    struct Case {
        double size;
        QString shown;
        bool smaller, larger;
    };
    int sequence = 1;
    for (const Case &c :
         {Case{16.4, QStringLiteral("16 pt"), true, true}, Case{16, QStringLiteral("16 pt"), false, true},
          Case{72, QStringLiteral("72 pt"), true, false}}) {
        // Each case takes a higher sequence, beginning with 2 after the constructor's 1.
        send(frame(++sequence, c.size));
        EXPECT_EQ(find<QLabel>("output-font-size-value")->text(), c.shown);
        EXPECT_EQ(find("output-font-down")->isEnabled(), c.smaller) << c.size;
        EXPECT_EQ(find("output-font-up")->isEnabled(), c.larger) << c.size;
    }
    // The loop ended on the 72 case, so the accessible name is checked against that size.
    EXPECT_EQ(find("output-font-size-value")->accessibleName(), QStringLiteral("Font size: 72 pt"));
}

// The limit applies to the room inside the insets, not to the bar's full width. With 16 points on
// each side, for example, the bar would have to be 672 wide to stay on one row.
TEST_F(OutputControlsTest, TheBarIsOneRowFrom640PointsAndWrapsBelow)
{
    OutputControlBar *bar = view->controlBar();
    const QMargins insets = bar->insets();
    // 640 comes last on purpose: the scroll checks after the loop need the bar left in its
    // single-row form.
    for (int room : {639, 640}) {
        const int width = room + insets.left() + insets.right();
        // The height depends on the width because wrapping adds rows, so it is asked for again at
        // each width.
        bar->resize(width, bar->heightForWidth(width));
        EXPECT_EQ(bar->isSingleRow(), room >= 640) << room;
        QImage image(bar->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the window background, so the saved picture keeps
        // its transparency.
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(screenshotPath(QStringLiteral("output-controls-%1.png").arg(room))));
    }
    // One row that does not fit scrolls, starting from its end.
    auto *scroll = find<QScrollArea>("output-control-row-scroll");
    // Without this check the next one could pass for the wrong reason: when everything fits, value
    // and maximum are both 0.
    ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), scroll->horizontalScrollBar()->maximum());
    // Goes back under the limit, because the narrow layout is what the remaining checks look at.
    bar->resize(639 + insets.left() + insets.right(), 200);
    EXPECT_TRUE(find("output-control-wrap")->isVisible());
    EXPECT_FALSE(find("output-control-row-scroll")->isVisible());
    // The narrow order: status, play/pause, switch, reset, rewind...
    const auto x = [&](const char *key) { return find(key)->mapTo(bar, QPoint(0, 0)); };
    EXPECT_LT(x("output-play-pause").x(), x("output-switch-output").x());
    EXPECT_LT(x("output-switch-output").x(), x("output-reset-position").x());
}

// Switching mode hides both handles and the reset button, narrows the bar's right inset from 52 to
// 16 and turns the arrow keys off. Switching back restores the inset and the keys in the same
// view.
TEST_F(OutputControlsTest, ExternalDisplayHasNoWindowMovingParts)
{
    setMode(PrompterOutputMode::externalDisplay);
    // isVisibleTo asks whether the widget would show if the view did, so the answer does not
    // depend on the view's own visibility.
    EXPECT_FALSE(find("output-drag-handle")->isVisibleTo(view.get()));
    EXPECT_FALSE(find("output-resize-handle")->isVisibleTo(view.get()));
    EXPECT_FALSE(find("output-reset-position")->isVisibleTo(view.get()));
    EXPECT_EQ(view->controlBar()->insets().right(), 16);
    view->setFocus();
    // Both the plain arrow and the one with Ctrl are tried, since in floating mode an arrow key
    // would move the window.
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier);
    output.settle();
    EXPECT_TRUE(host.callsOf(QStringLiteral("moveFloatingBy")).isEmpty());

    setMode(PrompterOutputMode::floating);
    EXPECT_EQ(view->controlBar()->insets().right(), 52);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Left);
    output.settle();
    // Exactly one call also shows that the keys pressed on the external display were not kept and
    // sent after the switch. Left moves by 10 points, hence (-10, 0).
    ASSERT_EQ(host.callsOf(QStringLiteral("moveFloatingBy")).size(), 1);
    EXPECT_EQ(offsetOf(host.callsOf(QStringLiteral("moveFloatingBy"))[0]), QPointF(-10, 0));
}

// Modifiers have to match exactly: Ctrl+R rewinds, while R alone and Ctrl+Meta+R do nothing. The
// cases with an empty command guard against shortcuts that are too generous.
TEST_F(OutputControlsTest, TheWindowShortcuts)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString command; // empty: nothing
    };
    const QList<Case> cases{
        {Qt::Key_Space, Qt::NoModifier, QStringLiteral("playPause")},
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("closeOutput")},
        {Qt::Key_Return, Qt::ControlModifier, QStringLiteral("playPause")},
        {Qt::Key_R, Qt::ControlModifier, QStringLiteral("rewind")},
        {Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("fontIncrease")},
        {Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("fontDecrease")},
        {Qt::Key_R, Qt::NoModifier, QString()},
        {Qt::Key_Return, Qt::NoModifier, QString()},
        {Qt::Key_Space, Qt::ShiftModifier, QString()},
        {Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier, QString()},
        {Qt::Key_Escape, Qt::AltModifier, QString()},
    };
    for (const Case &c : cases) {
        // Clearing the record makes each round see its own key only; otherwise the expected list
        // would have to grow with every case.
        host.calls.clear();
        view->setFocus();
        QTest::keyClick(view.get(), c.key, c.modifiers);
        output.settle();
        // The whole list is compared, so a key that triggers two commands fails as well as one
        // that triggers none. The message names the key combination of the failing case.
        EXPECT_EQ(commands(), c.command.isEmpty() ? QStringList() : QStringList{c.command})
            << QKeySequence(int(c.key) | int(c.modifiers)).toString().toStdString();
    }
}

// With focus on the handle, Space is used up there and opens the menu, so the view's play/pause
// does not run. Escape is not used by the handle and still closes the output.
TEST_F(OutputControlsTest, TheDragHandleKeepsSpaceAndEscapeReachesTheWindow)
{
    OutputDragHandle *handle = find<OutputDragHandle>("output-drag-handle");
    ASSERT_TRUE(handle);
    handle->setFocus();
    QTest::keyClick(handle, Qt::Key_Space);
    output.settle();
    EXPECT_TRUE(commands().isEmpty()) << "Space opens the move menu instead of play/pause";
    QMenu *menu = handle->menu();
    ASSERT_TRUE(menu);
    const QList<QAction *> items = menu->actions();
    // The size is asserted before index 3 is read, as a shorter list would make that access
    // invalid.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Move window down"));
    // Triggering the action takes the same road as choosing the entry, and the move arrives as an
    // ordinary merged call of 10 points down.
    items[3]->trigger();
    output.settle();
    ASSERT_EQ(host.callsOf(QStringLiteral("moveFloatingBy")).size(), 1);
    EXPECT_EQ(offsetOf(host.callsOf(QStringLiteral("moveFloatingBy"))[0]), QPointF(0, 10));
    menu->close();

    handle->setFocus();
    QTest::keyClick(handle, Qt::Key_Right, Qt::ControlModifier);
    output.settle();
    // The menu's move is already in the record, so only the newest call belongs to this key.
    EXPECT_EQ(offsetOf(host.callsOf(QStringLiteral("moveFloatingBy")).last()), QPointF(10, 0))
        << "Ctrl+arrow nudges too";
    QTest::keyClick(handle, Qt::Key_Escape);
    output.settle();
    // The list covers the whole test, so neither Space, the menu entry nor Ctrl+Right sent a
    // command.
    EXPECT_EQ(commands(), QStringList{QStringLiteral("closeOutput")});
}

// A plain arrow resizes by 10 points along its axis, so Down gives (0, 10). An arrow with Shift is
// ignored, and Return opens a menu with the same kind of steps.
TEST_F(OutputControlsTest, TheResizeHandleResizesByItsKeysAndDrag)
{
    FloatingResizeHandle *handle = view->resizeHandle();
    handle->setFocus();
    QTest::keyClick(handle, Qt::Key_Down);
    output.settle();
    QTest::keyClick(handle, Qt::Key_Left, Qt::ShiftModifier);
    // Settled apart from the first key: had Shift+Left resized too, it would show as a second call
    // and fail the count, instead of being merged into the first.
    output.settle();
    ASSERT_EQ(host.callsOf(QStringLiteral("resizeFloatingBy")).size(), 1);
    EXPECT_EQ(offsetOf(host.callsOf(QStringLiteral("resizeFloatingBy"))[0]), QPointF(0, 10));
    EXPECT_EQ(handle->accessibleName(), QStringLiteral("Resize prompter window"));
    QTest::keyClick(handle, Qt::Key_Return);
    ASSERT_TRUE(handle->menu());
    EXPECT_EQ(handle->menu()->actions().first()->text(), QStringLiteral("Increase window width"));
    handle->menu()->close();
}

// Commands are not merged the way moves are. Eight clicks before a single settle give eight calls
// in click order.
TEST_F(OutputControlsTest, ButtonsSendTheirCommands)
{
    view->showOutputControls();
    for (const char *key : {"output-play-pause", "output-rewind", "output-font-down", "output-font-up", "output-mirror",
                            "output-switch-output", "output-reset-position", "output-close"})
        find<OutputControlButton>(key)->click();
    output.settle();
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("playPause"), QStringLiteral("rewind"),
                                       QStringLiteral("fontDecrease"), QStringLiteral("fontIncrease"),
                                       QStringLiteral("mirrorToggle"), QStringLiteral("showOutputPicker"),
                                       QStringLiteral("resetFloatingPosition"), QStringLiteral("closeOutput")}));
}

// An error reply leads to neither a retry nor a blocked view. Two clicks make two commands; a
// retry of the refused one would have made three.
TEST_F(OutputControlsTest, ARefusedCommandIsDroppedAndTheViewGoesOn)
{
    host.answers[QStringLiteral("command")] =
        MethodResult::error(QStringLiteral("output_unavailable"), QStringLiteral("closing"));
    find<OutputControlButton>("output-rewind")->click();
    output.settle();
    // The refusal is removed so that the second click meets a host that answers as usual.
    host.answers.remove(QStringLiteral("command"));
    find<OutputControlButton>("output-rewind")->click();
    output.settle();
    EXPECT_EQ(commands().size(), 2);
}

// The hide delay runs on the test clock: visible at 2999 ms, hidden at 3000. An active assistive
// technology brings hidden controls back and suspends the delay; when it goes off, a full three
// seconds count again.
TEST_F(OutputControlsTest, ControlsHideAfterThreeSecondsUnlessAnAssistiveTechnologyIsOn)
{
    view->showOutputControls();
    output.advanceMs(2999);
    EXPECT_TRUE(view->controlsVisible());
    output.advanceMs(1);
    EXPECT_FALSE(view->controlsVisible());
    EXPECT_TRUE(view->controlsLayer()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "no hits while hidden";

    view->accessibilityActiveChanged(true);
    EXPECT_TRUE(view->controlsVisible());
    // Showing the controls normally starts the delay, so this call followed by ten seconds proves
    // that it does not while the assistive technology is on.
    view->showOutputControls();
    output.advanceMs(10000);
    EXPECT_TRUE(view->controlsVisible());
    view->accessibilityActiveChanged(false);
    output.advanceMs(3000);
    EXPECT_FALSE(view->controlsVisible());
}

// The status reason alone controls the banner. Retry asks the host for a snapshot but leaves the
// banner up, and a later status without the reason takes it down.
TEST_F(OutputControlsTest, TheBannerShowsWhileTheHostSaysUnresponsive)
{
    const QVariantMap unresponsive{{QStringLiteral("mode"), QStringLiteral("floating")},
                                   {QStringLiteral("reason"), QStringLiteral("outputUnresponsive")}};
    host.call(QStringLiteral("status"), unresponsive);
    OutputUnresponsiveBanner *banner = view->banner();
    EXPECT_TRUE(banner->isVisible());
    QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("requestSnapshot")).size(), 1);
    EXPECT_TRUE(banner->isVisible()) << "until the host's status changes";
    host.call(QStringLiteral("status"), QVariantMap{{QStringLiteral("mode"), QStringLiteral("floating")}});
    EXPECT_FALSE(banner->isVisible());
}

// Names are looked up whether or not the element is visible. That matters for the row and wrap
// layouts, which both have to exist although one of them is hidden at a given width.
TEST_F(OutputControlsTest, EveryElementCarriesItsKey)
{
    PrompterOutputSnapshot s = frame(2);
    s.bodyPassthrough = true;
    send(s);
    host.call(QStringLiteral("status"), QVariantMap{{QStringLiteral("reason"), QStringLiteral("outputUnresponsive")}});
    view->controlBar()->resize(1000, 120);
    const char *keys[] = {"output-surface",
                          "output-hover-region",
                          "output-loading",
                          "output-text-viewport",
                          "output-mirror-transform",
                          "output-rich-text",
                          "output-chrome",
                          "output-drag-gesture",
                          "output-title-drag-gesture",
                          "output-status-indicators",
                          "output-drag-handle",
                          "output-control-row-scroll",
                          "output-control-row",
                          "output-control-wrap",
                          "output-primary-actions",
                          "output-secondary-actions",
                          "output-danger-actions",
                          "output-status-chip",
                          "output-play-pause",
                          "output-rewind",
                          "output-font-down",
                          "output-font-size-value",
                          "output-font-up",
                          "output-mirror",
                          "output-switch-output",
                          "output-reset-position",
                          "output-close-separator",
                          "output-close",
                          "output-resize-handle",
                          "output-resize-gesture",
                          "output-unresponsive-banner",
                          "output-unresponsive-retry",
                          "output-unresponsive-close"};
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        // The view's own name is compared separately, because findChild looks at descendants only.
        EXPECT_TRUE(view->objectName() == name || view->findChild<QObject *>(name)) << key;
    }
}

// Calls and requested moves are counted apart. The first turn sends one call for one move, the
// second sends one call for two, so the line reports 2 submissions and 3 events. It appears once a
// second has passed on the test clock.
TEST_F(OutputControlsTest, MoveStatsWriteOneLineASecond)
{
    QStringList lines;
    {
        LogCapture log;
        view->moveOutputWindowBy(QPointF(10, 0));
        output.settle();
        output.clock->advanceMs(1000);
        view->moveOutputWindowBy(QPointF(10, 0));
        view->moveOutputWindowBy(QPointF(0, 10));
        output.settle();
        // The lines are copied out while the capture still exists, and the tag filter keeps other
        // log output from changing the count.
        lines = log.lines().filter(QStringLiteral("[诊断]"));
    }
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[诊断][浮窗移动] 提交=2 事件=3 等待avg=")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("ms 往返avg=")));
}

// Assistive technologies get the menu's entries as named actions, and running one sends the same
// call as the menu would: up is (0, -10).
TEST_F(OutputControlsTest, TheHandlesOfferTheirEntriesAsAccessibleActions)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(find("output-drag-handle"));
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Move prompter window"));
    const QStringList actions = accessible->actionInterface()->actionNames();
    // The first action is skipped here; the four after it must match the menu's order.
    EXPECT_EQ(actions.mid(1), (QStringList{QStringLiteral("Move window left"), QStringLiteral("Move window right"),
                                           QStringLiteral("Move window up"), QStringLiteral("Move window down")}));
    accessible->actionInterface()->doAction(QStringLiteral("Move window up"));
    output.settle();
    ASSERT_EQ(host.callsOf(QStringLiteral("moveFloatingBy")).size(), 1);
    EXPECT_EQ(offsetOf(host.callsOf(QStringLiteral("moveFloatingBy"))[0]), QPointF(0, -10));
}

// The translator is given to this view and not installed in the application, so the view's texts
// turn Japanese while a plain translate call still returns English.
TEST_F(OutputControlsTest, ControlsSpeakTheWindowsOwnLanguage)
{
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(":/i18n/oratelle_ja")));
    setOutputLanguage(view.get(), JapaneseLocalizations::instance(), &japanese);
    for (QWidget *w : view->findChildren<QWidget *>()) {
        // Qt sends LanguageChange by itself when a translator is installed. None is installed
        // here, so each child is told by hand to set its texts again.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
    }
    EXPECT_EQ(find<OutputStatusChip>("output-status-chip")->label(), QStringLiteral("認識: 英語"));
    EXPECT_EQ(find("output-play-pause")->toolTip(), QStringLiteral("再生"));
    EXPECT_EQ(find("output-mirror")->toolTip(), QStringLiteral("台本：通常"));
    EXPECT_EQ(QCoreApplication::translate("PrompterOutput", "Play"), QStringLiteral("Play"))
        << "the application's own language is untouched";
    view->showOutputControls();
    // Pending frames run out first, so the picture shows the controls at rest and not partway
    // through appearing.
    output.frames.pumpUntilSettled();
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(screenshotPath(QStringLiteral("output-controls-ja.png"))));
}

// Pointer positions are relative to a window that moves along, so the distance already sent has to
// be added back to each new reading. Pressing also asks the host for a window drag of its own
// before the pointer has moved.
TEST_F(OutputControlsTest, ATopBarPanMovesTheWindowWithCompensation)
{
    OutputTopBar *bar = view->topBar();
    view->showOutputControls();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 20));
    output.settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("startWindowDrag")).size(), 1);
    QTest::mouseMove(bar, QPoint(330, 20));
    // Settling after each step keeps the two moves as separate calls; merged, they would arrive as
    // one (35, 0).
    output.settle();
    // The window moved by 30 (the host ran no drag); the pointer's next position is measured in
    // the moved window, so 5 more points of travel read as -25.
    QTest::mouseMove(bar, QPoint(305, 20));
    output.settle();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(305, 20));
    const QList<MethodCall> moves = host.callsOf(QStringLiteral("moveFloatingBy"));
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(offsetOf(moves[0]), QPointF(30, 0));
    // From 330 to 305 reads as -25; adding the 30 the window has moved gives 5.
    EXPECT_EQ(offsetOf(moves[1]), QPointF(5, 0));
}

} // namespace
