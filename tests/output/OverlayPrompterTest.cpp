// The overlay prompter: its two messages (types kept apart, Base64, bad input ignored), the
// quarter turns and pixel-ratio scale, following the reading position, drags that pause it,
// taps and buttons that answer through the port; a screenshot turned once.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/Timers.h"
#include "output/overlay/ui/OverlayMain.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Joins numbered sentences of about 50 characters, so tests can pick positions by arithmetic and
// get text that is long enough to scroll. Zero sentences give an empty text.
QString paragraphText(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Line %1 of the talk keeps the reader moving along. ").arg(i);
    return text;
}

// Drives the overlay as its surroundings would: messages and method calls go in through the
// plugin, and the answers come back over the named port into sent. Scrolling runs on frames pumped
// by hand and the pause after a drag on fake timers, so a test decides how much of either has
// passed.
class OverlayPrompterTest : public ::testing::Test
{
protected:
    OverlayPrompterTest()
    {
        // Registered before the root exists, because the root reports itself ready during the
        // construction below and that message has to land in sent.
        ports->registerPortWithName(QString::fromLatin1(overlayPortName),
                                    [this](const QVariantMap &message) { sent.append(message); });
        OverlayEnvironment environment;
        environment.plugin = plugin;
        environment.ports = ports;
        environment.frames = frames;
        environment.clock = clock;
        environment.timers = timers;
        // Fixed, so the scales and sizes the tests expect do not depend on the screen they run on.
        environment.systemPixelRatio = 1.0;
        root = std::make_unique<OverlayPrompterRoot>(environment);
        root->resize(360, 240);
        root->show();
        // EXPECT rather than ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        pump();
    }

    OverlayPrompterApp &app() { return *root->app(); }
    // Moves the clock before the frame, so the frame sees the new time: 16,667 µs is one frame at
    // 60 per second, and pump(3) adds 50,001 µs. The timers are moved separately, with
    // timers->advanceMs. Inside this method frames is the count and hides the scheduler of the
    // same name.
    void pump(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock->advanceMicros(16'667);
            driver.pump();
        }
    }
    // Pumps until the overlay asks for no further frame. The limit of 600 frames, about 10 s of
    // fake time, keeps an endless animation from hanging the test; reaching it reports nothing, so
    // the caller's own checks have to notice.
    void settleScroll()
    {
        for (int i = 0; i < 600 && frames->hasScheduledFrame(); ++i)
            pump();
    }
    // Takes the map by value because it adds the type itself, replacing one the caller may have
    // set.
    void status(QVariantMap members)
    {
        members.insert(QStringLiteral("type"), QStringLiteral("status"));
        plugin->deliverMessage(members);
    }
    void script(const QString &text) { plugin->deliverMessage(QVariantMap{{"type", "script"}, {"text", text}}); }
    // Lists the answers in the order they arrived. A message without an action gives an empty
    // string, so the list stays as long as sent.
    QStringList actions() const
    {
        QStringList names;
        for (const QVariantMap &message : sent)
            names.append(message.value(QStringLiteral("action")).toString());
        return names;
    }
    // Lets a test aim in the text area's own coordinates whatever the scale and turn. The result
    // is rounded to a whole pixel.
    QPoint windowPoint(const QPointF &textAreaPoint) { return app().textAreaToWindow().map(textAreaPoint).toPoint(); }

    // Held here as well as by the environment, so a test can still deliver messages after the root
    // has been destroyed.
    std::shared_ptr<OverlayWindowPlugin> plugin = std::make_shared<OverlayWindowPlugin>();
    std::shared_ptr<OverlayPortRegistry> ports = std::make_shared<OverlayPortRegistry>();
    std::shared_ptr<FrameScheduler> frames = std::make_shared<FrameScheduler>();
    // Keeps a reference to the scheduler, so frames has to be declared before it.
    ManualFrameDriver driver{*frames};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    // Works on the same clock through a raw pointer, so the clock must be created first and
    // outlive it.
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>(clock.get());
    // Declared after the services it uses, so it is destroyed before the fixture lets go of them.
    std::unique_ptr<OverlayPrompterRoot> root;
    QList<QVariantMap> sent;
};

} // namespace

