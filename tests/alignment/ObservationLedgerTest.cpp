/*
 * Checks how the ledger numbers, groups and keeps speech observations, and which of them may count
 * as evidence for a commit. A session must be opened first; each ingested observation then gets an
 * id, a stream with a sequence number, a capability and its hypotheses. The tests use growing
 * audio windows where a stream should continue, because a window that ends earlier than the last
 * one opens a new stream. Ids run on for the life of the ledger, while the revision and the stream
 * numbering restart with a new session.
 */
#include "alignment/ObservationLedger.h"
#include "alignment/AlignmentErrors.h"

#include <gtest/gtest.h>

namespace {

// Active speech with a sample range. The bounds choose the capability: start below end gives
// ranged audio, equal bounds give text only, and the test for events without positions passes -1
// for both.
SpeechObservation ranged(qint64 start, qint64 end, bool isFinal = false)
{
    SpeechObservation o;
    o.text = QStringLiteral("你好");
    o.isFinal = isFinal;
    o.source = SpeechResultSource::sherpa;
    o.audioWindowStartSample = start;
    o.audioWindowEndSample = end;
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    return o;
}

// Turns the outcome into one string, "name|message", so a single comparison checks both the
// rejected argument and its text. A call that does not throw yields "no error" and fails the
// comparison; exceptions of another type pass through to the test framework.
template<typename F>
QString argumentErrorName(F &&f)
{
    try {
        f();
    } catch (const AlignmentArgumentError &e) {
        return e.name() + QLatin1Char('|') + e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(ObservationLedger, IngestBeforeSessionFailsAndChangesNothing)
{
    ObservationLedger ledger;
    try {
        ledger.ingestObservation(ranged(0, 1600), 0);
        // Reached only if ingest returns normally, which would mean that the missing session went
        // unnoticed.
        FAIL() << "expected a state error";
    } catch (const AlignmentStateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("beginSession is required before ingest."));
    }
    // The failure has to come before any bookkeeping: a counter that had already moved would leave
    // a gap in the ids of the first session.
    EXPECT_EQ(ledger.streamState().observationCounter, 0);
    EXPECT_EQ(ledger.ledgerRevision(), 0);
    EXPECT_FALSE(ledger.lastEntry());
}

TEST(ObservationLedger, IdsContinueAcrossSessionsWhileStreamsRestart)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s1"), 0, 0);
    // The window ends are 1600, 3200 and 4800; since they rise, all three observations share one
    // stream and take sequence numbers 1 to 3.
    for (int i = 0; i < 3; ++i)
        ledger.ingestObservation(ranged(0, 1600 * (i + 1)), 10);
    EXPECT_EQ(ledger.lastEntry()->observationId, 3);
    EXPECT_EQ(ledger.lastEntry()->streamSequence, 3);

    ledger.ledgerBeginSession(QStringLiteral("s2"), 1, 0);
    EXPECT_EQ(ledger.ledgerRevision(), 0);
    // The returned snapshot is kept while another observation goes in, and must still end with id
    // 4 afterwards.
    const LedgerSnapshot first = ledger.ingestObservation(ranged(0, 1600), 10);
    ledger.ingestObservation(ranged(0, 3200), 10);
    EXPECT_EQ(first.entries.last().observationId, 4);
    EXPECT_EQ(first.entries.last().streamSequence, 1);
    // The stream id is made of session, source and generation, so it differs between sessions even
    // though the generation starts at 1 again.
    EXPECT_EQ(first.entries.last().streamId, QStringLiteral("s2:sherpa:1"));
    EXPECT_EQ(ledger.lastEntry()->observationId, 5);
    EXPECT_EQ(ledger.ledgerSnapshot().entries.size(), 2);
}

TEST(ObservationLedger, CapabilityAndStreamChanges)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);

    // Empty window: text only, no sample fields.
    ledger.ingestObservation(ranged(0, 0), 0);
    EXPECT_EQ(ledger.lastEntry()->capability, AcousticEvidenceCapability::textOnly);
    EXPECT_FALSE(ledger.lastEntry()->sampleRateHz);
    // Without a sample range there is nothing to refer to, so an entry exists but its evidence
    // reference does not.
    EXPECT_FALSE(ledger.lastEvidenceRef());

    // A real window: ranged audio at the default rate, a new stream.
    ledger.ingestObservation(ranged(0, 1600), 0);
    EXPECT_EQ(ledger.lastEntry()->capability, AcousticEvidenceCapability::rangedAudio);
    EXPECT_EQ(ledger.lastEntry()->sampleRateHz, 16000);
    // The text-only entry held generation 1; going from text to ranged audio opens generation 2,
    // even within one session and source.
    EXPECT_EQ(ledger.streamGeneration(), 2);
    EXPECT_EQ(*ledger.lastEvidenceRef(), EvidenceRef::rangedAudio(QStringLiteral("s:sherpa:2"), 16000, 0, 1600));

    // An equal end stays in the stream; a lower end opens the next generation.
    ledger.ingestObservation(ranged(800, 1600), 0);
    EXPECT_EQ(ledger.streamGeneration(), 2);
    EXPECT_EQ(ledger.lastEntry()->streamSequence, 2);
    // One sample short of the previous end is enough: 1599 < 1600 opens generation 3 and the
    // sequence starts again at 1.
    ledger.ingestObservation(ranged(0, 1599), 0);
    EXPECT_EQ(ledger.streamGeneration(), 3);
    EXPECT_EQ(ledger.lastEntry()->streamSequence, 1);

    // Another rate opens a stream too.
    SpeechObservation other = ranged(0, 3200);
    other.sampleRateHz = 48000;
    // The end rises from 1599 to 3200, so only the change of rate can open this stream. Sample
    // positions counted at 16000 and 48000 per second cannot be compared with each other.
    ledger.ingestObservation(other, 0);
    EXPECT_EQ(ledger.streamGeneration(), 4);
    EXPECT_EQ(ledger.lastEntry()->sampleRateHz, 48000);

    // Events of a stream without sample positions.
    SpeechObservation event = ranged(-1, -1);
    event.source = SpeechResultSource::iosCameraPip;
    ledger.ingestObservation(event, 0);
    EXPECT_EQ(ledger.lastEntry()->capability, AcousticEvidenceCapability::opaqueSpeechEvent);
    // Such an event is identified by its stream id, here generation 5, and not by a sample range.
    EXPECT_EQ(*ledger.lastEvidenceRef(), EvidenceRef::speechEvent(QStringLiteral("s:iosCameraPip:5"), 1));
}

