/*
 * Runs the alignment decision on scripts of numbered words, where the word wN is unit N, so
 * expected unit indexes can be read off the heard text. Tests load a script into an EngineFixture,
 * feed it phrases and compare the verdict, the diagnostics and the committed end. A phrase given
 * to step() also moves the engine, so later phrases are judged from the state the earlier ones
 * left. Where decide() is called, the test reads the returned decision and calls applyDecision()
 * itself if the engine is to take it.
 */
#include "alignment/JumpChecks.h"
#include "support/alignment/TestPack.h"

#include <gtest/gtest.h>

namespace {

// Both bounds are character offsets, not unit indexes, so tests convert units with offsetOf().
// Equal bounds make an empty viewport.
AlignmentViewport manualViewport(qint64 start, qint64 end, qint64 revision = 1)
{
    AlignmentViewport v;
    v.startCharIndex = start;
    v.endCharIndex = end;
    v.viewportRevision = revision;
    v.isManualScroll = true;
    v.manualInteractionRevision = 1;
    return v;
}

// Character offset of unit u in numberedWords(n): units w0-w9 take 3 characters
// with their blank, w10-w99 four.
qint64 offsetOf(int u)
{
    // For example, offsetOf(50) = 30 + 4 * 40 = 190. The formula holds up to unit 100; from there
    // words take five characters with their blank.
    return u < 10 ? 3 * u : 30 + 4 * (u - 10);
}

} // namespace

TEST(ObservationDecision, FirstCommitSearchesTheOpeningWindow)
{
    EngineFixture f;
    f.load(numberedWords(100));
    const AlignmentDecision d = f.step(QStringLiteral("w40 w41 w42 w43"));
    EXPECT_TRUE(d.verdict.isAccepted());
    EXPECT_EQ(d.diagnostic.alignmentStage, QStringLiteral("reanchor"));
    EXPECT_EQ(d.diagnostic.windowStartUnitIndex, 0);
    EXPECT_EQ(d.diagnostic.windowEndUnitIndex, 64);
    // The committed end is exclusive: w43 is unit 43, so the end becomes 44.
    EXPECT_EQ(f.engine->committedUnitEnd, 44);

    // Beyond the opening window a first commit is a far jump on thin evidence: it waits
    // for a second observation with later audio.
    EngineFixture g;
    g.load(numberedWords(100));
    const AlignmentDecision far = g.step(QStringLiteral("w80 w81 w82 w83"));
    EXPECT_FALSE(far.verdict.isAccepted());
    EXPECT_EQ(far.diagnostic.reanchorTrigger, QStringLiteral("initial_acquisition_rejected"));
    EXPECT_EQ(far.diagnostic.continuityCheck, QStringLiteral("blocked"));
    // Counted from the committed end 0 to the first heard unit: 80 - 0 = 80.
    EXPECT_EQ(far.diagnostic.continuityBlockedForwardGap, 80);
    ASSERT_TRUE(g.engine->pendingJump);
    // Repeats w81 to w83 and adds w84, so it agrees with the pending jump and carries it forward;
    // the end becomes 84 + 1 = 85.
    const AlignmentDecision confirmed = g.step(QStringLiteral("w81 w82 w83 w84"));
    EXPECT_TRUE(confirmed.verdict.isAccepted()) << confirmed.verdict.reason.toStdString();
    EXPECT_EQ(confirmed.diagnostic.windowEndUnitIndex, 100);
    EXPECT_EQ(g.engine->committedUnitEnd, 85);
}