TEST_F(OverlayPrompterTest, StatusKeepsTypesApartAndSkipsWrongOnes)
{
    OverlayPrompterState state;
    // A value other than the default shows that a skipped member leaves the old value in place
    // instead of resetting it.
    state.lockedCharIndex = 5;
    // Members are judged by the type they arrive with, not by what they could be converted to: the
    // text "true" and the number 1 are no booleans, and 90.0 is no integer. An int is still good
    // enough for a font size, and a qint64 for an index.
    applyOverlayStatus(state, {{"isListening", "true"},
                               {"highlightsActivated", true},
                               {"fontSize", 24},
                               {"lineHeight", 1.8},
                               {"lockedCharIndex", 12.0},
                               {"partialEndIndex", qint64(20)},
                               {"predictedCharIndex", QVariant()},
                               {"scrollAnchorIndex", 7},
                               {"speechLanguage", ""},
                               {"dpr", 0.0},
                               {"overlayPosition", "bottom"},
                               {"screenRotation", 90.0},
                               {"requiresRotation", 1},
                               {"overlayWidthPx", 300}});
    EXPECT_FALSE(state.isListening);
    EXPECT_TRUE(state.highlightsActivated);
    EXPECT_EQ(state.fontSize, 24);
    EXPECT_EQ(state.lineHeight, 1.8);
    EXPECT_EQ(state.lockedCharIndex, 5); // 12.0 is a real
    EXPECT_EQ(state.partialEndIndex, 20);
    EXPECT_EQ(state.predictedCharIndex, 0);
    EXPECT_EQ(state.scrollAnchorIndex, 7);
    EXPECT_EQ(state.speechLanguage, QStringLiteral("en-US"));
    EXPECT_EQ(state.dpr, std::nullopt); // 0 would divide by zero
    // The position "bottom" is not taken over, so the state still says "top".
    EXPECT_EQ(state.overlayPosition, QStringLiteral("top"));
    EXPECT_EQ(state.screenRotation, 0);
    EXPECT_FALSE(state.requiresRotation);

    // JSON text: "12" is an integer, "12.0" a real; bad sizes are skipped.
    const auto fromText = overlayMessageMap(QStringLiteral(
        R"({"type":"status","note":{"partialEndIndex":1},"lockedCharIndex":12,"partialEndIndex":30.0,"scrollAnchorIndex":1e1,"fontSize":-3,"lineHeight":2,"dpr":1.5, "a\"b":"c,d:3.5"})"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(fromText);
    // Applied to the same state, so a skipped member shows its value from the first round. 30.0
    // and 1e1 are written as reals, so the indexes stay at 20 and 7, and the size -3 leaves 24;
    // the integer 12 replaces 5. The index nested in "note" and the digits after the escaped quote
    // must not be mistaken for top-level members.
    applyOverlayStatus(state, *fromText);
    EXPECT_EQ(state.lockedCharIndex, 12);
    EXPECT_EQ(state.partialEndIndex, 20);
    EXPECT_EQ(state.scrollAnchorIndex, 7);
    EXPECT_EQ(state.fontSize, 24);
    EXPECT_EQ(state.lineHeight, 2);
    EXPECT_EQ(state.dpr, 1.5);

    // A message has to be a map or the text of a JSON object. Broken text, an array, a bare number
    // and a list give no map.
    for (const QVariant &bad : {QVariant(QStringLiteral("not json")), QVariant(QStringLiteral("[1,2]")), QVariant(42),
                                QVariant(QVariantList{1})}) {
        EXPECT_FALSE(overlayMessageMap(bad)) << bad.toString().toStdString();
    }
}

