// The output engine: entries by name, its own endpoint and container, lifecycle on its channel
// switching frames, errors of its callbacks kept inside it.
#include "core/CrashCapture.h"
#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"
#include "core/UiEngine.h"
#include "core/ui/UiEngineView.h"
#include "output/ui/PrompterOutputApp.h"
#include "output/ui/PrompterOutputMain.h"
#include "output/ui/PrompterOutputView.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include "OutputViewTestHost.h"
#include "support/FutureWaiting.h"
#include "support/TestWait.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Covers an engine's life from creation through one entry run to shutdown. Engines share a
// registry of named entries, but each has its own endpoint, container and frame scheduler, even
// when two are created with the same name. Lifecycle messages arriving on the endpoint turn frames
// off and on, and exceptions from entries, frame callbacks and timers end in the engine's error
// handler. Some tests pump frames by hand; others run on the engine's own timers and have to wait
// on the real event loop.
TEST(OutputEngineTest, EnginesHaveTheirOwnEndpointContainerAndFrames)
{
    UiEngine first(QStringLiteral("OratellePrompterOutput"));
    UiEngine second(QStringLiteral("OratellePrompterOutput"));
    EXPECT_NE(first.endpointName(), second.endpointName());
    EXPECT_EQ(first.container().read(engineMessengerProvider), &first.messenger());
    EXPECT_EQ(first.container().read(frameSchedulerProvider).get(), &first.frames());
    EXPECT_NE(&first.frames(), &second.frames());
}

// A run returns false for an unknown name, for a second run on the same engine and for an entry
// that throws. In the last case the exception goes to the error handler and does not reach the
// caller.
TEST(OutputEngineTest, RunFindsEntriesByNameAndAnswersFalseOtherwise)
{
    int runs = 0;
    QStringList seen;
    registerUiEngineEntrypoint(QStringLiteral("testEntry"), [&](UiEngine &, const QStringList &arguments) {
        ++runs;
        seen = arguments;
    });
    registerUiEngineEntrypoint(QStringLiteral("throwingEntry"),
                               [](UiEngine &, const QStringList &) { throw std::runtime_error("boom"); });
    UiEngine engine(QStringLiteral("E"));
    // The unknown name is tried on a temporary engine, so the one run of the engine used next is
    // certainly still available.
    EXPECT_FALSE(UiEngine(QStringLiteral("E")).run(QStringLiteral("noSuchEntry")));
    EXPECT_TRUE(engine.run(QStringLiteral("testEntry"), {QStringLiteral("ja")}));
    EXPECT_EQ(seen, QStringList{QStringLiteral("ja")});
    EXPECT_FALSE(engine.run(QStringLiteral("testEntry"))) << "an engine runs one entry once";
    EXPECT_EQ(runs, 1);
    std::exception_ptr reported;
    UiEngine throwing(QStringLiteral("E"));
    throwing.setUncaughtErrorHandler([&](std::exception_ptr e) { reported = e; });
    EXPECT_FALSE(throwing.run(QStringLiteral("throwingEntry")));
    EXPECT_TRUE(reported);
    // No test registers this entry; it has to be available already under its own name.
    EXPECT_TRUE(hasUiEngineEntrypoint(prompterOutputEntrypointName));
}

// Hidden and paused stop frames, and resumed starts them again. Inactive changes the state but
// leaves frames as they are, and an unknown word changes nothing.
TEST(OutputEngineTest, LifecycleMessagesSwitchFramesOffAndOn)
{
    TestOutputEngine output;
    BinaryMessenger host(QStringLiteral("lifecycle-host"));
    int ran = 0;
    // Registered before frames stop, so it also shows that a waiting callback survives the pause:
    // it does not run while hidden and runs exactly once after resumed.
    output.engine.frames().addPostFrameCallback([&](qint64) { ++ran; });
    // State words travel as raw bytes from another endpoint, the way a host would send them, and
    // are drained so that each check sees the result.
    const auto send = [&](const char *state) {
        host.sendTo(output.engine.endpointName(), uiEngineLifecycleChannel, QByteArray(state));
        drainEvents();
    };
    send("hidden");
    EXPECT_EQ(output.engine.lifecycleState(), UiEngineLifecycleState::hidden);
    EXPECT_TRUE(output.engine.isFramePumpOff());
    EXPECT_FALSE(output.frames.pump()) << "no frame runs while hidden";
    send("inactive");
    EXPECT_FALSE(output.engine.frames().framesEnabled()) << "inactive leaves frames as they were";
    send("bogus");
    EXPECT_EQ(output.engine.lifecycleState(), UiEngineLifecycleState::inactive);
    send("resumed");
    EXPECT_FALSE(output.engine.isFramePumpOff());
    EXPECT_TRUE(output.frames.pump());
    EXPECT_EQ(ran, 1);
    send("paused");
    EXPECT_TRUE(output.engine.isFramePumpOff());
}

// A throwing callback must not take down the others of its frame: both are registered for the same
// pump, the second still runs, and one error is reported.
TEST(OutputEngineTest, ErrorsOfFrameCallbacksAreReportedAndTheEngineGoesOn)
{
    TestOutputEngine output;
    QStringList errors;
    output.engine.setUncaughtErrorHandler([&](std::exception_ptr e) { errors.append(exceptionText(e)); });
    bool later = false;
    output.engine.frames().addPostFrameCallback([](qint64) { throw std::runtime_error("frame failed"); });
    output.engine.frames().addPostFrameCallback([&](qint64) { later = true; });
    output.frames.pump();
    EXPECT_EQ(errors, QStringList{QStringLiteral("frame failed")});
    EXPECT_TRUE(later);
}

