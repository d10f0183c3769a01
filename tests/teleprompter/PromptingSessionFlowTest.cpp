// The prompting session on fakes: preparation, start, Stop and its guard, exit and disposal by
// session epoch, background stops, microphone refusals and start failures.
#include "support/teleprompter/PromptingSessionTestSupport.h"

#include "core/DesktopWindowCommands.h"
#include "core/ui/MenuCommandRegistry.h"
#include "support/LogCapture.h"

using namespace sessiontest;

namespace {

// Holds the harness and the host that the tests share. Tests that need a running session begin
// with listeningSession(); the others open one themselves and interrupt it at an earlier stage.
class PromptingSessionFlow : public ::testing::Test
{
protected:
    // Opens a session, prepares it and starts listening through the countdown.
    std::shared_ptr<TeleprompterSession> listeningSession()
    {
        // The checks here are EXPECT and not ASSERT because GoogleTest's fatal assertions return
        // without a value, which a function returning a session cannot do.
        auto session = h.open(host);
        EXPECT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
        QFuture<void> toggled = session->toggleVoiceFollow();
        EXPECT_TRUE(h.settleUntil([&] { return h.phaseOf(session) == PrompterStartPhase::countdown; }));
        // The countdown takes three seconds of fake time, and the extra 100 ms carries it past the
        // last tick.
        h.advanceMs(3100);
        EXPECT_TRUE(h.settleUntil([&] { return toggled.isFinished(); }));
        // The toggle's future and the recognition state are waited for separately, so callers can
        // rely on the state being listening.
        EXPECT_TRUE(h.settleUntil([&] { return h.state() == SpeechRecognitionState::listening; }));
        return session;
    }

