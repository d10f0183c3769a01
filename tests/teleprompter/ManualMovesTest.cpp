// Manual sync, rewind, reset and stop keeping the highlight.
#include "support/teleprompter/FollowTestSupport.h"

#include "teleprompter/follow/FollowPositions.h"

using namespace followtest;

namespace {

AlignmentControlEvent eventOf(const QVariantMap &request)
{
    // Turns the nested map back into a typed event, so tests compare whole events. A request
    // without an "event" entry yields an empty map here.
    return readControlEventMap(request.value(QStringLiteral("event")).toMap());
}

TEST(ManualMovesTest, ASyncJumpsClampsAndTellsTheActor)
{
    struct Case {
        // The expected focus: locked and partial both sit at the clamped index, and the prediction
        // runs 48 further, capped at the script length. So 100 predicts to 148, 900 is cut to 500
        // with no room ahead, and -5 becomes 0.
        qint64 index;
        VisualFocusState focus;
    } cases[] = {{100, {100, 100, 148, 500}}, {900, {500, 500, 500, 500}}, {-5, {0, 0, 48, 500}}};
    for (const Case &c : cases) {
        // A new harness for each case, so that the request list holds just this sync.
        FollowHarness h;
        h.start(englishScript(500));
        auto controller = h.controller();
        const qint64 epoch = controller->alignmentEpoch();
        const int revision = h.read(visualFocusRevisionProvider);
        controller->syncToCharIndex(c.index);
        EXPECT_EQ(h.read(visualFocusProvider), c.focus) << c.index;
        EXPECT_EQ(h.read(alignmentFocusProvider), c.focus);
        EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::manualSync);
        EXPECT_EQ(h.read(visualFocusRevisionProvider), revision + 1);
        EXPECT_TRUE(h.read(highlightsActivatedProvider));
        // The new epoch marks replies to earlier requests as out of date; the ledger has to move
        // with it.
        EXPECT_EQ(controller->alignmentEpoch(), epoch + 1);
        EXPECT_EQ(controller->shadowLedger()->alignmentEpoch(), epoch + 1);
        // The request reaches the fake workers, and their answer comes back, through the event
        // loop.
        drainEvents();
        const QList<QVariantMap> epochs = h.workers.requestsOfType(QStringLiteral("epoch"));
        ASSERT_EQ(epochs.size(), 1);
        // The actor is told the clamped position, not the index that was passed in.
        EXPECT_EQ(eventOf(epochs[0]), AlignmentControlEvent(ManualAnchorControlEvent{c.focus.lockedCharIndex}));
        EXPECT_EQ(epochs[0].value("alignmentEpoch").toLongLong(), epoch + 1);
        // The actor's answer is applied and cannot move the focus back.
        EXPECT_EQ(h.read(visualFocusProvider), c.focus);
    }
}

TEST(ManualMovesTest, AHintBeyondThePredictionJumpsToItsPhrase)
{
    FollowHarness h;
    const QString text = englishScript(500);
    h.start(text);
    auto controller = h.controller();
    // After a sync to 0 the prediction ends at 48. The hint 300 is beyond it, so the lock goes to
    // the start of the phrase before 300 instead of to 0.
    controller->syncToCharIndex(0, 300);
    const qint64 phrase = phraseStartBefore(text, 300);
    // Guards the test itself: a phrase starting within the first 48 characters would not show that
    // the jump left the predicted range.
    ASSERT_GT(phrase, 48);
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, phrase);
    // A hint within the prediction keeps the sentence start.
    controller->syncToCharIndex(100, 120);
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 100);
}

TEST(ManualMovesTest, RewindGoesBackFifteenSecondsOfSpeech)
{
    FollowHarness h;
    const QString text = englishScript(2000);
    h.start(text);
    auto controller = h.controller();
    const int words = scriptWordCount(*h.read(preparedScriptProvider));
    const qint64 atRate4 = rewindDistance(2000, words, 0.0);
    // With no measured rate, four words a second for 15 seconds make 60 words, turned into
    // characters by this script's average word length.
    EXPECT_EQ(atRate4, roundHalfAway(60.0 * 2000 / words));
    controller->syncToCharIndex(1500);
    controller->rewindBySpeechRate();
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 1500 - atRate4);
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::manualSync);
    // Two words in 1,000,000 microseconds give a rate of 2.0, so the next rewind covers 30 words
    // instead of 60.
    h.read(speechRateProvider)->addSpeechRateSample(2, 1'000'000);
    controller->rewindBySpeechRate();
    // The second rewind starts from where the first one ended, so the distances add up.
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 1500 - atRate4 - rewindDistance(2000, words, 2.0));
    // More than enough steps to pass the beginning; the position stops at 0.
    for (int i = 0; i < 10; ++i)
        controller->rewindBySpeechRate();
    EXPECT_EQ(h.read(visualFocusProvider).lockedCharIndex, 0);
}