TEST_F(OverlayPrompterTest, ScriptTextDecodesStrictBase64)
{
    struct Row {
        const char *name;
        QVariantMap message;
        QString text;
    };
    const QString chinese = QStringLiteral("你好，世界");
    const QString encoded = QString::fromLatin1(chinese.toUtf8().toBase64());
    // Valid Base64 around invalid UTF-8: 0xC3 opens a two-byte sequence, but 0x28 cannot continue
    // one.
    const QString badUtf8 = QString::fromLatin1(QByteArray("\xC3\x28").toBase64());
    // Decoding happens completely or not at all. When the Base64 is bad ("*" is outside its
    // alphabet), the bytes are not UTF-8 or the encoding is a different one, the text comes back
    // just as it was received.
    const Row rows[] = {
        {"plain", {{"text", "Hi"}}, QStringLiteral("Hi")},
        {"missing", {}, QString()},
        {"base64", {{"text", encoded}, {"encoding", "base64"}}, chinese},
        {"not base64", {{"text", "a*b"}, {"encoding", "base64"}}, QStringLiteral("a*b")},
        {"not UTF-8", {{"text", badUtf8}, {"encoding", "base64"}}, badUtf8},
        {"other encoding", {{"text", encoded}, {"encoding", "hex"}}, encoded},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(overlayScriptText(row.message), row.text);
    }
}

TEST_F(OverlayPrompterTest, QuarterTurnsFollowPositionAndRotation)
{
    struct Row {
        bool required;
        const char *position;
        int rotation;
        int turns;
    };
    // On the left and right, a rotation of 90 gives one turn, and 270 on the left gives three. On
    // the right a rotation of 0 still gives three, so there the side decides. At the top, or when
    // no rotation is required, even 90 turns nothing.
    const Row rows[] = {
        {true, "left", 90, 1}, {true, "left", 270, 3}, {true, "right", 90, 1},
        {true, "right", 0, 3}, {true, "top", 90, 0},   {false, "left", 90, 0},
    };
    for (const Row &row : rows) {
        OverlayPrompterState state;
        state.requiresRotation = row.required;
        state.overlayPosition = QString::fromLatin1(row.position);
        state.screenRotation = row.rotation;
        EXPECT_EQ(overlayQuarterTurns(state), row.turns) << row.position << " " << row.rotation;
    }
}

TEST_F(OverlayPrompterTest, ReadyAfterFirstFrameAndConfigurationRefresh)
{
    // Sent during the fixture's constructor, which pumped one frame.
    EXPECT_EQ(actions(), QStringList{QStringLiteral("overlay_ready")});
    plugin->callMethod(QStringLiteral("onConfigurationChanged"),
                       {{"screenWidth", 1080}, {"screenHeight", 2400}, {"orientation", "portrait"}});
    // An unknown method must send nothing, which is why the count below is two: the ready message
    // and the refresh.
    plugin->callMethod(QStringLiteral("somethingElse"), {});
    ASSERT_EQ(sent.size(), 2);
    // The screen values are passed on under other names, such as screenWidth as serviceWidth.
    EXPECT_EQ(sent[1], (QVariantMap{{"action", "refresh_overlay"},
                                    {"serviceWidth", 1080},
                                    {"serviceHeight", 2400},
                                    {"serviceOrientation", "portrait"}}));
}

TEST_F(OverlayPrompterTest, NewScriptResetsButTheSameTextChangesNothing)
{
    script(QStringLiteral("Hello there. Next line."));
    // Gives the state something to lose, so the checks can tell a reset from a state that was
    // never changed.
    status({{"lockedCharIndex", 6}, {"partialEndIndex", 12}, {"scrollAnchorIndex", 6}, {"highlightsActivated", true}});
    // The same text again, this time as JSON text instead of a map. It must count as unchanged, or
    // a repeated message would throw away the reading position.
    plugin->deliverMessage(QStringLiteral(R"({"type":"script","text":"Hello there. Next line."})"));
    EXPECT_EQ(app().state().partialEndIndex, 12);
    EXPECT_TRUE(app().state().highlightsActivated);
    // An unknown type and broken JSON must not keep the next script from getting through.
    plugin->deliverMessage(QVariantMap{{"type", "unknown"}, {"text", "x"}});
    plugin->deliverMessage(QStringLiteral("{broken"));
    script(QStringLiteral("Other text."));
    EXPECT_EQ(app().state().text, QStringLiteral("Other text."));
    EXPECT_EQ(app().state().partialEndIndex, 0);
    EXPECT_EQ(app().state().lockedCharIndex, 0);
    EXPECT_EQ(app().state().scrollAnchorIndex, std::nullopt);
    EXPECT_FALSE(app().state().highlightsActivated);
}