TEST(ObservationLedger, EpochOfSameSessionKeepsStreamAndEntries)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    ledger.ingestObservation(ranged(0, 1600), 0);
    ledger.ingestObservation(ranged(0, 3200, true), 0);
    EXPECT_EQ(ledger.ledgerRevision(), 2);

    // Same session id, new epoch. Stored entries and the stream survive, but the last entry is
    // cleared, so evidence from before the reset is no longer offered as current.
    ledger.ledgerApplyEpoch(QStringLiteral("s"), 0, 1, ResetControlEvent{QStringLiteral("actor_failure")});
    EXPECT_EQ(ledger.ledgerRevision(), 3); // the control event counts, appends nothing
    EXPECT_EQ(ledger.window().entries.size(), 2);
    EXPECT_FALSE(ledger.lastEntry());
    // The end 4800 lies above 3200, so the stream goes on with sequence 3. Neither the epoch
    // change nor the final result before it closed the stream.
    ledger.ingestObservation(ranged(0, 4800), 0);
    EXPECT_EQ(ledger.streamGeneration(), 1);
    EXPECT_EQ(ledger.lastEntry()->streamSequence, 3);
    EXPECT_EQ(ledger.lastEntry()->alignmentEpoch, 1);

    // Another session id is a full session start.
    ledger.ledgerApplyEpoch(QStringLiteral("t"), 0, 0, ManualAnchorControlEvent{5});
    // The session start sets the revision to 0 and the control event then raises it to 1.
    EXPECT_EQ(ledger.ledgerRevision(), 1);
    EXPECT_TRUE(ledger.window().entries.isEmpty());
    ledger.ingestObservation(ranged(0, 1600), 0);
    EXPECT_EQ(ledger.lastEntry()->streamId, QStringLiteral("t:sherpa:1"));
}

TEST(ObservationLedger, WindowKeepsTheLast256)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    for (int i = 1; i <= 257; ++i)
        ledger.ingestObservation(ranged(0, 160 * i), 0);
    const LedgerSnapshot snapshot = ledger.ledgerSnapshot();
    ASSERT_EQ(snapshot.entries.size(), 256);
    EXPECT_EQ(snapshot.entries.first().observationId, 2);
    EXPECT_EQ(snapshot.entries.last().observationId, 257);
    // The revision counts every ingest, including the one whose entry was dropped, so it may
    // exceed the number of entries kept.
    EXPECT_EQ(snapshot.ledgerRevision, 257);
}

