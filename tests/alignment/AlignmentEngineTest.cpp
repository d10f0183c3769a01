/*
 * Drives the engine through its fixture and checks what each observation does to the reading
 * position. Recognised text is admitted to the ledger, a decision is made from it, and
 * applyDecision moves the position only if the decision is still current; f.step goes through that
 * whole sequence, while tests that split it change something in between. The JumpChecks tests
 * bypass the search: they hand ready-made results from jumpTo to the gate and carry its returned
 * state from call to call themselves.
 */
#include "alignment/AlignmentErrors.h"
#include "alignment/JumpChecks.h"
#include "support/FakeClock.h"
#include "support/alignment/TestPack.h"

#include <gtest/gtest.h>

TEST(AlignmentEngine, RefusesAScriptThePackCannotServe)
{
    EngineFixture f;
    // Has to be set before load, because loading the script is the moment at which the pack is
    // asked.
    f.pack->supported = false;
    try {
        f.load(QStringLiteral("a b c"));
        FAIL() << "expected a refusal";
    } catch (const AlignmentArgumentError &e) {
        EXPECT_EQ(e.name(), QStringLiteral("script"));
        EXPECT_EQ(e.message(), QStringLiteral("language pack does not support V2 cutover for this script."));
        EXPECT_EQ(e.invalidValue(), QStringLiteral("a b c"));
    }
}

TEST(AlignmentEngine, SessionAndManualAnchor)
{
    EngineFixture f;
    f.load(QStringLiteral("aa bb cc dd")); // units at 0-2, 3-5, 6-8, 9-11
    // The text is 11 characters long, four words of two and three spaces, which is the last number
    // of the focus state.
    EXPECT_EQ(f.engine->focus, (VisualFocusState{0, 0, 0, 11}));

    // Inside unit 1: that unit stays uncommitted, all three positions at the character.
    engineApplyManualAnchor(*f.engine, 4);
    // Character 4 lies within unit 1, so only unit 0 counts as committed although the focus stands
    // at 4.
    EXPECT_EQ(f.engine->committedUnitEnd, 1);
    EXPECT_EQ(f.engine->focus, (VisualFocusState{4, 4, 4, 11}));
    engineApplyManualAnchor(*f.engine, 5); // the end of unit 1
    EXPECT_EQ(f.engine->committedUnitEnd, 2);
    // A position past the text is held to its length, 11, which commits all four units.
    engineApplyManualAnchor(*f.engine, 500);
    EXPECT_EQ(f.engine->committedUnitEnd, 4);
    EXPECT_EQ(f.engine->focus, (VisualFocusState{11, 11, 11, 11}));
    // Negative positions are held to 0 in the same way and take back all commits.
    engineApplyManualAnchor(*f.engine, -3);
    EXPECT_EQ(f.engine->committedUnitEnd, 0);
    EXPECT_EQ(f.engine->focus, (VisualFocusState{0, 0, 0, 11}));

    // A refused session identity leaves the reading state alone.
    engineApplyManualAnchor(*f.engine, 6);
    EXPECT_THROW(engineBeginSession(*f.engine, QString(), 0, 0), AlignmentArgumentError);
    // Character 6 begins unit 2, so units 0 and 1 are committed. A session start that reset the
    // state before checking its arguments would lose this count.
    EXPECT_EQ(f.engine->committedUnitEnd, 2);
}

TEST(AlignmentEngine, FollowsACleanReadingAndNeverMovesBack)
{
    EngineFixture f;
    f.load(numberedWords(40));
    qint64 lastLocked = 0;
    int commits = 0;
    for (int i = 0; i < 40; i += 4) {
        const AlignmentDecision d = f.step(QStringLiteral("w%1 w%2 w%3 w%4").arg(i).arg(i + 1).arg(i + 2).arg(i + 3));
        // Compared after each step, accepted or not, so a rejected decision that moved the lock
        // back would show up as well.
        EXPECT_GE(f.engine->focus.lockedCharIndex, lastLocked);
        lastLocked = f.engine->focus.lockedCharIndex;
        commits += d.verdict.isAccepted();
    }
    EXPECT_EQ(f.engine->committedUnitEnd, 40);
    // Ten steps are made and nine must be accepted; one may be held back as long as the whole
    // script ends up committed.
    EXPECT_GE(commits, 9);
    // With all 40 units committed, nothing is left to follow, and even the last word heard again
    // gets this answer.
    EXPECT_EQ(f.decide(f.admit(QStringLiteral("w39"))).verdict.reason, QStringLiteral("at_end"));
}

