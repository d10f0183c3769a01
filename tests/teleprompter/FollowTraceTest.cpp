// The follow latency trace: stage pairs, staleness, bounded maps and rings, backlog.
#include "teleprompter/follow/FollowLatencyTrace.h"

#include <gtest/gtest.h>

using Stage = TeleprompterTraceStage;

namespace {

TraceEvent at(Stage stage, TraceKey key, qint64 micros)
{
    return TraceEvent{stage, key, micros};
}

TEST(FollowTraceTest, DurationsRunFromTheLatestPredecessorOfTheSameKey)
{
    FollowLatencyTrace trace;
    // The fields are session, sequence, generation and window end, as the toString check at the
    // end of this test spells out.
    const TraceKey key{1, 7, 2, 16000};
    trace.recordTraceEvent(at(Stage::decodeStarted, key, 100));
    trace.recordTraceEvent(at(Stage::audioWindowEnd, key, 250));
    trace.recordTraceEvent(at(Stage::partialEmitted, key, 400));
    ASSERT_TRUE(trace.stageDurations(Stage::audioWindowEnd, Stage::partialEmitted));
    // Both earlier stages could precede the partial. The later one, at 250, is taken, so 400 - 250
    // = 150 is stored and the pair starting at 100 gets no entry.
    EXPECT_EQ(trace.stageDurations(Stage::audioWindowEnd, Stage::partialEmitted)->values(), QList<qint64>{150});
    EXPECT_FALSE(trace.stageDurations(Stage::decodeStarted, Stage::partialEmitted));

    // Equal times: the first predecessor in the table wins.
    const TraceKey tie{1, 8, 2, 32000};
    trace.recordTraceEvent(at(Stage::decodeStarted, tie, 500));
    trace.recordTraceEvent(at(Stage::audioWindowEnd, tie, 500));
    trace.recordTraceEvent(at(Stage::partialEmitted, tie, 600));
    // The tie at 500 is measured from decodeStarted: 600 - 500 = 100.
    EXPECT_EQ(trace.stageDurations(Stage::decodeStarted, Stage::partialEmitted)->values(), QList<qint64>{100});

    // A predecessor recorded under another key measures nothing.
    trace.recordTraceEvent(at(Stage::matchWorkerRequestSent, TraceKey{1, 9, 2, 0}, 700));
    trace.recordTraceEvent(at(Stage::matchWorkerResponse, TraceKey{1, 10, 2, 0}, 900));
    EXPECT_FALSE(trace.stageDurations(Stage::matchWorkerRequestSent, Stage::matchWorkerResponse));
    // A time before the predecessor's measures nothing either.
    trace.recordTraceEvent(at(Stage::focusCommitted, key, 50));
    trace.recordTraceEvent(at(Stage::scrollTarget, key, 40));
    EXPECT_FALSE(trace.stageDurations(Stage::focusCommitted, Stage::scrollTarget));
    // Three, three, two and two: events that measured nothing are still counted.
    EXPECT_EQ(trace.totalEvents(), 10);
    EXPECT_EQ(trace.stageCount(Stage::partialEmitted), 2);
    EXPECT_EQ(TraceEvent({Stage::scrollTarget, TraceKey{1, 2, 3, 4}, 5}).toString(),
              QStringLiteral("TraceEvent(scrollTarget TraceKey(session=1 seq=2 gen=3 winEnd=4) @5us)"));
}

TEST(FollowTraceTest, AnOlderGenerationIsStaleAndALowerSequenceOutOfOrder)
{
    FollowLatencyTrace trace;
    trace.recordTraceEvent(at(Stage::partialEmitted, TraceKey{1, 5, 3, 0}, 10));
    // A higher sequence doesn't help: session 1 has reached generation 3, so a generation 2 event
    // is counted as stale and no times are stored for its key.
    const TraceKey stale{1, 6, 2, 0};
    trace.recordTraceEvent(at(Stage::partialEmitted, stale, 20));
    EXPECT_EQ(trace.staleEvents(), 1);
    EXPECT_EQ(trace.stageTimes(stale), nullptr);
    // Same generation but sequence 4 after 5, so it counts as out of order and not as stale.
    trace.recordTraceEvent(at(Stage::partialEmitted, TraceKey{1, 4, 3, 0}, 30));
    EXPECT_EQ(trace.outOfOrderEvents(), 1);
    EXPECT_EQ(trace.staleEvents(), 1);
    // Another session has its own generations.
    trace.recordTraceEvent(at(Stage::partialEmitted, TraceKey{2, 1, 1, 0}, 40));
    EXPECT_EQ(trace.staleEvents(), 1);
}

TEST(FollowTraceTest, RingsKeepTheLast512DurationsAndMapsTheLast64Keys)
{
    FollowLatencyTrace trace;
    // The values 0 to 512 are one more than the ring holds, so 0 drops out and 1 to 512 remain.
    for (int i = 0; i < 513; ++i)
        trace.recordStageDuration(Stage::scrollTarget, Stage::postFrameAfterScrollDispatch, i);
    const QList<qint64> kept = trace.stageDurations(Stage::scrollTarget, Stage::postFrameAfterScrollDispatch)->values();
    ASSERT_EQ(kept.size(), 512);
    EXPECT_EQ(kept.first(), 1);
    EXPECT_EQ(kept.last(), 512);

    for (int seq = 0; seq < 64; ++seq)
        trace.recordTraceEvent(at(Stage::partialEmitted, TraceKey{1, seq, 1, 0}, seq));
    // A lookup counts as use, so even an assertion changes which key goes next. Without this one,
    // the 65th key would push out sequence 0 instead of 1.
    EXPECT_NE(trace.stageTimes(TraceKey{1, 0, 1, 0}), nullptr); // read: now the newest
    trace.recordTraceEvent(at(Stage::partialEmitted, TraceKey{1, 64, 1, 0}, 64));
    EXPECT_EQ(trace.trackedKeyCount(), 64);
    EXPECT_NE(trace.stageTimes(TraceKey{1, 0, 1, 0}), nullptr);
    EXPECT_EQ(trace.stageTimes(TraceKey{1, 1, 1, 0}), nullptr); // the least recently used went
}

TEST(FollowTraceTest, BacklogSamplesTellWhetherTheQueueIsSteadyOrFalling)
{
    FollowLatencyTrace trace;
    QList<bool> steady;
    // Each depth is compared with the one before it: 5 after 3 is a rise, 5 after 5 is steady, 2
    // after 5 is a fall. The first sample has nothing to compare with and counts as steady. The
    // maximum stays at 5 after the queue has shrunk.
    for (const int depth : {3, 5, 5, 2}) {
        trace.recordActorBacklog(depth);
        steady.append(trace.actorBacklog().steadyOrFalling);
    }
    EXPECT_EQ(steady, (QList<bool>{true, false, true, true}));
    EXPECT_EQ(trace.actorBacklog().maximum, 5);
    EXPECT_EQ(trace.actorBacklog().current, 2);
    EXPECT_EQ(trace.actorBacklog().samples, 4);
}

TEST(FollowTraceTest, NegativeArgumentsAreRejectedByName)
{
    FollowLatencyTrace trace;
    // Caught by hand because the test also checks which argument the exception names; FAIL covers
    // the case where nothing is thrown.
    try {
        trace.recordStageDuration(Stage::decodeStarted, Stage::partialEmitted, -1);
        FAIL();
    } catch (const TraceArgumentError &e) {
        EXPECT_EQ(e.name(), QStringLiteral("durationMicros"));
        EXPECT_EQ(e.message(), QStringLiteral("must be >= 0"));
    }
    try {
        trace.recordActorBacklog(-2);
        FAIL();
    } catch (const TraceArgumentError &e) {
        EXPECT_EQ(e.name(), QStringLiteral("current"));
        EXPECT_EQ(e.message(), QStringLiteral("must be >= 0"));
    }
    // The bad depth is refused before anything is recorded, so the sample count is still 0.
    EXPECT_EQ(trace.actorBacklog().samples, 0);
}

} // namespace
