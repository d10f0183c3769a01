// Actor failures after installation: one restart per load, re-anchored at the committed index.
#include "support/LogCapture.h"
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

TEST(ActorRecoveryTest, TheFirstCrashRestartsAtTheCommittedIndexTheSecondFails)
{
    // The reply locks character 42 with the partial end at 45; the restart must go back to 42, the
    // committed index, and not to 45.
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    h.answerNext(replyOf(1, {42, 45, 90, 500}));
    // Seeded with the current value because the listener adds just the changes that follow; the
    // expected list below therefore begins with ready.
    QList<AlignmentActorHealth> health{h.read(alignmentActorHealthProvider)};
    auto subscription = h.container->listen(
        alignmentActorHealthProvider,
        [&](const AlignmentActorHealth &, const AlignmentActorHealth &next) { health.append(next); });
    DeveloperLogCapture developer;
    const qint64 epoch = controller->alignmentEpoch();

    h.workers.crash(0);
    ASSERT_TRUE(waitUntil([&] { return h.read(alignmentActorHealthProvider) == AlignmentActorHealth::ready; }));
    // Workers stay in the list after a crash, so the replacement is found at index 1 and a size of
    // 2 means one restart.
    ASSERT_EQ(h.workers.workers.size(), 2);
    EXPECT_EQ(controller->alignmentEpoch(), epoch + 1);
    const QList<QVariantMap> &replacement = h.workers.workers[1].requests;
    // The replacement gets exactly two messages, in this order: a session begun under the raised
    // epoch, then an anchor at 42 expressed as a manual anchor event. Without the second it would
    // have no word of where the reader was.
    ASSERT_EQ(replacement.size(), 2);
    EXPECT_EQ(replacement[0].value("type"), "beginSession");
    EXPECT_EQ(replacement[0].value("alignmentEpoch").toLongLong(), epoch + 1);
    EXPECT_EQ(replacement[1].value("type"), "epoch");
    EXPECT_EQ(replacement[1].value("charIndex").toLongLong(), 42);
    EXPECT_EQ(readControlEventMap(replacement[1].value("event").toMap()),
              AlignmentControlEvent(ManualAnchorControlEvent{42}));
    // The ledger has to move to the new epoch together with the controller and the worker.
    EXPECT_EQ(controller->shadowLedger()->alignmentEpoch(), epoch + 1);

    // The recovered actor follows on.
    h.answerNext(replyOf(1, {60, 62, 100, 500}));
    EXPECT_EQ(h.read(alignmentFocusProvider).lockedCharIndex, 60);

    // The second crash hits the replacement, at index 1, within the same load. The single restart
    // is used up, so health goes straight from ready to failed, with no further recovering step
    // and no third worker.
    h.workers.crash(1);
    drainEvents();
    EXPECT_EQ(health, (QList<AlignmentActorHealth>{AlignmentActorHealth::ready, AlignmentActorHealth::recovering,
                                                   AlignmentActorHealth::ready, AlignmentActorHealth::failed}));
    EXPECT_EQ(h.workers.workers.size(), 2);
    EXPECT_FALSE(controller->actorClient());
    // Two lines belong to the first crash and its recovery, one to the second crash, which has no
    // recovery line after it.
    ASSERT_EQ(developer.lines.size(), 3);
    EXPECT_EQ(developer.lines[0].message, QStringLiteral("actor unavailable: crashed"));
    EXPECT_EQ(developer.lines[0].level, 1000);
    EXPECT_EQ(developer.lines[0].name, QStringLiteral("Oratelle.Alignment"));
    EXPECT_EQ(developer.lines[1].message, QStringLiteral("actor recovered at confirmed checkpoint"));
    EXPECT_EQ(developer.lines[2].message, QStringLiteral("actor unavailable: crashed"));

    // Nothing is forwarded until the next load, which is the only way back.
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 5, 90000));
    drainEvents();
    EXPECT_TRUE(h.workers.observations.isEmpty());
    // A load installs a new client and sets the attempt count back to 0, so the new script has its
    // own single restart.
    ASSERT_EQ(h.load(englishScript(400)), QString());
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::ready);
    EXPECT_EQ(controller->session().recoveryAttempts(), 0);
}

TEST(ActorRecoveryTest, AFailureOfAClientThatIsNoLongerCurrentChangesNothing)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    const auto installed = controller->actorClient();
    const qint64 epoch = controller->alignmentEpoch();
    // Built by hand and not installed, so it differs from the controller's client by identity
    // although it shares the language pack. The loader is told of its crash directly, as a late
    // report from a replaced client would arrive.
    AlignmentActorClient stranger(ScriptContent{}, installed->languagePack(), AlignmentActorLimits{}, {});
    controller->loader().onAlignmentActorUnavailable(&stranger,
                                                     AlignmentActorUnavailable(AlignmentActorFailureReason::crashed));
    drainEvents();
    EXPECT_EQ(controller->actorClient(), installed);
    EXPECT_EQ(controller->alignmentEpoch(), epoch);
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::ready);
}

TEST(ActorRecoveryTest, AnUnansweredRequestTimesOutAndARestartThatCannotStartFails)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    LogCapture log;
    DeveloperLogCapture developer;
    // This observation is left unanswered, which gives the 15 second timeout below a request to
    // expire.
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("hello"), 1));
    drainEvents();
    // Has to be set before time moves, because the timeout itself launches the replacement.
    h.workers.reportPort = false; // the replacement never starts
    h.timers->advanceMs(15000);
    drainEvents();
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::recovering);
    EXPECT_TRUE(log.contains(QStringLiteral("[AlignmentV2][cutover] actor observation rejected: "), LogLevel::warning));
    EXPECT_EQ(controller->trace().outcomeCount(TeleprompterFollowOutcome::error), 1);
    // The lost request leaves the focus where the load put it: nothing locked, and 48 characters
    // of English lead in a script of 500.
    EXPECT_EQ(h.read(alignmentFocusProvider), (VisualFocusState{0, 0, 48, 500}));

    // The replacement has not reported in after another ten seconds, so recovery gives up. That is
    // logged at level 2000 against 1000 for the timeout, and the half-started worker is
    // terminated.
    h.timers->advanceMs(10000);
    ASSERT_TRUE(waitUntil([&] { return h.read(alignmentActorHealthProvider) == AlignmentActorHealth::failed; }));
    ASSERT_EQ(developer.lines.size(), 2);
    EXPECT_EQ(developer.lines[0].message, QStringLiteral("actor unavailable: requestTimeout"));
    EXPECT_EQ(developer.lines[1].message, QStringLiteral("actor recovery failed"));
    EXPECT_EQ(developer.lines[1].level, 2000);
    EXPECT_TRUE(h.workers.workers[1].terminated);
}

TEST(ActorRecoveryTest, AResetDuringTheRestartAbandonsIt)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    // Events are not drained between the crash and the reset, so the reset lands while the
    // replacement is still starting.
    h.workers.crash(0);
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::recovering);
    controller->resetAlignmentSession();
    drainEvents();
    EXPECT_FALSE(controller->actorClient());
    // An abandoned restart ends in idle, not failed, and the worker that was already launched for
    // it is terminated.
    EXPECT_EQ(h.read(alignmentActorHealthProvider), AlignmentActorHealth::idle);
    ASSERT_EQ(h.workers.workers.size(), 2);
    EXPECT_TRUE(h.workers.workers[1].terminated);
}

} // namespace
