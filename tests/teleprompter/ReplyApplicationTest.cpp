// Observation replies: staleness, classification, statistics, the monotone merge and staging.
#include "support/LogCapture.h"
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

TEST(ReplyApplicationTest, RepliesAreCheckedClassifiedAndMergedForward)
{
    // A VisualFocusState lists the locked, partial and predicted indices, then the script's total.
    // The committed focus and the visual focus have separate columns because they part ways: the
    // committed one can take smaller partial and predicted values from a reply, the visual one
    // does not.
    struct Case {
        const char *name;
        QList<AlignmentActorReply> replies;
        VisualFocusState committed;
        VisualFocusState visual;
        TeleprompterFollowOutcome counted;
        int failures;
        qint64 lastLedgerRevision;
    };
    // The timeout carries a position ahead of the start (30, 40, 60), so a focus that stays at 0,
    // 0, 48 shows that the position was ignored, while revision 7 is still recorded.
    AlignmentActorReply timeout = replyOf(7, {30, 40, 60, 500}, false, QStringLiteral("budget_exceeded"));
    timeout.publishEligibility = AlignmentPublishEligibility::unpublishableTimeout;
    // The forward merge takes the larger value field by field. With 100, 150, 180 on screen, a
    // reply of 110, 120, 130 shows 110, 150, 180. When the new total is 400, a predicted 480 is
    // cut to 400. A reply whose locked index is lower than the current one is ignored as a whole,
    // though its ledger revision still counts.
    const Case cases[] = {
        {"an equal ledger revision is applied",
         {replyOf(5, {10, 20, 50, 500}), replyOf(5, {12, 25, 52, 500})},
         {12, 25, 52, 500},
         {12, 25, 52, 500},
         TeleprompterFollowOutcome::commitLocked,
         0,
         5},
        {"a lower ledger revision is dropped",
         {replyOf(5, {10, 20, 50, 500}), replyOf(4, {15, 30, 60, 500})},
         {10, 20, 50, 500},
         {10, 20, 50, 500},
         TeleprompterFollowOutcome::commitLocked,
         0,
         5},
        {"a timed-out reply only raises the revision",
         {timeout},
         {0, 0, 48, 500},
         {0, 0, 48, 500},
         TeleprompterFollowOutcome::budgetExceeded,
         1,
         7},
        {"a smaller locked index changes nothing",
         {replyOf(2, {20, 30, 60, 500}), replyOf(3, {10, 80, 100, 500}, false, QStringLiteral("far_jump_span_hold"))},
         {20, 30, 60, 500},
         {20, 30, 60, 500},
         TeleprompterFollowOutcome::update,
         0,
         3},
        {"an accepted smaller locked index changes nothing either",
         {replyOf(2, {200, 230, 260, 500}), replyOf(3, {10, 12, 20, 500})},
         {200, 230, 260, 500},
         {200, 230, 260, 500},
         TeleprompterFollowOutcome::commitLocked,
         0,
         3},
        {"the visual partial never falls back",
         {replyOf(2, {100, 150, 180, 500}), replyOf(3, {110, 120, 130, 500})},
         {110, 120, 130, 500},
         {110, 150, 180, 500},
         TeleprompterFollowOutcome::commitLocked,
         0,
         3},
        {"predicted stays within the reply's total",
         {replyOf(2, {100, 150, 480, 500}), replyOf(3, {110, 120, 130, 400})},
         {110, 120, 130, 400},
         {110, 150, 400, 400},
         TeleprompterFollowOutcome::commitLocked,
         0,
         3},
        {"an unknown reason counts as an update",
         {replyOf(2, {0, 10, 40, 500}, false, QStringLiteral("tracking_rejected"))},
         {0, 10, 40, 500},
         {0, 10, 48, 500},
         TeleprompterFollowOutcome::update,
         0,
         2},
        {"no path is a failure",
         {replyOf(2, {0, 0, 48, 500}, false, QStringLiteral("no_path"))},
         {0, 0, 48, 500},
         {0, 0, 48, 500},
         TeleprompterFollowOutcome::noMatch,
         1,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, since the ledger revision, the failure count and the merged
        // focus all carry over from one reply to the next.
        FollowHarness h;
        h.start(englishScript(500));
        for (const AlignmentActorReply &reply : c.replies)
            h.answerNext(reply);
        auto controller = h.controller();
        EXPECT_EQ(h.read(alignmentFocusProvider), c.committed);
        EXPECT_EQ(h.read(visualFocusProvider), c.visual);
        // A lower bound, because a case with two accepted replies may count the same outcome
        // twice.
        EXPECT_GE(controller->trace().outcomeCount(c.counted), 1);
        EXPECT_EQ(controller->session().consecutiveFailures(), c.failures);
        EXPECT_EQ(controller->session().lastLedgerRevision(), c.lastLedgerRevision);
        // A reply that is dropped or timed out must still settle its request, or the controller
        // would go on waiting for it.
        EXPECT_EQ(controller->pendingActorRequestCount(), 0);
    }
}

// The checks have an order: acceptance wins over the coalesced flag, and the flag wins over the
// reason text. The first row sets all three and still counts as a commit; the second is coalesced
// although its reason is "x". Reasons are matched with case, so "Hold" falls through to a plain
// update.
TEST(ReplyApplicationTest, OutcomesFollowTheReplyFlagsAndReasons)
{
    struct Case {
        bool accepted;
        bool coalesced;
        const char *reason;
        TeleprompterFollowOutcome outcome;
    } cases[] = {
        {true, true, "coalesced", TeleprompterFollowOutcome::commitLocked},
        {false, true, "x", TeleprompterFollowOutcome::coalesced},
        {false, false, "coalesced", TeleprompterFollowOutcome::coalesced},
        {false, false, "budget_exceeded", TeleprompterFollowOutcome::budgetExceeded},
        {false, false, "no_window", TeleprompterFollowOutcome::noMatch},
        {false, false, "policy_rejected", TeleprompterFollowOutcome::reject},
        {false, false, "reject", TeleprompterFollowOutcome::reject},
        {false, false, "stale", TeleprompterFollowOutcome::staleGeneration},
        {false, false, "at_end", TeleprompterFollowOutcome::hold},
        {false, false, "hold", TeleprompterFollowOutcome::hold},
        {false, false, "Hold", TeleprompterFollowOutcome::update},
    };
    for (const Case &c : cases) {
        AlignmentActorReply reply = replyOf(1, {}, c.accepted, QString::fromLatin1(c.reason));
        reply.coalesced = c.coalesced;
        EXPECT_EQ(FollowReplyApplier::classifyFollowOutcome(reply), c.outcome) << c.reason;
    }
}

// An advance is counted when the locked index moves. The replies lock 10, 20 and 20 again, which
// gives two advances, although the third one still moves the partial index from 22 to 24.
TEST(ReplyApplicationTest, AcceptedAdvancesAreTracedAndCounted)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    h.answerNext(replyOf(1, {10, 12, 60, 500}));
    h.answerNext(replyOf(2, {20, 22, 70, 500}));
    h.answerNext(replyOf(3, {20, 24, 70, 500}));
    EXPECT_EQ(controller->session().stableAdvanceCount(), 2);
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::speechAdvance);
    EXPECT_EQ(h.read(visualFocusRevisionProvider), 1); // speech advances do not bump the revision
    const FollowLatencyTrace &trace = controller->trace();
    ASSERT_TRUE(trace.stageDurations(TeleprompterTraceStage::matchWorkerRequestSent,
                                     TeleprompterTraceStage::matchWorkerResponse));
    EXPECT_EQ(
        trace
            .stageDurations(TeleprompterTraceStage::matchWorkerRequestSent, TeleprompterTraceStage::matchWorkerResponse)
            ->count(),
        3);
    // The third reply is traced as a focus commit too, so this count follows the replies and not
    // the advances.
    EXPECT_EQ(trace.stageDurations(TeleprompterTraceStage::matchWorkerResponse, TeleprompterTraceStage::focusCommitted)
                  ->count(),
              3);
    ASSERT_TRUE(controller->traceRecorder().lastFocusTraceKey().has_value());
    // Taking the key also clears it, so one focus change cannot be attributed to the same
    // observation twice.
    EXPECT_EQ(controller->takeLastFocusTraceKey()->seq, 3);
    EXPECT_FALSE(controller->traceRecorder().lastFocusTraceKey().has_value());
    // Three observations leave six backlog samples, which works out at two for each.
    EXPECT_EQ(trace.actorBacklog().samples, 6);

    // An observation without a sequence number is aligned but leaves no trace events.
    const qint64 events = trace.totalEvents();
    SpeechObservation unnumbered = observationOf(QStringLiteral("this is"), 0, 64000);
    unnumbered.observationSequence.reset();
    h.observeAndAnswer(unnumbered, replyOf(4, {30, 32, 80, 500}));
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 30);
    EXPECT_EQ(trace.totalEvents(), events);
}