TEST(ManualMovesTest, RewindDistanceFallsBackToFourWordsOfFourCharacters)
{
    // Without a word count a word is taken as four characters: 4 × 15 × 4 = 240. A rate of zero or
    // below falls back to four words a second.
    EXPECT_EQ(rewindDistance(0, 0, 0.0), 240);
    EXPECT_EQ(rewindDistance(500, 0, -1.0), 240);
    // 500 characters in 100 words make 5 per word: 60 × 5 = 300, and at a rate of 2.5, 37.5 × 5 =
    // 187.5.
    EXPECT_EQ(rewindDistance(500, 100, 0.0), 300);
    EXPECT_EQ(rewindDistance(500, 100, 2.5), 188); // 187.5 rounds away from zero
}

TEST(ManualMovesTest, StopKeepsTheHighlightAndDropsRepliesSentBeforeIt)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    // The answer is set up before the observation is sent, and moves the focus when the events are
    // drained.
    h.answerNext(replyOf(1, {50, 60, 90, 500}));
    controller->ingestObservationForAlignment(observationOf(QStringLiteral("world"), 10, 300000));
    drainEvents();
    const int revision = h.read(visualFocusRevisionProvider);
    controller->stopListeningKeepHighlight();
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{50, 60, 90, 500}));
    EXPECT_EQ(h.read(renderedFocusProvider), (VisualFocusState{50, 60, 90, 500}));
    // The revision goes up although the focus has not changed.
    EXPECT_EQ(h.read(visualFocusRevisionProvider), revision + 1);
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::resetOrScriptChange);
    drainEvents();
    const QList<QVariantMap> epochs = h.workers.requestsOfType(QStringLiteral("epoch"));
    ASSERT_EQ(epochs.size(), 1);
    EXPECT_EQ(eventOf(epochs[0]), AlignmentControlEvent(ResetControlEvent{QStringLiteral("stop")}));
    // The reset carries the locked position, so the actor goes on from 50 rather than from the
    // start.
    EXPECT_EQ(epochs[0].value("charIndex").toLongLong(), 50);

    // The reply to the observation sent before the stop carries the old epoch.
    AlignmentActorReply late = replyOf(5, {80, 90, 120, 500});
    // Session and script revision are current, which leaves the old epoch as the reason for
    // dropping the reply.
    late.sessionId = controller->sessionId();
    late.scriptRevision = controller->scriptRevision();
    late.alignmentEpoch = controller->alignmentEpoch() - 1;
    h.workers.answerObservation(late);
    drainEvents();
    EXPECT_EQ(h.read(alignmentFocusProvider).lockedCharIndex, 50);
    EXPECT_EQ(controller->trace().outcomeCount(TeleprompterFollowOutcome::staleGeneration), 1);
}

TEST(ManualMovesTest, ResetReturnsToTheStart)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    controller->syncToCharIndex(200);
    controller->resetFollowPosition();
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 500}));
    EXPECT_EQ(h.read(visualFocusSourceProvider), VisualFocusUpdateSource::resetOrScriptChange);
    EXPECT_FALSE(h.read(highlightsActivatedProvider));
    drainEvents();
    const QList<QVariantMap> epochs = h.workers.requestsOfType(QStringLiteral("epoch"));
    // The first request belongs to the sync and the second to the reset.
    ASSERT_EQ(epochs.size(), 2);
    EXPECT_EQ(eventOf(epochs[1]), AlignmentControlEvent(ResetControlEvent{QStringLiteral("user")}));
    EXPECT_EQ(epochs[1].value("charIndex").toLongLong(), 0);
    // Checked again after the events have run: the actor's answers leave the focus at the start.
    EXPECT_EQ(h.read(visualFocusProvider), (VisualFocusState{0, 0, 48, 500}));
}

TEST(ManualMovesTest, WithoutAScriptOnlyResetMovesTheEpoch)
{
    FollowHarness h;
    auto controller = h.controller();
    controller->syncToCharIndex(10);
    controller->rewindBySpeechRate();
    // Sync and rewind return without effect when there is no script, so no epoch is used up.
    EXPECT_EQ(controller->alignmentEpoch(), 0);
    EXPECT_EQ(h.read(visualFocusProvider), VisualFocusState{});
    controller->resetFollowPosition();
    // The reset moves the epoch even so, but neither the focus nor its revision.
    EXPECT_EQ(controller->alignmentEpoch(), 1);
    EXPECT_EQ(h.read(visualFocusProvider), VisualFocusState{});
    EXPECT_EQ(h.read(visualFocusRevisionProvider), 0);
}

} // namespace