TEST(ObservationDecision, IneligibleEvidenceMovesNothing)
{
    EngineFixture f;
    f.load(numberedWords(100));
    f.step(QStringLiteral("w0 w1 w2 w3"));
    ASSERT_EQ(f.engine->committedUnitEnd, 4);
    const VisualFocusState before = f.engine->focus;
    // Built by hand because the idle flag must be set before the ledger takes the entry. The +=
    // also advances the fixture's own sample counter, so the window end keeps growing.
    SpeechObservation idle = LedgerFixture::observation(QStringLiteral("w4 w5 w6"), 0, f.sampleEnd += 16000);
    idle.usedIdleDecode = true;
    f.engine->ledger->ingestObservation(idle, 0);
    const AlignmentDecision d = f.decide(idle);
    // Applying must succeed even for a rejected verdict; the checks below then show that it left
    // the committed end and the whole focus state alone.
    ASSERT_TRUE(applyDecision(*f.engine, d));
    EXPECT_EQ(d.verdict.reason, QStringLiteral("ineligible_evidence"));
    EXPECT_EQ(f.engine->committedUnitEnd, 4);
    EXPECT_EQ(f.engine->focus, before);
    // offsetOf(4) - 1 = 11, the blank before w4 and so the last character of the four committed
    // units.
    EXPECT_EQ(before.lockedCharIndex, offsetOf(4) - 1);
}

TEST(ObservationDecision, RereadingCommittedTextHolds)
{
    EngineFixture f;
    f.load(numberedWords(100));
    f.step(QStringLiteral("w0 w1 w2 w3 w4 w5"));
    f.step(QStringLiteral("w6 w7 w8 w9 w10 w11"));
    ASSERT_EQ(f.engine->committedUnitEnd, 12);
    // The phrase covers units 9 to 11 and ends at 12, exactly the committed end, so following it
    // would gain nothing.
    const AlignmentDecision d = f.step(QStringLiteral("w9 w10 w11"));
    EXPECT_FALSE(d.verdict.isAccepted());
    EXPECT_EQ(d.diagnostic.reanchorTrigger, QStringLiteral("old_tail_hold"));
    EXPECT_EQ(d.diagnostic.trackingAnchorUnitIndex, 9);
    EXPECT_EQ(f.engine->committedUnitEnd, 12);
}

TEST(ObservationDecision, WindowEdgesAndEmptyWindows)
{
    EngineFixture f;
    // Changed before load(). With no units ahead there is nothing to search, even though w0 is the
    // very next word.
    f.settings.forwardWindowUnits = 0;
    f.load(numberedWords(10));
    EXPECT_EQ(f.decide(f.admit(QStringLiteral("w0"))).verdict.reason, QStringLiteral("no_window"));

    // A tracking path that runs into the window end re-anchors over the wider range.
    EngineFixture g;
    g.settings.forwardWindowUnits = 8;
    g.load(numberedWords(100));
    g.step(QStringLiteral("w0 w1 w2 w3"));
    // From the committed end 4, eight units ahead reach unit 12, while this phrase runs on to w13.
    const AlignmentDecision d = g.step(QStringLiteral("w8 w9 w10 w11 w12 w13"));
    EXPECT_EQ(d.diagnostic.reanchorTrigger, QStringLiteral("boundary_pressure"));
    // The wider range would end at 4 + 256 = 260 and is cut to the script's 100 units.
    EXPECT_EQ(d.diagnostic.windowEndUnitIndex, std::min(4 + 256, 100));
    EXPECT_TRUE(d.verdict.isAccepted()) << d.verdict.reason.toStdString();
    EXPECT_EQ(g.engine->committedUnitEnd, 14);
}

