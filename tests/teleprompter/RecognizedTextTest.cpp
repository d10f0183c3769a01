// Recognised partials (activity, trace stages) and speech-rate sampling from replies.
#include "support/teleprompter/FollowTestSupport.h"

using namespace followtest;

namespace {

// Sends a blank partial, a full one and two without a sequence number to the controller, and reads
// the effects from its trace, steering and speech rate.
TEST(RecognizedTextTest, APartialMarksItsTraceStagesAndActivity)
{
    FollowHarness h;
    h.start(englishScript(500));
    auto controller = h.controller();
    // A reference to the controller's own trace, so the later checks see events added after this
    // line.
    const FollowLatencyTrace &trace = controller->trace();

    // Text of blanks only must be dropped before it leaves a trace event or selects a decode
    // profile.
    SpeechObservation blank = observationOf(QStringLiteral("   "), 1);
    controller->handleRecognizedText(blank);
    EXPECT_EQ(trace.totalEvents(), 0);
    EXPECT_FALSE(controller->steering().currentDecodeProfile().has_value());

    SpeechObservation partial = observationOf(QStringLiteral(" hello "), 1);
    // The audio window ends at 900,000 and the partial is emitted at 1,000,000, which gives the
    // 100,000 expected below. The decode start isn't given; it follows from the emission less the
    // 70,000 of decoding, that is 930,000.
    partial.audioWindowEndMonotonicMicros = 900'000;
    partial.emittedAtMonotonicMicros = 1'000'000;
    partial.decodeDurationMicros = 70'000;
    controller->handleRecognizedText(partial);
    EXPECT_EQ(trace.stageCount(TeleprompterTraceStage::audioWindowEnd), 1);
    EXPECT_EQ(trace.stageCount(TeleprompterTraceStage::partialPublished), 1);
    EXPECT_EQ(
        trace.stageDurations(TeleprompterTraceStage::audioWindowEnd, TeleprompterTraceStage::partialEmitted)->values(),
        QList<qint64>{100'000});
    EXPECT_EQ(
        trace.stageDurations(TeleprompterTraceStage::decodeStarted, TeleprompterTraceStage::partialEmitted)->values(),
        QList<qint64>{70'000});
    EXPECT_TRUE(controller->steering().vadActive());
    EXPECT_EQ(controller->steering().currentDecodeProfile(), RealtimeDecodeProfile::responsive);
    EXPECT_TRUE(controller->speechRate().hasSpeechRateAnchor());

    // Results without a sequence number get local ones, kept across sessions.
    SpeechObservation unnumbered = observationOf(QStringLiteral("world"), 0);
    // Empties the optional; the 0 passed above would otherwise count as a number.
    unnumbered.observationSequence.reset();
    controller->handleRecognizedText(unnumbered);
    controller->resetAlignmentSession();
    controller->handleRecognizedText(unnumbered);
    // One number before the reset and one after it make 2; a counter restarted by the reset would
    // stand at 1.
    EXPECT_EQ(controller->feed().localObservationCounter(), 2);
}

// Any one of three things keeps a partial from raising the activity boost: an idle decode, an idle
// origin, or a signal saying that nobody speaks. Without such a signal the recognised text itself
// counts as activity.
TEST(RecognizedTextTest, OnlyActivePartialsExtendTheActivityBoost)
{
    struct Case {
        const char *name;
        bool idleDecode;
        SpeechObservationOrigin origin;
        bool signal;
        const char *reason;
    } cases[] = {
        {"idle decode", true, SpeechObservationOrigin::active, false, "idle"},
        {"idle origin", false, SpeechObservationOrigin::idle, false, "idle"},
        {"signal without speech", false, SpeechObservationOrigin::active, true, "idle"},
        {"no signal", false, SpeechObservationOrigin::active, false, "partialActivityBoost"},
    };
    for (const Case &c : cases) {
        // A new harness for each row, so a boost from one row can't carry over into the next.
        FollowHarness h;
        h.start(englishScript(500));
        auto controller = h.controller();
        SpeechObservation partial = observationOf(QStringLiteral("hello"), 1);
        partial.usedIdleDecode = c.idleDecode;
        partial.observationOrigin = c.origin;
        partial.hasSpeechActivitySignal = c.signal;
        // False in all rows, but it has a say only where hasSpeechActivitySignal is true; the last
        // row shows that it is ignored otherwise.
        partial.speechActive = false;
        controller->handleRecognizedText(partial);
        // The reason is set when a profile is chosen, so a choice has to be made before reading
        // it.
        controller->steering().chooseDecodeProfile();
        EXPECT_EQ(controller->steering().decodeProfileReason(), QString::fromLatin1(c.reason)) << c.name;
    }
}

// Moves the matched end through a text of 21 words on a fake clock. A sample is words gained
// divided by time since the anchor, and is kept only when enough was measured and the rate is
// plausible.
TEST(RecognizedTextTest, SpeechRateSamplesNeedEnoughTimeAndPlausibleRates)
{
    FollowHarness h;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen "
                                        "fourteen fifteen sixteen seventeen eighteen nineteen twenty twentyone");
    h.start(text);
    auto controller = h.controller();
    auto tracker = h.read(speechRateProvider);
    // The index just behind the word's first occurrence.
    const auto at = [&](const QString &word) { return qint64(text.indexOf(word) + word.size()); };
    // Applies a focus whose three positions all stand at end, as if everything up to there had
    // been matched.
    const auto reply = [&](qint64 end) {
        const VisualFocusState previous = h.read(alignmentFocusProvider);
        controller->replies().applyResultFocus(VisualFocusState{end, end, end, text.size()}, true, std::nullopt);
        return previous;
    };

    // The first reply after listening started only sets the anchor.
    h.timers->advanceMs(300);
    reply(at(QStringLiteral("one")));
    EXPECT_TRUE(tracker->samples().isEmpty());
    EXPECT_TRUE(controller->speechRate().hasSpeechRateAnchor());

    // From "one" to "four" is three words in 500 ms, so 6 words a second.
    h.timers->advanceMs(500);
    reply(at(QStringLiteral("four")));
    ASSERT_EQ(tracker->samples().size(), 1);
    EXPECT_DOUBLE_EQ(tracker->samples().last(), 6.0);
    EXPECT_DOUBLE_EQ(h.read(speechRateStatsProvider).currentWordsPerSecond, 6.0);

    h.timers->advanceMs(500);
    reply(at(QStringLiteral("five")));
    EXPECT_EQ(tracker->samples().size(), 1); // one word in 500 ms: measured again later
    // The skipped reply left the anchor at "four": one word in 500 + 300 ms gives 1 / 0.8 = 1.25.
    h.timers->advanceMs(300);
    reply(at(QStringLiteral("five")) + 1); // the matched end moved by a space only
    EXPECT_EQ(tracker->samples().size(), 2);
    EXPECT_DOUBLE_EQ(tracker->samples().last(), 1.25);

    // From "five" to "seventeen" is twelve words in one second.
    h.timers->advanceMs(1000);
    reply(at(QStringLiteral("seventeen")));
    EXPECT_EQ(tracker->samples().size(), 2); // twelve words a second are implausible

    // A reply that does not move the matched end forward changes nothing.
    const VisualFocusState before = h.read(alignmentFocusProvider);
    h.timers->advanceMs(1000);
    // Only the partial end changes, three characters back; the other positions are repeated as
    // they were.
    controller->replies().applyResultFocus(VisualFocusState{before.lockedCharIndex, before.partialEndIndex - 3,
                                                            before.predictedCharIndex, before.totalChars},
                                           true, std::nullopt);
    EXPECT_EQ(tracker->samples().size(), 2);
}

} // namespace