TEST_F(OverlayPrompterTest, PixelRatioScalesAndTurnsTheContent)
{
    // With a ratio of 2.0 against the environment's 1.0 the scale is 2, so the 360 x 240 window
    // holds 180 x 120 units and their centre (90, 60) lands on pixel (180, 120).
    status({{"dpr", 2.0}});
    EXPECT_EQ(app().contentScale(), 2.0);
    EXPECT_EQ(app().contentSize(), QSizeF(180, 120));
    EXPECT_EQ(app().textAreaToWindow().map(QPointF(90, 60)), QPointF(180, 120));
    // Back at scale 1, a single quarter turn swaps the sides: the 360 x 240 window gives a text
    // area 240 wide and 360 high.
    status({{"dpr", 1.0}, {"requiresRotation", true}, {"overlayPosition", "left"}, {"screenRotation", 90}});
    EXPECT_EQ(app().quarterTurns(), 1);
    EXPECT_EQ(app().textAreaSize(), QSizeF(240, 360));
    // Turned clockwise once: the text area's top left is the window's top right.
    EXPECT_EQ(app().textAreaToWindow().map(QPointF(0, 0)), QPointF(360, 0));
}

TEST_F(OverlayPrompterTest, FollowsTheReadingPositionAndPausesForDrags)
{
    const QString text = paragraphText(40);
    script(text);
    // The cast matters: an index is taken only from an integer type. Half of the text lies far
    // enough down to need scrolling.
    status({{"isListening", true}, {"fontSize", 20}, {"partialEndIndex", qint64(text.size() / 2)}});
    settleScroll();
    const std::optional<double> target = app().followTarget();
    ASSERT_TRUE(target);
    // Leaves room for the drag below, which moves the offset back by up to 70; near the top it
    // would stop at 0 and the comparisons would fail.
    EXPECT_GT(*target, 100);
    EXPECT_NEAR(app().scrollOffset(), *target, 1.0);

    // A drag: following stops until 2 s after the last movement.
    const QPoint start = windowPoint(QPointF(150, 80));
    QTest::mousePress(root->app(), Qt::LeftButton, {}, start);
    QTest::mouseMove(root->app(), start + QPoint(0, 30));
    QTest::mouseMove(root->app(), start + QPoint(0, 60));
    EXPECT_FALSE(app().followEnabled());
    // Pulling the text down by 60 shows earlier lines, so the offset falls by 60, counted from the
    // press and not from where the drag was recognised.
    EXPECT_NEAR(app().scrollOffset(), *target - 60, 1.0);
    // Time passes with the button still down, then one more move restarts the wait. Without that
    // restart, 1500 + 1999 ms would be well past the 2 s and following would already be back on.
    timers->advanceMs(1500);
    QTest::mouseMove(root->app(), start + QPoint(0, 70));
    QTest::mouseRelease(root->app(), Qt::LeftButton, {}, start + QPoint(0, 70));
    timers->advanceMs(1999);
    // A new reading position arrives during the pause. It must not move the text, which stays 70
    // away from the old target.
    status({{"isListening", true}, {"fontSize", 20}, {"partialEndIndex", qint64(text.size() / 2 + 10)}});
    settleScroll();
    EXPECT_FALSE(app().followEnabled());
    EXPECT_NEAR(app().scrollOffset(), *target - 70, 1.0);
    // Completes exactly 2000 ms since the last movement.
    timers->advanceMs(1);
    EXPECT_TRUE(app().followEnabled());
    settleScroll();
    // The target is asked for again, because the reading position moved on by 10 characters during
    // the pause.
    EXPECT_NEAR(app().scrollOffset(), *app().followTarget(), 1.0);
    // Releasing the button after a drag must not count as a tap, which would ask for a jump in the
    // text.
    EXPECT_TRUE(actions().filter(QStringLiteral("sync_to")).isEmpty());
}