TEST(ObservationDecision, ManualViewportConfinesTheSearch)
{
    EngineFixture f;
    f.load(numberedWords(100));
    f.step(QStringLiteral("w0 w1 w2 w3"));
    ASSERT_EQ(f.engine->committedUnitEnd, 4);

    // The viewports give one case for each way the manual search can end here: nothing on screen,
    // only committed text, text that does not match the speech, and a match.
    struct Case {
        const char *label;
        AlignmentViewport viewport;
        const char *heard;
        const char *reason;
    } cases[] = {
        {"empty", manualViewport(50, 50), "w60 w61 w62", "manual_viewport_empty"},
        {"behind", manualViewport(0, offsetOf(3)), "w1 w2", "manual_viewport_behind_committed"},
        {"no seeds", manualViewport(offsetOf(50), offsetOf(70)), "w10 w11 w12", "no_seeds_in_manual_viewport"},
        {"accepted", manualViewport(offsetOf(50), offsetOf(70)), "w60 w61 w62 w63", "accepted"},
    };
    for (const Case &c : cases) {
        // The decision is not applied, so every case starts from the committed end 4, which the
        // "behind" case relies on: its viewport ends where unit 3 begins.
        const AlignmentDecision d = f.decide(f.admit(QString::fromLatin1(c.heard)), c.viewport);
        EXPECT_EQ(d.verdict.reason, QString::fromLatin1(c.reason)) << c.label;
        EXPECT_EQ(d.diagnostic.stage, QStringLiteral("manual_scroll")) << c.label;
        EXPECT_EQ(d.diagnostic.reanchorTrigger, QStringLiteral("manual_scroll")) << c.label;
        // A manual search leaves no jump memory. The accepted case goes from unit 4 to unit 60 on
        // one phrase, without waiting for a second.
        EXPECT_TRUE(d.recentJumpTargets.isEmpty());
        EXPECT_FALSE(d.pendingJump);
        if (QLatin1String(c.reason) == QLatin1String("accepted")) {
            EXPECT_EQ(d.committedUnitEnd, 64);
            EXPECT_EQ(d.diagnostic.candidateWindowCount, 1);
        }
    }
}

TEST(ObservationDecision, ViewportReanchorFindsTheSpeakerOnScreen)
{
    EngineFixture f;
    f.load(numberedWords(300)); // units 100 and on are five characters apart, from 390
    f.step(QStringLiteral("w0 w1 w2 w3"));
    AlignmentViewport onScreen;
    onScreen.startCharIndex = 390 + 90 * 5; // unit 190
    // Offsets 840 to 1040 at five characters a unit put units 190 to 229 on screen, which includes
    // everything heard below.
    onScreen.endCharIndex = onScreen.startCharIndex + 200;
    onScreen.viewportRevision = 1;
    engineUpdateViewport(*f.engine, onScreen);

    // A stale viewport is not used: the forward search finds nothing there.
    AlignmentViewport stale = onScreen;
    stale.viewportRevision = 0;
    // The engine now holds viewport revision 1, so passing revision 0 makes this copy out of date
    // although its range is the same.
    const AlignmentDecision withStale = f.decide(f.admit(QStringLiteral("w199 w200 w201 w202 w203")), stale);
    EXPECT_FALSE(withStale.verdict.isAccepted());
    EXPECT_FALSE(withStale.diagnostic.seedCount);
    EXPECT_EQ(withStale.diagnostic.viewportRevision, 0);

    // The speaker went to unit 200, far beyond the tracking window; the prompter shows it.
    const AlignmentDecision first = f.step(QStringLiteral("w200 w201 w202 w203 w204 w205"));
    EXPECT_EQ(first.diagnostic.reanchorTrigger, QStringLiteral("tracking_rejected"));
    EXPECT_EQ(first.diagnostic.continuityCheck, QStringLiteral("blocked"));
    // One past w205, the last word heard. The jump is held back here even with the target on
    // screen, and the next phrase confirms it.
    EXPECT_EQ(first.diagnostic.continuityBlockedEndpointUnitIndex, 206);
    const AlignmentDecision second = f.step(QStringLiteral("w201 w202 w203 w204 w205 w206"));
    EXPECT_TRUE(second.verdict.isAccepted()) << second.verdict.reason.toStdString();
    EXPECT_GT(second.diagnostic.seedCount, 0);
    EXPECT_EQ(second.diagnostic.candidateWindowCount, 1);
    EXPECT_EQ(f.engine->committedUnitEnd, 207);
}