// Two ways for a reply to come too late: its epoch is old while the client is the same, or the
// client itself was replaced by a reload.
TEST(ReplyApplicationTest, RepliesOfAnotherEpochOrAFormerClientAreDropped)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    // Session and script revision are set to the controller's current values, so of the three only
    // the epoch, one too low, can cause the drop.
    AlignmentActorReply stale = replyOf(1, {40, 50, 90, 500});
    stale.sessionId = controller->sessionId();
    stale.scriptRevision = controller->scriptRevision();
    stale.alignmentEpoch = controller->alignmentEpoch() - 1;
    h.answerNext(stale);
    EXPECT_EQ(h.read(alignmentFocusProvider), (VisualFocusState{0, 0, 48, 500}));
    EXPECT_EQ(controller->trace().outcomeCount(TeleprompterFollowOutcome::staleGeneration), 1);

    // A reply that arrives after the script was reloaded belongs to the closed client.
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 9));
    // The observation has to go out before the reload and is left unanswered, so that a request is
    // still open when its client closes.
    drainEvents();
    ASSERT_EQ(h.load(englishScript(300)), QString());
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 300}));
    EXPECT_TRUE(h.workers.workers[0].terminated);
    // The open request ends as an error when its client is closed, and its outcome is counted
    // rather than lost.
    EXPECT_GE(controller->trace().outcomeCount(TeleprompterFollowOutcome::error), 1);
}