// Timers taken from the engine's container pass exceptions to the engine's handler. Without that,
// the exception would leave the timer callback and travel into Qt's event loop.
TEST(OutputEngineTest, ErrorsOfTheEnginesTimersAreReportedAndTheEngineGoesOn)
{
    UiEngine engine(QStringLiteral("OratellePrompterOutput"));
    QStringList errors;
    engine.setUncaughtErrorHandler([&](std::exception_ptr e) { errors.append(exceptionText(e)); });
    auto timers = engine.container().read(outputTimerSchedulerProvider);
    bool later = false;
    auto failing = timers->singleShot(0, [] { throw std::runtime_error("timer failed"); });
    // Due 1 ms after the failing one, so its run shows that the scheduler goes on after an error.
    auto next = timers->singleShot(1, [&] { later = true; });
    EXPECT_TRUE(waitUntil([&] { return later; }));
    EXPECT_EQ(errors, QStringList{QStringLiteral("timer failed")});
}

// Runs the whole output app without hand-driven frames or clock, from connecting to the host to
// scrolling the reading position into place.
TEST(OutputEngineTest, AnEngineOnItsOwnFramesAndTimersConnectsAndFollowsTheFrame)
{
    UiEngine engine(QStringLiteral("OratellePrompterOutput"));
    OutputViewTestHost host(engine.endpointName());
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(900, 500);
    // The view is attached before the entry runs, so the root does not exist yet and has to be
    // placed when it is set.
    attachUiEngineView(engine, &window);
    ASSERT_TRUE(engine.run(prompterOutputEntrypointName, {QStringLiteral("en-US")}));
    window.show();
    auto *app = qobject_cast<PrompterOutputApp *>(engine.root());
    EXPECT_EQ(app->parentWidget(), &window) << "a root set after the view was attached is placed in it";
    // The host's calls wait until the store has started, because they are meant for its channel.
    ASSERT_TRUE(waitUntil([&] { return app->store()->isStarted(); }));
    host.call(QStringLiteral("mode"), PrompterOutputModeArgument{PrompterOutputMode::floating}.toMap());
    QString text;
    // Thirty lines make the text taller than the window of 500, so following the middle of it
    // needs a real scroll offset.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Line %1 of a script that the output window follows on its own.\n").arg(i);
    PrompterOutputSnapshot snapshot = outputTestSnapshot(1, text);
    snapshot.isListening = true;
    snapshot.lockedCharIndex = snapshot.scrollAnchorIndex = text.size() / 2;
    host.call(QStringLiteral("snapshot"), outputSnapshotToMap(snapshot));
    PrompterOutputView *view = app->readingView();
    // A positive offset alone would also be true partway through the movement, so the follow
    // engine must have stopped ticking as well.
    ASSERT_TRUE(waitUntil([&] { return view->scrollOffset() > 0 && !view->followEngine().isTicking(); }));
    // The snapshot counts characters of the script while the layout counts rendered ones, so the
    // index is converted before its position is asked for.
    const qint64 rendered = view->content().paragraphLayout().logicalToRendered(snapshot.scrollAnchorIndex);
    // The view should scroll until the middle of the anchor's line sits at anchorY. With a line
    // centre of 700, a top padding of 50 and an anchor at 200, the offset would be 550.
    EXPECT_NEAR(view->scrollOffset(),
                view->content().caretCenterY(rendered) + view->geometry().paddingTop - view->geometry().anchorY, 1.0);
}

// The root follows the size of the view it is attached to, loses its parent when detached and is
// deleted by shutdown. A second shutdown changes nothing, and an engine that was shut down refuses
// to run.
TEST(OutputEngineTest, RootFillsTheAttachedViewAndShutdownEndsTheEngineOnce)
{
    TestOutputEngine output;
    ASSERT_TRUE(output.engine.run(prompterOutputEntrypointName, {QStringLiteral("en-US")}));
    // A QPointer becomes null when its widget is deleted, which is how the deletion is seen after
    // shutdown.
    QPointer<QWidget> root = uiEngineRootWidget(output.engine);
    ASSERT_TRUE(root);
    EXPECT_TRUE(qobject_cast<PrompterOutputApp *>(root.data()));
    EXPECT_EQ(uiEngineOf(root), &output.engine);
    QWidget view;
    view.resize(640, 360);
    view.show();
    attachUiEngineView(output.engine, &view);
    EXPECT_EQ(root->parentWidget(), &view);
    view.resize(800, 500);
    EXPECT_EQ(root->size(), QSize(800, 500));
    // Detaching takes the root out of the view's children, so from here on only the engine's
    // shutdown ends it.
    attachUiEngineView(output.engine, nullptr);
    EXPECT_EQ(root->parentWidget(), nullptr) << "headless without a view";
    output.engine.shutdown();
    output.engine.shutdown();
    EXPECT_FALSE(root);
    EXPECT_TRUE(output.engine.isShutDown());
    EXPECT_FALSE(output.engine.run(prompterOutputEntrypointName));
}

} // namespace