TEST(ObservationLedger, HypothesesAndEligibility)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    SpeechObservation o = ranged(0, 1600);
    o.hasConfidence = true;
    o.confidence = 0.7;
    o.alternates = {QStringLiteral("a0"), QStringLiteral("a1")};
    o.recognizedPhrases = {QStringLiteral("p0")};
    ledger.ingestObservation(o, 0);
    const auto &h = ledger.lastEntry()->hypotheses;
    // One primary text, two alternates and one recognized phrase, stored in that order.
    ASSERT_EQ(h.size(), 4);
    EXPECT_EQ(h[0].confidence, 0.7);
    EXPECT_EQ(h[1].kind, SpeechHypothesisKind::alternate);
    // Ranks count from 0 within each kind: the second alternate has rank 1, and the phrase after
    // it starts at 0 again.
    EXPECT_EQ(h[2].rank, 1);
    // The observation's confidence belongs to the primary text alone; alternates carry none, not a
    // copy of 0.7.
    EXPECT_FALSE(h[2].confidence);
    EXPECT_EQ(h[3].kind, SpeechHypothesisKind::recognizedPhrase);
    EXPECT_EQ(h[3].rank, 0);
    EXPECT_EQ(evidenceEligibilityOf(*ledger.lastEntry()), EvidenceEligibility::commitEligible);

    // Each case changes one property of an eligible observation. Two pairs show the borders:
    // inactive speech counts as silence only if an activity signal exists, and an evidence-only
    // observation is diagnostic without audio but may commit with a sample range.
    struct Case {
        const char *label;
        void (*change)(SpeechObservation &);
        EvidenceEligibility expected;
    } cases[] = {
        {"idle decode", [](SpeechObservation &x) { x.usedIdleDecode = true; }, EvidenceEligibility::liveOnly},
        {"idle origin", [](SpeechObservation &x) { x.observationOrigin = SpeechObservationOrigin::idle; },
         EvidenceEligibility::liveOnly},
        {"silence signal", [](SpeechObservation &x) { x.speechActive = false; }, EvidenceEligibility::liveOnly},
        {"no signal at all", [](SpeechObservation &x) { x.speechActive = false, x.hasSpeechActivitySignal = false; },
         EvidenceEligibility::commitEligible},
        {"evidence-only text", [](SpeechObservation &x) { x.evidenceOnly = true, x.audioWindowEndSample = 0; },
         EvidenceEligibility::diagnosticOnly},
        {"evidence-only ranged", [](SpeechObservation &x) { x.evidenceOnly = true; },
         EvidenceEligibility::commitEligible},
        {"unknown source", [](SpeechObservation &x) { x.source = SpeechResultSource::unknown; },
         EvidenceEligibility::diagnosticOnly},
    };
    qint64 end = 1600;
    for (const Case &c : cases) {
        // The end is raised before use, so the first case ends at 3200, above the 1600 ingested
        // earlier.
        SpeechObservation x = ranged(0, end += 1600);
        c.change(x);
        ledger.ingestObservation(x, 0);
        // The label names the failing case, since all cases share this line.
        EXPECT_EQ(evidenceEligibilityOf(*ledger.lastEntry()), c.expected) << c.label;
    }
}

TEST(ObservationLedger, ArgumentErrors)
{
    ObservationLedger ledger;
    // Each call has one bad argument, so the reported name shows which check fired.
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerBeginSession(QString(), 0, 0); }),
              QStringLiteral("sessionId|must not be empty"));
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerBeginSession(QStringLiteral("s"), -1, 0); }),
              QStringLiteral("scriptRevision|must not be negative"));
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerBeginSession(QStringLiteral("s"), 0, -1); }),
              QStringLiteral("alignmentEpoch|must not be negative"));
    // None of the three rejected starts may leave a session half open.
    EXPECT_FALSE(ledger.sessionId());

    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerApplyEpoch(QStringLiteral("s"), -2, 0, ReloadControlEvent{}); }),
              QStringLiteral("scriptRevision|must not be negative"));
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerApplyEpoch(QStringLiteral("s"), 0, -2, ReloadControlEvent{}); }),
              QStringLiteral("alignmentEpoch|must not be negative"));
    EXPECT_EQ(argumentErrorName([&] { ledger.ledgerApplyEpoch(QString(), 0, 0, ReloadControlEvent{}); }),
              QStringLiteral("sessionId|must not be empty"));
    // Rejected epoch changes are not counted, although an accepted control event raises the
    // revision.
    EXPECT_EQ(ledger.ledgerRevision(), 0);

    // A rejected receipt time leaves the newly opened stream in place but admits nothing.
    EXPECT_EQ(argumentErrorName([&] { ledger.ingestObservation(ranged(0, 1600), -1); }),
              QStringLiteral("receivedAtMainMonotonicMicros|must not be negative"));
    EXPECT_EQ(ledger.streamGeneration(), 1);
    EXPECT_EQ(ledger.streamState().observationCounter, 0);
    EXPECT_TRUE(ledger.window().entries.isEmpty());
}