// While the user drags, replies go on updating the committed focus, but the visual focus is held
// back as one staged value. The release then publishes the latest position in a single change, so
// the text does not run through the ten positions in between.
TEST(ReplyApplicationTest, ADragStagesRepliesAndTheReleasePublishesOnce)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    int committedChanges = 0;
    int visualChanges = 0;
    auto committed = h.container->listen(alignmentFocusProvider, [&](auto &, auto &) { ++committedChanges; });
    auto visual = h.container->listen(visualFocusProvider, [&](auto &, auto &) { ++visualChanges; });
    controller->setUserDragging(true);
    EXPECT_TRUE(h.read(autoFollowSuspendedProvider));
    // The locked index goes from 10 to 100 in steps of 10, so each reply is a real change and the
    // committed listener fires ten times.
    for (int i = 1; i <= 10; ++i)
        h.answerNext(replyOf(i, {i * 10, i * 10 + 5, i * 10 + 40, 500}));
    EXPECT_EQ(committedChanges, 10);
    EXPECT_EQ(visualChanges, 0);
    ASSERT_TRUE(controller->viewport().stagedFocus().has_value());

    controller->setUserDragging(false, true);
    // The timers are flushed before counting, so that a publish the release puts off to a timer is
    // included.
    h.timers->flush();
    EXPECT_EQ(visualChanges, 1);
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{100, 105, 140, 500}));
    EXPECT_FALSE(h.read(autoFollowSuspendedProvider));
    EXPECT_FALSE(controller->viewport().stagedFocus().has_value());
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::speechAdvance);

    // Dragging and releasing with no reply in between flushes nothing.
    controller->setUserDragging(true);
    controller->setUserDragging(false, true);
    h.timers->flush();
    // The count stays at one because the earlier release emptied the stage; a second publish here
    // would mean that an old focus was shown again.
    EXPECT_EQ(visualChanges, 1);
}

TEST(ReplyApplicationTest, AnObservationTheShadowLedgerRefusesNeverReachesTheActor)
{
    FollowHarness h({.monotonicStartMicros = -5}); // the ledger refuses a negative receive time
    h.start(englishScript(500));
    // The capture starts after the load, so the warning it finds comes from the ingest below.
    LogCapture log;
    h.controller()->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 1));
    drainEvents();
    // The shadow ledger stands before the actor: when it refuses an observation, no worker request
    // is made and the refusal shows up as a logged warning.
    EXPECT_TRUE(h.workers.observations.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[AlignmentV2][shadow] ingest rejected: "), LogLevel::warning))
        << log.lines(LogLevel::warning).join('\n').toStdString();
}

TEST(ReplyApplicationTest, TheControllerHearsTheSpeechSessionsResults)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    EXPECT_FALSE(h.read(highlightsActivatedProvider));
    // Loading a script leaves the highlights off; it is the recogniser's change to listening that
    // turns them on, without a call to the controller.
    h.container->notifier(speechRecognitionStateProvider)->setState(SpeechRecognitionState::listening);
    EXPECT_TRUE(h.read(highlightsActivatedProvider));
    // Disposal ends the worker and lets go of the client. An observation that arrives afterwards
    // has to be ignored quietly, since there is no actor left to take it.
    controller->dispose();
    EXPECT_TRUE(controller->isDisposed());
    EXPECT_FALSE(controller->actorClient());
    EXPECT_TRUE(h.workers.workers[0].terminated);
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 1));
    drainEvents();
    EXPECT_TRUE(h.workers.observations.isEmpty());
}

} // namespace
