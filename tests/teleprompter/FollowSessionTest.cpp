// The alignment session's identity, its client and requests, and the teardown chain.
#include "support/teleprompter/FollowTestSupport.h"

#include "language/ChineseLanguagePack.h"
#include "teleprompter/follow/FollowClock.h"

using namespace followtest;

namespace {

TEST(FollowSessionTest, ANewSessionRetiresTheClientAndStartsAtRevisionZero)
{
    auto session = std::make_shared<FollowSession>();
    auto client = std::make_shared<AlignmentActorClient>(ScriptContent{}, std::make_shared<ChineseLanguagePack>(),
                                                         AlignmentActorLimits{}, nullptr);
    // The script, the failure and the open request give the session something to lose, so the
    // zeros checked later come from the reset and not from a fresh object.
    session->installScript(client, 3, 7);
    session->noteFailedAlignment();
    Completer<void> request;
    session->trackActorRequest(request.future());
    ASSERT_EQ(session->pendingActorRequestCount(), 1);

    // The epoch is advanced before the reset, so that the session name and the new ledger both
    // come out with the number 1.
    EXPECT_EQ(session->advanceSessionEpoch(), 1);
    session->resetForNewSession();
    EXPECT_FALSE(session->actorClient());
    // The test's own pointer keeps the client alive, which shows that the session closes it and
    // doesn't merely let go of it.
    EXPECT_TRUE(client->isClosed());
    EXPECT_EQ(session->scriptRevision(), 0);
    EXPECT_EQ(session->alignmentEpoch(), 1);
    EXPECT_EQ(session->sessionId(), QStringLiteral("teleprompter-session-1"));
    EXPECT_EQ(session->lastLedgerRevision(), -1);
    EXPECT_EQ(session->consecutiveFailures(), 0);
    EXPECT_EQ(session->pendingActorRequestCount(), 0);
    ASSERT_TRUE(session->shadowLedger());
    EXPECT_EQ(session->shadowLedger()->alignmentEpoch(), 1);
    // The request ends after the session has forgotten it; draining lets that late completion run
    // while the session still exists.
    request.complete();
    drainEvents();
}

TEST(FollowSessionTest, ARequestIsTrackedUntilItEnds)
{
    auto session = std::make_shared<FollowSession>();
    // A future that has already finished is not counted at all.
    session->trackActorRequest(readyFuture());
    EXPECT_EQ(session->pendingActorRequestCount(), 0);
    Completer<void> answered;
    Completer<void> failed;
    session->trackActorRequest(answered.future());
    session->trackActorRequest(failed.future());
    EXPECT_EQ(session->pendingActorRequestCount(), 2);
    answered.complete();
    // Failure ends the tracking just as an answer does; otherwise failed requests would stay in
    // the pending count. The events must be drained before the count drops.
    failed.completeError(std::make_exception_ptr(StateError(QStringLiteral("boom"))));
    drainEvents();
    EXPECT_EQ(session->pendingActorRequestCount(), 0);
}

TEST(FollowSessionTest, TeardownWorkIsChainedAndAwaitedIgnoringErrors)
{
    auto session = std::make_shared<FollowSession>();
    Completer<void> first;
    Completer<void> second;
    session->chainTeardown(first.future());
    session->chainTeardown(second.future());
    // Taken after both steps were chained, so it covers both. The first step's error neither cuts
    // the wait short nor reaches the waiter.
    const QFuture<void> waited = session->awaitPendingTeardown();
    first.completeError(std::make_exception_ptr(StateError(QStringLiteral("boom"))));
    drainEvents();
    EXPECT_FALSE(waited.isFinished()); // the second step still runs
    second.complete();
    ASSERT_TRUE(waitUntil([&] { return waited.isFinished(); }));
    EXPECT_EQ(futureError(waited), QString());
    // With no teardown left to wait for, the future still completes, so callers need no check of
    // their own.
    const QFuture<void> nothing = session->awaitPendingTeardown();
    EXPECT_TRUE(waitUntil([&] { return nothing.isFinished(); }));
}

TEST(FollowClockTest, TheWallClockIsReadAgainAfterATenthOfASecond)
{
    const QDateTime start(QDate(2025, 1, 1), QTime(12, 0));
    auto clock = std::make_shared<FakeClock>(start);
    const FollowClock follow(clock);
    const qint64 startMicros = start.toMSecsSinceEpoch() * 1000;
    // This first reading caches the wall time together with the monotonic time it was taken at.
    EXPECT_EQ(follow.nowMicros(), startMicros);
    clock->setNow(start.addSecs(3600)); // the wall clock jumps, the monotonic one does not
    clock->advanceMs(50);
    EXPECT_EQ(follow.nowMicros(), startMicros + 50'000); // the cached wall time, moved on
    clock->advanceMs(50);
    // The second 50 ms make 100 since the cached reading, so the wall clock is read again. The
    // jump of 3600 seconds now shows, plus the 100 ms that have passed.
    EXPECT_EQ(follow.nowMicros(), startMicros + 3600'000'000 + 100'000);
}

} // namespace