    SessionHarness h;
    FakeHost host;
};

// The same stop call is made twice. Right after the start it finishes but changes nothing except
// for a logged warning; after 1200 ms on the fake clock it really stops, shows the controls and
// lets the display sleep.
TEST_F(PromptingSessionFlow, PreparesStartsAndStopsAfterTheGuardWindow)
{
    auto session = listeningSession();
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(h.container->read(prompterOnScreenOwnerProvider), session->onScreenOwnerToken());
    EXPECT_FALSE(h.container->read(prompterControlsVisibleProvider)); // chrome hidden while listening
    EXPECT_TRUE(session->keyHintRaised());
    EXPECT_EQ(h.keepAwake.applies.last(), true);
    EXPECT_EQ(session->counters().resumeCount, 1);

    // Created just before the call under test, so the expected warning cannot come from the start.
    LogCapture log;
    ASSERT_TRUE(waitUntilFinished(session->handlePrimaryStop()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Ignored primary stop within guard window after speech start"), LogLevel::warning));
    EXPECT_EQ(h.state(), SpeechRecognitionState::listening);

    h.platform.clock->advanceMs(1200);
    QFuture<void> stopped = session->handlePrimaryStop();
    ASSERT_TRUE(h.settleUntil([&] { return stopped.isFinished(); }));
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
    EXPECT_TRUE(h.container->read(prompterControlsVisibleProvider));
    EXPECT_FALSE(h.keepAwake.holding);
}

// The recorder's stop never answers, so the exit has to get past it by its own 3000 ms limit and
// still finish the remaining steps: idle state, keep-awake release, analytics and video disposal.
TEST_F(PromptingSessionFlow, ExitWithAHangingSpeechStopGoesOnAfterItsLimit)
{
    auto session = listeningSession();
    // Moves well beyond the guard window, so that the guard plays no part in what follows.
    h.platform.clock->advanceMs(2000);
    h.platform.recorder().stopStep.hang = true;
    LogCapture log;
    session->exitPrompterSession();
    // Settles without asking for time to pass. The screen closes and gives up its ownership at
    // once and does not wait for the hanging stop.
    h.settle();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(h.container->read(prompterOnScreenOwnerProvider), nullptr);
    // Here fake time moves on until the limit expires and the exit completes.
    ASSERT_TRUE(h.advanceUntil([&] { return !session->pendingExitFuture(); }));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Exit stopRecognition failed: timed out after 3000 ms"), LogLevel::warning));
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
    EXPECT_FALSE(h.keepAwake.holding);
    EXPECT_EQ(h.analytics->ends, QStringList{QStringLiteral("exit pauses=0 resumes=1")});
    EXPECT_EQ(h.video->disposals, 1);
    // Lets the late stop finish after the exit is over, so the checks below also cover its
    // arrival.
    h.platform.recorder().stopStep.release();

    session->exitPrompterSession(); // a second exit does nothing
    session->dispose();             // and dispose after the exit ends nothing again
    h.settle();
    EXPECT_EQ(h.analytics->ends.size(), 1);
}

// Cleanup is tied to the session epoch. When the first session's release resumes and finds a newer
// epoch, it must leave speech and keep-awake alone, since both now belong to the second session.
TEST_F(PromptingSessionFlow, ASecondSessionPreparingWhileTheFirstReleasesKeepsItsResources)
{
    auto first = listeningSession();
    h.video->hangDispose = Completer<void>(); // the first release waits in its video step
    LogCapture log;
    first->exitPrompterSession();
    h.settle();
    // A newer session takes the next epoch and holds the display awake.
    h.container->read(voiceFollowControllerProvider)->resetAlignmentSession();
    FakeHost secondHost;
    // Built directly on the same container and with the same keep-awake function, so both sessions
    // compete for the same resources.
    auto second = TeleprompterSession::create(*h.container, secondHost,
                                              {h.platform.clock.get(), h.platform.timers.get(), h.keepAwake.apply()});
    second->setUp();
    second->setKeepScreenAwake(true);
    h.settle();
    // The video step never completes by itself, so time has to pass its limit before the first
    // exit goes on and meets the changed epoch.
    ASSERT_TRUE(h.advanceUntil([&] { return !first->pendingExitFuture(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("Exit dispose video session timed out, continuing"), LogLevel::warning));
    EXPECT_TRUE(log.contains(QStringLiteral("Exit cleanup skipped: session epoch changed (new session active)"),
                             LogLevel::warning));
    // Skipping the cleanup does not lose the first session's end event, which is still recorded
    // exactly once.
    EXPECT_EQ(h.analytics->ends, QStringList{QStringLiteral("exit pauses=0 resumes=1")});
    EXPECT_EQ(h.state(), SpeechRecognitionState::listening); // the newer session's speech is not stopped
    EXPECT_TRUE(h.keepAwake.holding);
    // Completes the hanging step so that nothing is left waiting on it when the test ends.
    h.video->hangDispose->complete();
    second->dispose();
}

// Without a preceding exit, dispose does the ending itself and reports it with the reason
// "dispose". The second call must not add another end.
TEST_F(PromptingSessionFlow, DisposeWithoutExitEndsTheSessionOnceAndReleases)
{
    auto session = listeningSession();
    session->dispose();
    session->dispose();
    // The release goes on after dispose returns, so the test waits for its effects: the idle state
    // and the dropped keep-awake hold.
    ASSERT_TRUE(h.advanceUntil([&] { return h.state() == SpeechRecognitionState::idle && !h.keepAwake.holding; }));
    EXPECT_EQ(h.analytics->ends, QStringList{QStringLiteral("dispose pauses=0 resumes=1")});
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
    EXPECT_FALSE(h.keepAwake.holding);
    EXPECT_EQ(h.container->read(prompterOnScreenOwnerProvider), nullptr);
}

TEST_F(PromptingSessionFlow, BackgroundStopsListeningOnceForTwoNotices)
{
    auto session = listeningSession();
    // The worker's stop count before the notices. The expected value is this plus one, however
    // many stops the start itself caused.
    const int starts = h.platform.worker().stops;
    // Hidden and paused arrive back to back with no settling between them, so the second notice
    // comes while the first stop may still be running and must not cause another.
    session->onAppLifecycleChanged(AppLifecycleState::hidden);
    session->onAppLifecycleChanged(AppLifecycleState::paused);
    ASSERT_TRUE(h.settleUntil([&] { return h.state() == SpeechRecognitionState::idle && !h.keepAwake.holding; }));
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
    EXPECT_EQ(h.platform.worker().stops, starts + 1);
    EXPECT_FALSE(h.keepAwake.holding);
    session->onAppLifecycleChanged(AppLifecycleState::resumed);
    EXPECT_TRUE(h.container->read(prompterControlsVisibleProvider));
}

// The toggle comes straight after the start without moving the clock and still takes effect, so
// the guard window of handlePrimaryStop does not apply to it. Unlike that stop it also counts as a
// pause.
TEST_F(PromptingSessionFlow, ToggleWhileListeningPausesAndCounts)
{
    auto session = listeningSession();
    QFuture<void> paused = session->toggleVoiceFollow();
    ASSERT_TRUE(h.settleUntil([&] { return paused.isFinished(); }));
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
    EXPECT_EQ(session->counters().pauseCount, 1);
    EXPECT_EQ(h.phaseOf(session), PrompterStartPhase::idle);
}

TEST_F(PromptingSessionFlow, MicrophoneRefusalsShowTheirSnackAndStayIdle)
{
    // One microphone status with the answer given to the permission dialog and what the user
    // should then see. An empty snack means that no message is expected.
    struct Case {
        QString status;
        bool dialogAnswer;
        QString snack;
        bool hasAction;
    };
    const QString denied = QStringLiteral(
        "Microphone access was denied. Allow Oratelle to use the microphone in the sound settings, then try again.");
    const std::vector<Case> cases = {
        {QStringLiteral("denied"), true, denied, true},
        {QStringLiteral("restricted"), true,
         QStringLiteral("Microphone access is restricted by the system (for example, parental controls), so it can't "
                        "be used."),
         false},
        {QStringLiteral("notDetermined"), false, QString(), false}, // "Not now"
        {QStringLiteral("notDetermined"), true, denied, true},      // "Continue", then refused
    };
    // A single session runs through all the cases, so each refusal must also leave it ready for
    // another attempt.
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // The host collects messages and dialogs across calls, so both lists are emptied for the
        // exact counts below.
        host.snacks.clear();
        host.dialogs.clear();
        host.dialogAnswer = c.dialogAnswer;
        h.microphone.status = c.status;
        QFuture<void> toggled = session->toggleVoiceFollow();
        ASSERT_TRUE(h.settleUntil([&] { return toggled.isFinished(); }));
        EXPECT_EQ(h.phaseOf(session), PrompterStartPhase::idle);
        EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
        // The explaining dialog is checked only for the undetermined status, where the user can
        // still be asked.
        if (c.status == QStringLiteral("notDetermined")) {
            EXPECT_EQ(host.dialogs, QStringList{QStringLiteral("voice-follow prompting")});
        }
        // Declining the dialog is the user's own choice, so it ends quietly with no message.
        if (c.snack.isEmpty()) {
            EXPECT_TRUE(host.snacks.isEmpty());
            continue;
        }
        ASSERT_EQ(host.snacks.size(), 1);
        EXPECT_EQ(host.snacks[0].text, c.snack);
        EXPECT_EQ(!host.snacks[0].actionLabel.isEmpty(), c.hasAction);
        // Only a refusal that the user can undo in the settings offers the button; the system
        // restriction shows its text alone.
        if (c.hasAction) {
            EXPECT_EQ(host.snacks[0].actionLabel, QStringLiteral("Open Sound Settings"));
            host.snacks[0].action();
            // The counter is not reset between cases, hence at least one and not exactly one.
            EXPECT_TRUE(h.settleUntil([&] { return h.microphone.settingsOpened >= 1; }));
        }
    }
}

// The failure comes before the countdown. The phase must return to idle although recognition
// reports an error, because the retry starts from that phase in the same session.
TEST_F(PromptingSessionFlow, StartFailureInPreparingIsReportedAndRetryStartsCleanly)
{
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    // Makes the next start fail while it prepares the model; the reset further down lets the retry
    // through.
    h.platform.modelError = QStringLiteral("No audio input device available");
    LogCapture log;
    QFuture<void> toggled = session->toggleVoiceFollow();
    ASSERT_TRUE(h.settleUntil([&] { return toggled.isFinished(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("[Speech] Prompter start failed during preparing: "), LogLevel::warning));
    EXPECT_EQ(h.state(), SpeechRecognitionState::error);
    EXPECT_EQ(h.phaseOf(session), PrompterStartPhase::idle);

    h.platform.modelError.reset();
    QFuture<void> retried = session->toggleVoiceFollow();
    ASSERT_TRUE(h.settleUntil([&] { return h.phaseOf(session) == PrompterStartPhase::countdown; }));
    h.advanceMs(3100);
    ASSERT_TRUE(h.settleUntil([&] { return retried.isFinished(); }));
    EXPECT_TRUE(h.settleUntil([&] { return h.state() == SpeechRecognitionState::listening; }));
}

// Nothing is listening yet, so the stop works by cancelling the start. Both futures have to
// finish, or the caller of the toggle would be left waiting.
TEST_F(PromptingSessionFlow, StopDuringTheCountdownCancelsTheStart)
{
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    QFuture<void> toggled = session->toggleVoiceFollow();
    ASSERT_TRUE(h.settleUntil([&] { return h.phaseOf(session) == PrompterStartPhase::countdown; }));
    QFuture<void> stopped = session->handlePrimaryStop();
    ASSERT_TRUE(h.settleUntil([&] { return stopped.isFinished() && toggled.isFinished(); }));
    EXPECT_EQ(h.phaseOf(session), PrompterStartPhase::idle);
    EXPECT_EQ(h.state(), SpeechRecognitionState::idle);
}

TEST_F(PromptingSessionFlow, TopStripToggleDocksAndRestoresWhileMounted)
{
    QStringList commands;
    // The handler stands in for the window host and must be installed before the first toggle. It
    // answers each call with success and records the method names in order.
    MethodChannel(desktopWindowControlChannel, &h.microphone.host)
        .setMethodCallHandler([&](const MethodCall &call, MethodResultCallback respond) {
            commands << call.method;
            respond(MethodResult::success());
        });
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    for (bool expected : {true, false}) {
        QFuture<void> toggled = session->toggleTopStripFromPrompter();
        ASSERT_TRUE(waitUntilFinished(toggled));
        EXPECT_EQ(h.container->read(mainWindowTopStripActiveProvider), expected);
    }
    EXPECT_EQ(commands, (QStringList{QStringLiteral("enterTopStripPreset"), QStringLiteral("exitTopStripPreset")}));
    session->dispose();
    // The strip is inactive at this point, so a toggle that still worked after dispose would turn
    // it on. The future must finish all the same.
    QFuture<void> late = session->toggleTopStripFromPrompter();
    ASSERT_TRUE(waitUntilFinished(late));
    EXPECT_FALSE(h.container->read(mainWindowTopStripActiveProvider));
}

// A quit ends the screen and then the app's container while a session still waits; what resumes
// afterwards finds the container gone and stops there (under AddressSanitizer a read of it fails).
TEST_F(PromptingSessionFlow, APreparationWaitingWhenTheContainerEndsStopsWhenItResumes)
{
    Completer<void> earlierTeardown; // a previous session's release, still running
    // Preparation waits for the chained teardown, which holds the session at a known point while
    // the container is destroyed.
    h.container->read(voiceFollowControllerProvider)->chainTeardown(earlierTeardown.future());
    auto session = h.open(host);
    h.settle();
    ASSERT_FALSE(session->isPrepared());
    // The container goes first and the wait ends afterwards, so the continuation runs with no
    // providers left to read.
    h.container.reset();
    earlierTeardown.complete();
    drainEvents();
    EXPECT_FALSE(session->isPrepared());
    // The host still exists here, so a preparation that carried on would have counted a showing.
    EXPECT_EQ(host.shown, 0);
}

TEST_F(PromptingSessionFlow, AnExitWaitingWhenTheContainerEndsFinishesWithoutIt)
{
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    // The future is dropped because only the countdown matters: it gives the exit a start that it
    // must first cancel.
    session->toggleVoiceFollow();
    ASSERT_TRUE(h.settleUntil([&] { return h.phaseOf(session) == PrompterStartPhase::countdown; }));
    const QFuture<void> exited = session->exitPrompterSession();
    ASSERT_FALSE(exited.isFinished()) << "the exit waits for the start's cancel";
    // The screen is disposed and the container destroyed while the exit is still waiting, in the
    // order a quit takes.
    session->dispose();
    h.container.reset();
    ASSERT_TRUE(h.advanceUntil([&] { return exited.isFinished(); }));
    // No stored exception: the exit ends normally although its container is gone.
    EXPECT_EQ(futureFailure(exited), nullptr);
    EXPECT_EQ(host.closes, 0) << "the screen had gone before";
}

TEST_F(PromptingSessionFlow, ExitLetsGoOfTheLoadedScriptAndTheNextOpenLoadsItAgain)
{
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return session->isPrepared(); }));
    const auto follow = h.container->read(voiceFollowControllerProvider);
    // A weak pointer, so that the test does not keep the client alive itself and expiry shows that
    // the last owner let go.
    const std::weak_ptr<AlignmentActorClient> client = follow->actorClient();
    ASSERT_FALSE(client.expired());
    ASSERT_TRUE(h.container->read(preparedScriptProvider));

    session->exitPrompterSession();
    ASSERT_TRUE(h.advanceUntil([&] { return !session->pendingExitFuture(); }));
    h.settle();
    // The actor, with its worker and compiled script, and the prepared script are gone.
    EXPECT_TRUE(client.expired());
    EXPECT_TRUE(h.workers.workers.last().terminated);
    EXPECT_FALSE(h.container->read(preparedScriptProvider));
    // Listening was never started in this session, so neither count has moved.
    EXPECT_EQ(h.analytics->ends, QStringList{QStringLiteral("exit pauses=0 resumes=0")});

    FakeHost secondHost;
    auto second = h.open(secondHost);
    ASSERT_TRUE(h.settleUntil([&] { return second->isPrepared(); }));
    // The controller is the same one as before the exit, now holding a new client.
    EXPECT_TRUE(follow->actorClient());
    EXPECT_TRUE(h.container->read(preparedScriptProvider));
    // The list keeps terminated workers too, so two entries mean one for each open.
    EXPECT_EQ(h.workers.workers.size(), 2);
}

TEST_F(PromptingSessionFlow, ALoadStillStartingItsActorWhenThePrompterClosesKeepsNothing)
{
    h.workers.reportPort = false; // the actor's start waits until the test answers
    auto session = h.open(host);
    // The worker exists but has not reported its port, so the load is caught halfway.
    ASSERT_TRUE(h.settleUntil([&] { return h.workers.workers.size() == 1; }));
    session->exitPrompterSession();
    host.mountedFlag = false; // the closed page goes
    ASSERT_TRUE(h.advanceUntil([&] { return !session->pendingExitFuture(); }));

    // The awaited answer arrives after the exit. The load resumes, finds its prompter closed and
    // must terminate the worker instead of storing its client or script.
    h.workers.workers[0].events.onMessage({{ActorNotice::startupPort, actorStartupPortHandle}});
    ASSERT_TRUE(h.settleUntil([&] { return h.workers.workers[0].terminated; }));
    h.settle();
    const auto follow = h.container->read(voiceFollowControllerProvider);
    EXPECT_FALSE(follow->actorClient());
    EXPECT_FALSE(h.container->read(preparedScriptProvider));
    EXPECT_FALSE(session->isPrepared());
    // Closing the prompter is no error, so the abandoned load must not show a message.
    EXPECT_TRUE(host.snackTexts().isEmpty());
}

// Uses its own harness, since the fixture's one comes with a script. The epoch is taken before the
// missing script ends the opening, which is why it is above zero although the session never
// becomes prepared.
TEST(PromptingSessionNoScript, ShowsTheMessageAndClosesAfterTakingAnEpoch)
{
    SessionHarness h(std::nullopt);
    FakeHost host;
    auto session = h.open(host);
    ASSERT_TRUE(h.settleUntil([&] { return host.closes == 1; }));
    EXPECT_EQ(host.snackTexts(), QStringList{QStringLiteral("No script selected")});
    EXPECT_EQ(host.closes, 1);
    EXPECT_GT(session->sessionEpochCopy(), 0);
    EXPECT_FALSE(session->isPrepared());
}

} // namespace