TEST(AlignmentEngine, ManualAnchorInsideAUnitIsNotUndoneByALaterRejection)
{
    EngineFixture f;
    f.load(numberedWords(20)); // "w0 w1 ...", w5 spans 15-17
    engineApplyManualAnchor(*f.engine, 16);
    ASSERT_EQ(f.engine->committedUnitEnd, 5);
    const AlignmentDecision d = f.step(QStringLiteral("zz"));
    EXPECT_FALSE(d.verdict.isAccepted());
    // Five committed units alone would put the lock no further than 15, where w5 begins. The
    // rejected "zz" must leave the finer position 16 that was set by hand.
    EXPECT_EQ(f.engine->focus.lockedCharIndex, 16);
}

TEST(AlignmentEngine, BudgetOverrunIsReportedAndNeverApplied)
{
    EngineFixture f;
    f.load(numberedWords(20));
    FakeClock clock;
    clock.setMonotonicStepPerRead(40000); // every read of the clock "takes" 40 ms
    const SpeechObservation o = f.admit(QStringLiteral("w0 w1 w2"));
    // One clock step of 40,000 stays within the budget of 50,000, but two make 80,000, so the
    // overrun comes from the clock and not from the speed of the machine.
    const AlignmentDecision d = f.decide(o, std::nullopt, 50000, clock);
    EXPECT_EQ(d.verdict.reason, QStringLiteral("budget_exceeded"));
    EXPECT_EQ(d.publishEligibility, AlignmentPublishEligibility::unpublishableTimeout);
    EXPECT_GT(*d.diagnostic.elapsedMicros, *d.diagnostic.budgetMicros);
    // No position was committed before this observation, and the stage names the search that ran
    // out of time.
    EXPECT_EQ(d.diagnostic.stage, QStringLiteral("reanchor"));
    // An overrun yields a decision like any other, with its diagnostics filled in, but applying it
    // is refused and the position stays at 0.
    EXPECT_FALSE(applyDecision(*f.engine, d));
    EXPECT_EQ(f.engine->committedUnitEnd, 0);
}

TEST(AlignmentEngine, OverlongRecognisedTextIsRefusedBeforeAnyWork)
{
    EngineFixture f;
    f.load(numberedWords(20));
    FakeClock clock; // never advances: only the text's length can refuse it
    const QString line = QStringLiteral("w0 w1 w2 ").repeated(500); // 4,500 code units
    // The limit must hold for the main text and for the alternates. In the second round the main
    // text is two words, so only the alternate can cause the refusal.
    for (const bool asAlternate : {false, true}) {
        SpeechObservation o = f.admit(asAlternate ? QStringLiteral("w0 w1") : line);
        if (asAlternate)
            o.alternates = {line};
        const AlignmentDecision d = f.decide(o, std::nullopt, 50000, clock);
        EXPECT_EQ(d.verdict.reason, QStringLiteral("budget_exceeded"));
        EXPECT_EQ(d.publishEligibility, AlignmentPublishEligibility::unpublishableTimeout);
        EXPECT_FALSE(d.diagnostic.observedTokens.has_value()); // nothing was tokenised
    }
    // A long but possible text is decided as usual.
    const AlignmentDecision ok =
        f.decide(f.admit(QStringLiteral("w0 w1 w2 w3 ").repeated(60)), std::nullopt, 50000, clock);
    // Twelve characters repeated 60 times make 720 code units, well below the 4,500 refused above.
    // Other reasons are allowed here; only the budget refusal is ruled out.
    EXPECT_NE(ok.verdict.reason, QStringLiteral("budget_exceeded"));
}

TEST(AlignmentEngine, StaleDecisionsAreRefused)
{
    EngineFixture f;
    f.load(numberedWords(20));
    const AlignmentDecision d = f.decide(f.admit(QStringLiteral("w0 w1 w2 w3")));
    // Makes sure that the refusal below is due to staleness, since a rejected decision would prove
    // nothing.
    ASSERT_TRUE(d.verdict.isAccepted());
    // Admitting is enough to make d stale; the new observation need not be decided or applied.
    f.admit(QStringLiteral("w4")); // the ledger moved on
    EXPECT_FALSE(applyDecision(*f.engine, d));
    EXPECT_EQ(f.engine->committedUnitEnd, 0);

    AlignmentViewport older;
    older.viewportRevision = 3;
    older.endCharIndex = 10;
    // This decision is made under viewport revision 3. The ledger stays untouched until it is
    // applied, so the newer viewport is the only thing that changed.
    AlignmentDecision withViewport = f.decide(f.admit(QStringLiteral("w0 w1 w2 w3")), older);
    AlignmentViewport newer = older;
    newer.viewportRevision = 4;
    engineUpdateViewport(*f.engine, newer);
    EXPECT_FALSE(applyDecision(*f.engine, withViewport));

    // Another epoch refuses it too.
    const AlignmentDecision current = f.decide(f.admit(QStringLiteral("w0 w1 w2 w3")));
    // Here no text is admitted in between: moving the ledger to another epoch is what makes the
    // decision stale.
    f.engine->ledger->ledgerApplyEpoch(QStringLiteral("s"), 0, 1, ReloadControlEvent{});
    EXPECT_FALSE(applyDecision(*f.engine, current));
}