TEST_F(OverlayPrompterTest, TapsAndButtonsAnswerThroughThePort)
{
    script(QStringLiteral("Short text."));
    settleScroll();
    // Drops the ready message, so the counts below start at zero.
    sent.clear();
    // Below the end of the text, at the right: the last position.
    QTest::mouseClick(root->app(), Qt::LeftButton, {}, windowPoint(QPointF(330, 150)));
    ASSERT_EQ(sent.size(), 1);
    // "Short text." has 11 characters, so 11 is the position just after the last one.
    EXPECT_EQ(sent[0], (QVariantMap{{"action", "sync_to"}, {"charIndex", qint64(11)}}));
    // Checked separately, because comparing variants converts between number types: an int 11
    // would pass the line above too.
    EXPECT_EQ(sent[0].value("charIndex").typeId(), QMetaType::LongLong);

    sent.clear();
    for (OverlayPrompterApp::Control control :
         {OverlayPrompterApp::Control::toggle, OverlayPrompterApp::Control::restore,
          OverlayPrompterApp::Control::close})
        QTest::mouseClick(root->app(), Qt::LeftButton, {}, windowPoint(app().controlRect(control).center()));
    EXPECT_EQ(actions(), (QStringList{QStringLiteral("toggle"), QStringLiteral("restore"), QStringLiteral("close")}));
    // Three clicks but two closes: one of the controls leaves the overlay open.
    EXPECT_EQ(plugin->closeCount(), 2);

    // Without the port, answers are dropped; after the overlay is gone, messages reach nobody.
    ports->removePortNameMapping(QString::fromLatin1(overlayPortName));
    QTest::mouseClick(root->app(), Qt::LeftButton, {},
                      windowPoint(app().controlRect(OverlayPrompterApp::Control::toggle).center()));
    // Still the three answers from before; the click without a port added none.
    EXPECT_EQ(sent.size(), 3);
    // The plugin outlives the root here. The two calls that follow pass if they return without
    // reaching the destroyed overlay.
    root.reset();
    plugin->deliverMessage(QVariantMap{{"type", "script"}, {"text", "late"}});
    plugin->callMethod(QStringLiteral("onConfigurationChanged"), {});
}

TEST_F(OverlayPrompterTest, ScreenshotTurnedOnceWithHighlight)
{
    root->resize(300, 420);
    const QString text = paragraphText(12);
    script(text);
    // The sentences are 50 characters long up to number 9, so 120 lies in the third, 150 begins
    // the fourth and 175 is inside it. That puts the locked, partial and predicted positions at
    // three different places in the picture.
    status({{"isListening", true},
            {"highlightsActivated", true},
            {"fontSize", 22},
            {"lineHeight", 1.5},
            {"lockedCharIndex", 120},
            {"partialEndIndex", 150},
            {"predictedCharIndex", 175},
            {"requiresRotation", true},
            {"overlayPosition", "left"},
            {"screenRotation", 90}});
    settleScroll();
    // Waits in real time, at least 300 ms, since pumping frames does not finish this fade.
    for (int i = 0; i < 30; ++i)
        QTest::qWait(10); // the status dot's fade
    EXPECT_EQ(app().quarterTurns(), 1);
    QWidget frame;
    frame.setStyleSheet(QStringLiteral("background: #3A4A5C;"));
    // The 300 x 420 overlay plus a margin of 20 on each side.
    frame.resize(340, 460);
    root->setParent(&frame);
    // Has to follow setParent, which puts the widget at (0, 0) of its new parent.
    root->move(20, 20);
    frame.show();
    saveScreenshot(&frame, QStringLiteral("overlay-prompter.png"));
    // Takes the overlay back before frame goes out of scope. A parent deletes its children, and
    // root is already owned by the fixture's unique_ptr, so it would be deleted twice.
    root->setParent(nullptr);
}