TEST(AlignmentEngine, CommitHistoryKeepsTheLast128)
{
    EngineFixture f;
    f.load(numberedWords(20));
    AlignmentDecision d = f.decide(f.admit(QStringLiteral("w0")));
    for (int i = 0; i < 129; ++i) {
        d.commitRecord = CommitRecord{1000 + i};
        // One decision is applied again and again, so its ledger revision is refreshed each time
        // to keep it from being refused as stale.
        d.ledgerRevision = f.engine->ledger->ledgerRevision();
        ASSERT_TRUE(applyDecision(*f.engine, d));
    }
    ASSERT_EQ(f.engine->commitHistory.size(), 128);
    // The ids run from 1000 to 1128, which is 129 records. One has to go, and it is the oldest,
    // 1000.
    EXPECT_EQ(f.engine->commitHistory.first().commitId, 1001);
    // Commit numbers keep rising across sessions.
    const qint64 next = f.engine->nextCommitId;
    engineBeginSession(*f.engine, QStringLiteral("t"), 0, 0);
    EXPECT_EQ(f.engine->nextCommitId, next);
}

TEST(JumpChecks, RequiredReadUnitsGrowWithTheGap)
{
    // The gaps stand on both sides of each step: 2 to 8 need three units, 9 to 32 four, 33 to 40
    // five, and 41 the sixth. A gap of 1 needs none.
    const int gaps[] = {1, 2, 8, 9, 32, 33, 40, 41};
    const int expected[] = {0, 3, 3, 4, 4, 5, 5, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(requiredReadUnits(gaps[i]), expected[i]) << gaps[i];
}

namespace {

// A re-anchor result whose best path matches `units` (consecutive, one token each).
AlignmentSearchResult jumpTo(int start, int count)
{
    AlignmentSearchResult r;
    AlignmentPath p{start, start + count, 0.0, {}};
    for (int i = 0; i < count; ++i)
        p.steps.append(AlignmentStep{AlignmentOp::match, start + i, i, i + 1, 0.0});
    r.best = p;
    r.tokenCount = count;
    r.eligibility = EvidenceEligibility::commitEligible;
    return r;
}

} // namespace

TEST(JumpChecks, VeryFarJumpNeedsCorroborationByALaterObservation)
{
    EngineFixture f;
    f.load(numberedWords(100)); // about 3-4 characters per unit
    f.engine->committedUnitEnd = 10;
    f.engine->commitHistory = {CommitRecord{1}};
    f.admit(QStringLiteral("w30 w31 w32 w33 w34"));
    // Confirms that the target counts as very far in characters, so that the block below comes
    // from the missing corroboration.
    ASSERT_GE(jumpCharDistance(*f.engine, 30), 40);

    ReanchorGateResult first = reanchorGate(*f.engine, jumpTo(30, 5), {});
    // The gap of 20 units asks for four read units and five are given. Evidence is thus
    // sufficient, and the jump is blocked only because nothing has confirmed it yet.
    EXPECT_FALSE(first.passed);
    ASSERT_EQ(first.recentTargets.size(), 1);
    EXPECT_EQ(first.recentTargets[0].startUnit, 30);

    // Too soon after (less than 5600 samples later): still blocked.
    f.admit(QStringLiteral("w31 w32 w33 w34 w35"), 5000);
    // The new span ends at 37, beyond the 35 of the first, so the short delay is the only thing
    // against it.
    EXPECT_FALSE(reanchorGate(*f.engine, jumpTo(31, 6), first.recentTargets).passed);
    // Later audio of the same stream, a compatible span that reaches further: passes.
    f.admit(QStringLiteral("w31 w32 w33 w34 w35 w36"), 5600);
    // Uses the targets of the first call again, not those of the blocked second one, so the delay
    // is measured from the original observation.
    const ReanchorGateResult second = reanchorGate(*f.engine, jumpTo(31, 6), first.recentTargets);
    EXPECT_TRUE(second.passed);
    EXPECT_EQ(second.recentTargets.size(), 2);

    // Without the switch the jump passes at once.
    f.engine->jumpCorroborationOverride = false;
    // Same target and no earlier targets, as in the first call, which shows that the override
    // alone lifts the block.
    EXPECT_TRUE(reanchorGate(*f.engine, jumpTo(30, 5), {}).passed);
}

TEST(JumpChecks, ThinEvidenceWaitsForASecondCompatibleObservation)
{
    EngineFixture f;
    f.load(numberedWords(100));
    f.engine->committedUnitEnd = 10;
    f.admit(QStringLiteral("w50 w51 w52"));
    // Gap 40 needs 5 read units; 3 are thin evidence.
    ReanchorGateResult first = reanchorGate(*f.engine, jumpTo(50, 3), {});
    EXPECT_FALSE(first.passed);
    // Counted from the committed end at 10 to the target start at 50.
    EXPECT_EQ(first.forwardGap, 40);
    EXPECT_EQ(first.requiredReadUnits, 5);
    ASSERT_TRUE(first.pendingJump);
    EXPECT_EQ(first.pendingJump->supportCount, 1);
    // The gate only returns the pending jump. It has to be stored in the engine before the next
    // call, or the second observation would start again at support 1.
    f.engine->pendingJump = first.pendingJump;

    f.admit(QStringLiteral("w51 w52 w53"), 16000);
    const ReanchorGateResult second = reanchorGate(*f.engine, jumpTo(51, 3), {});
    // Units 51 to 53 overlap the pending 50 to 52. Three read units are still below the five
    // required, so it is the second support that lets the jump pass.
    EXPECT_TRUE(second.passed);
    EXPECT_EQ(second.pendingJump->supportCount, 2);

    // An incompatible target starts over with support 1; two read units never start one.
    const ReanchorGateResult elsewhere = reanchorGate(*f.engine, jumpTo(80, 3), {});
    // The engine still holds the pending jump near unit 50, and a target at 80 does not fit it.
    EXPECT_FALSE(elsewhere.passed);
    EXPECT_EQ(elsewhere.pendingJump->supportCount, 1);
    const ReanchorGateResult thin = reanchorGate(*f.engine, jumpTo(51, 2), {});
    EXPECT_FALSE(thin.passed);
    // The target at 51 would fit the pending jump, yet with two read units nothing is returned to
    // carry on.
    EXPECT_FALSE(thin.pendingJump);
}

TEST(JumpChecks, OldTailReread)
{
    EngineFixture f;
    f.load(numberedWords(20));
    f.engine->committedUnitEnd = 10;
    // Units 7 to 9 end exactly at the committed end, 10, so the reading adds nothing new.
    EXPECT_TRUE(isOldTailReread(*f.engine, jumpTo(7, 3)));

    AlignmentSearchResult withSkip;
    // Unit 8 is skipped between two matches. The two heard tokens are both matched, so the gap in
    // the script does no harm.
    withSkip.best =
        AlignmentPath{7,
                      10,
                      0.8,
                      {AlignmentStep{AlignmentOp::match, 7, 0, 1, 0.0}, AlignmentStep{AlignmentOp::skip, 8, 1, 1, 0.8},
                       AlignmentStep{AlignmentOp::match, 9, 1, 2, 0.0}}};
    withSkip.tokenCount = 2;
    EXPECT_TRUE(isOldTailReread(*f.engine, withSkip));
    AlignmentSearchResult substituted = withSkip;
    // Unit 9 is now read inexactly, and one substituted read is enough to lose the verdict.
    substituted.best->steps[2].op = AlignmentOp::substitute;
    EXPECT_FALSE(isOldTailReread(*f.engine, substituted));
    AlignmentSearchResult uncovered = withSkip;
    uncovered.tokenCount = 3; // a token no match covers
    EXPECT_FALSE(isOldTailReread(*f.engine, uncovered));
    // Units 8 to 10 are read, and unit 10 is not committed yet, so this is progress and not a
    // reread.
    EXPECT_FALSE(isOldTailReread(*f.engine, jumpTo(8, 3))); // reaches unit 10
}

TEST(AlignmentEngine, FarJumpIsHeldUntilCorroborated)
{
    EngineFixture f;
    f.load(numberedWords(200));
    for (int i = 0; i < 12; i += 4)
        f.step(QStringLiteral("w%1 w%2 w%3 w%4").arg(i).arg(i + 1).arg(i + 2).arg(i + 3));
    ASSERT_EQ(f.engine->committedUnitEnd, 12);
    // The speaker skips a paragraph: units 120 onwards, far outside the tracking window.
    AlignmentDecision first = f.step(QStringLiteral("w120 w121 w122 w123 w124 w125"));
    // Six clean matches are not enough for a jump of 108 units, and the position must stay where
    // it was.
    EXPECT_FALSE(first.verdict.isAccepted());
    EXPECT_EQ(f.engine->committedUnitEnd, 12);
    // Overlaps the first span from unit 122 on and reaches further, to 128, which is the
    // corroboration that the gate waits for. The pending state is carried by the engine here, not
    // by the test.
    AlignmentDecision second = f.step(QStringLiteral("w122 w123 w124 w125 w126 w127 w128"));
    EXPECT_TRUE(second.verdict.isAccepted()) << second.verdict.reason.toStdString() << " "
                                             << second.diagnostic.continuityCheck.value_or(QString()).toStdString();
    EXPECT_GE(f.engine->committedUnitEnd, 128);
}
