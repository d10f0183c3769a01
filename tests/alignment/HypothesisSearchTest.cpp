/*
 * Tests the search that lines up heard words with script units: paths within one window, the
 * choice between rival hypotheses, the information mass, the seeds and candidate windows for wider
 * searches, and the compute budget. Many tests load a script into LedgerFixture, feed it words
 * through hear and then search its ledger, while others call helpers on hand-made units. The
 * ledger carries state from call to call, namely the observations and the last search result, so
 * the order of hear and search calls within a test matters. Unit ranges are half-open: a path [2,
 * 4) covers units 2 and 3.
 */
#include "alignment/HypothesisSearch.h"
#include "alignment/AlignmentErrors.h"
#include "support/FakeClock.h"
#include "support/alignment/TestPack.h"

#include <gtest/gtest.h>

namespace {

// The limit is in microseconds, so this is about 17 minutes: long enough that only a test with a
// budget of its own can run out.
ComputeBudget bigBudget()
{
    return ComputeBudget(1000000000);
}

} // namespace

TEST(HypothesisSearch, PenaltiesByKindAndRank)
{
    ObservationLedger ledger;
    ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    SpeechObservation o = LedgerFixture::observation(QStringLiteral("a"), 0, 1600);
    o.alternates = {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    o.recognizedPhrases = {QStringLiteral("e"), QStringLiteral("f")};
    ledger.ingestObservation(o, 0);
    QList<double> penalties;
    for (const SpeechHypothesis &h : ledger.lastEntry()->hypotheses)
        penalties << hypothesisPenalty(h);
    // The order is the primary text, three alternates and two phrases. An alternate pays 0.01 per
    // rank counted from 0, so the first one is free and the third pays 0.02; phrases pay nothing
    // at either rank.
    EXPECT_EQ(penalties, (QList<double>{0.0, 0.0, 0.01, 0.02, 0.0, 0.0}));
}

TEST(HypothesisSearch, ShadowLedgerAndWindowErrors)
{
    // This ledger has a session and an observation but no script. The search then returns no
    // result and stores none, instead of throwing.
    ObservationLedger shadow;
    shadow.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    shadow.ingestObservation(LedgerFixture::observation(QStringLiteral("a"), 0, 1600), 0);
    EXPECT_FALSE(searchAlignment(shadow, bigBudget(), 0, AlignmentMode::reanchor, 0, 0));
    EXPECT_FALSE(shadow.lastSearchResult());

    LedgerFixture f;
    f.load(QStringLiteral("a b c"));
    f.hear(QStringLiteral("a"));
    // Bad windows and bad anchors throw the same exception class, so only the message tells which
    // check fired. An exception of another type is not caught here and fails the test.
    auto message = [&](auto call) {
        try {
            call();
        } catch (const AlignmentArgumentError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    const QString outside = QStringLiteral("alignment script window is outside the script.");
    const QString anchor = QStringLiteral("tracking mode requires an anchor inside the script window.");
    // The script has 3 units, and the window is passed as end, then start. The pair 4, 0 runs past
    // the last unit; the pair 1, 2 ends before it starts.
    EXPECT_EQ(message([&] { searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 4, 0); }), outside);
    EXPECT_EQ(message([&] { searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 1, 2); }), outside);
    // First there is no anchor at all, then anchor 0 lies before a window that starts at 1. The
    // last call puts the same anchor inside [0, 3) and passes.
    EXPECT_EQ(message([&] { searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::tracking, 3, 0); }), anchor);
    EXPECT_EQ(message([&] { searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::tracking, 3, 1, 0); }), anchor);
    EXPECT_EQ(message([&] { searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::tracking, 3, 0, 0); }),
              QStringLiteral("no error"));
}

TEST(HypothesisSearch, BestRunnerUpAndExhaustedWindows)
{
    LedgerFixture f;
    f.load(QStringLiteral("a b c d e f g h"));
    f.hear(QStringLiteral("c d"));
    auto result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 8, 0);
    ASSERT_TRUE(result && result->best && result->runnerUp);
    EXPECT_EQ(result->best->startUnit, 2);
    EXPECT_EQ(result->best->endUnit, 4);
    // The runner-up is neither at the same end nor a trailing-skip copy of the best.
    EXPECT_NE(result->runnerUp->endUnit, 4);
    EXPECT_FALSE(isSkipExtension(*result->runnerUp, *result->best));
    EXPECT_EQ(result->tokenCount, 2);
    EXPECT_EQ(result->eligibility, EvidenceEligibility::commitEligible);
    EXPECT_FALSE(result->windowExhausted);
    // The search also stores its result in the ledger, where later calls can read it, and the two
    // must be equal.
    EXPECT_EQ(*f.ledger.lastSearchResult(), *result);

    // Reaching the end of a window that stops before the last unit is exhaustion...
    result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 4, 0);
    EXPECT_TRUE(result->windowExhausted);
    // ...reaching the end of the script is not.
    f.hear(QStringLiteral("g h"));
    result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 8, 0);
    EXPECT_EQ(result->best->endUnit, 8);
    EXPECT_FALSE(result->windowExhausted);
}

TEST(HypothesisSearch, SubstitutionTwinsPreferTheShorterPath)
{
    LedgerFixture f;
    // Reading c as x costs 0.84, inserting x 0.9: mean costs 0.02 apart over 3 tokens.
    f.pack->pairOverride = [](const ReadingToken &r, const AlignmentToken &h) -> std::optional<double> {
        if (r.value == QLatin1String("c") && h.key == QLatin1String("x"))
            return 0.84;
        return std::nullopt;
    };
    f.load(QStringLiteral("a b c d"));
    f.hear(QStringLiteral("a b x"));
    // The DP is run on its own first. Its two leading paths cost 0.84 and 0.9, so the one ending
    // at unit 3 comes first, and the different winner below has to come from searchAlignment.
    AlignmentDpRequest request;
    request.units = f.script->units;
    request.tokens = makeTokens(QStringLiteral("a b x"));
    request.windowEnd = 4;
    request.mode = AlignmentMode::tracking;
    request.anchorUnit = 0;
    const QList<AlignmentPath> paths = runAlignmentDp(request, *f.pack);
    ASSERT_EQ(paths[0].endUnit, 3); // the DP alone prefers the substitution
    ASSERT_TRUE(areSubstitutionTwins(paths[0], paths[1]));

    const auto result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::tracking, 4, 0, 0);
    ASSERT_TRUE(result && result->best);
    // Of two twins this close, the path that claims less of the script wins: x counts as an extra
    // word and c stays unread.
    EXPECT_EQ(result->best->endUnit, 2);
    EXPECT_EQ(result->best->steps.last().op, AlignmentOp::insert);
    ASSERT_TRUE(result->runnerUp);
    EXPECT_NE(result->runnerUp->endUnit, 3); // the longer twin and its skip extensions are gone
    EXPECT_NE(result->runnerUp->endUnit, 4);

    // With a wider gap the substitution stays best.
    f.pack->pairOverride = [](const ReadingToken &r, const AlignmentToken &h) -> std::optional<double> {
        if (r.value == QLatin1String("c") && h.key == QLatin1String("x"))
            return 0.7;
        return std::nullopt;
    };
    f.load(QStringLiteral("a b c d"));
    f.hear(QStringLiteral("a b x"));
    EXPECT_EQ(searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::tracking, 4, 0, 0)->best->endUnit, 3);
}

TEST(HypothesisSearch, HypothesesAreRankedAndTheLosersBestCannotShareTheEnd)
{
    LedgerFixture f;
    f.load(QStringLiteral("a b c d e f g h"));
    // The alternate reads c d exactly; the primary reads c z. Both end at unit 4.
    f.hear(QStringLiteral("c z"), {QStringLiteral("c d"), QStringLiteral("f g")});
    const auto result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 8, 0);
    ASSERT_TRUE(result && result->best);
    // The alternate at rank 0 carries no penalty, so its exact read at cost 0 beats the primary,
    // which has z where the script has d.
    EXPECT_EQ(result->hypothesisKind, SpeechHypothesisKind::alternate);
    EXPECT_EQ(result->hypothesisRank, 0);
    EXPECT_EQ(result->best->endUnit, 4);
    EXPECT_EQ(result->best->cost, 0.0);
    // The second alternate's exact read of f g, penalised by 0.01, is the runner-up.
    ASSERT_TRUE(result->runnerUp);
    // The primary's own path also stops at 4. A rival with the same end does not dispute the
    // position, so the runner-up has to come from elsewhere.
    EXPECT_EQ(result->runnerUp->endUnit, 7);
    EXPECT_DOUBLE_EQ(result->runnerUpScore(), 0.01);
    EXPECT_EQ(result->runnerUpHypothesisPenalty, 0.01);
}

TEST(HypothesisSearch, InformationMassCountsUnspentEligibleEvidence)
{
    LedgerFixture f;
    f.load(QStringLiteral("a b c d e f"));
    f.hear(QStringLiteral("b c"));
    auto result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 6, 0);
    // Each matched unit, b and c, adds 1 here.
    EXPECT_DOUBLE_EQ(result->informationMass, 2.0);
    // Units before minUnit do not count.
    result = searchAlignment(f.ledger, bigBudget(), 2, AlignmentMode::reanchor, 6, 0);
    // Unit 1, which reads b, lies before the minimum of 2, so only c at unit 2 is left.
    EXPECT_DOUBLE_EQ(result->informationMass, 1.0);

    // Spent evidence adds nothing; the earlier observation still backs the same readings.
    f.hear(QStringLiteral("b c"));
    // The set holds only the newest observation. The first one stays unspent and can still back a
    // reading that has not changed since the last search, and that search started at unit 2.
    EvidenceRefSet used{*f.ledger.lastEvidenceRef()};
    result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 6, 0, std::nullopt, false, used);
    EXPECT_DOUBLE_EQ(result->informationMass, 1.0); // only unit 2 kept its signature from the last search

    // A changed reading drops the old support; an idle decode cannot add any.
    SpeechObservation idle = LedgerFixture::observation(QStringLiteral("b d"), 0, 900000);
    // The flag has to be set before the ledger takes the observation in, which is why it is built
    // by hand and not passed through hear.
    idle.usedIdleDecode = true;
    f.ledger.ingestObservation(idle, 0);
    result = searchAlignment(f.ledger, bigBudget(), 0, AlignmentMode::reanchor, 6, 0);
    // This is the eligibility that evaluateCommit turns down as ineligible_evidence, so such a
    // result cannot move the committed position.
    EXPECT_EQ(result->eligibility, EvidenceEligibility::liveOnly);
    EXPECT_DOUBLE_EQ(result->informationMass, 0.0); // nothing backs the new readings
}

TEST(HypothesisSearch, TrackingAnchorFindsReReads)
{
    TestPack pack;
    // Unit 7 reads "p q"; units 8 and 9 read i and j; committed 10.
    const QList<ScriptUnit> units = makeUnits(QStringLiteral("a b c d e f g p_q i j k l m"));
    // With position 10, "i j k l" begins by repeating units 8 and 9, so the anchor goes back to 8.
    // "q i j k" begins with the second half of unit 7, hence 7 with the flag set. The unknown word
    // zz is passed over, "k l m" starts at 10 itself, and empty text leaves the anchor at 10.
    struct Case {
        const char *heard;
        TrackingAnchor expected;
    } cases[] = {
        {"i j k l", {8, false}}, {"q i j k", {7, true}}, {"zz i j k", {8, false}},
        {"k l m", {10, false}},  {"", {10, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trackingAnchor(units, pack, 10, 32, QString::fromLatin1(c.heard)), c.expected) << c.heard;
    // At position 0 there is no earlier unit to go back to, so the anchor stays there.
    EXPECT_EQ(trackingAnchor(units, pack, 0, 32, QStringLiteral("a b")), (TrackingAnchor{0, false}));

    // A loosely read number in the script re-reads exactly as the plain number.
    QList<ScriptUnit> numbers = makeUnits(QStringLiteral("a b c"));
    numbers[1].alternatives = {{ReadingToken{QStringLiteral("NUMX_12"), AlignmentTokenKind::number, {}}}};
    QList<AlignmentToken> heard{{QStringLiteral("NUM_12"), AlignmentTokenKind::number, QStringLiteral("12")},
                                {QStringLiteral("c"), AlignmentTokenKind::text, QStringLiteral("c")}};
    // The range [1, 3) pairs unit 1 with the number and unit 2 with c. The keys NUMX_12 and NUM_12
    // differ as strings, so plain string equality would miss this re-read.
    EXPECT_TRUE(exactReRead(numbers, pack, 1, 3, heard));
}

TEST(HypothesisSearch, ViewportRangeSeedsAndCandidateWindows)
{
    const QList<ScriptUnit> units = makeUnits(QStringLiteral("aa bb cc dd")); // offsets 0-2, 3-5, 6-8, 9-11
    AlignmentViewport viewport;
    viewport.startCharIndex = 4;
    viewport.endCharIndex = 9;
    // The range [4, 9) begins inside bb and stops where dd begins. A partly visible unit counts,
    // so bb is in, while dd needs the end to reach 10. An empty viewport gives the empty range (0,
    // 0).
    EXPECT_EQ(viewportUnitRange(viewport, units), std::make_pair(1, 3));
    viewport.endCharIndex = 10;
    EXPECT_EQ(viewportUnitRange(viewport, units), std::make_pair(1, 4));
    viewport.startCharIndex = viewport.endCharIndex;
    EXPECT_EQ(viewportUnitRange(viewport, units), std::make_pair(0, 0));

    // A seed opens a window from 16 units before it to 16 after it, clamped to the limits. Seed 10
    // gives [0, 26) and seed 30 gives [14, 46); they overlap and merge into [0, 46) with 2 seeds.
    // Seeds 10 and 50 give [0, 26) and [34, 66), which stay apart.
    EXPECT_EQ(candidateWindows({10, 30}, 0, 100, 100), (QList<CandidateWindow>{{0, 46, 2}}));
    EXPECT_EQ(candidateWindows({10, 50}, 0, 100, 100), (QList<CandidateWindow>{{0, 26, 1}, {34, 66, 1}}));
    // Seeds 10 and 200 fall outside [40, 100) and are dropped. The window of seed 50 would start
    // at 34 and is clamped to 40.
    EXPECT_EQ(candidateWindows({10, 50, 200}, 40, 100, 100), (QList<CandidateWindow>{{40, 66, 1}}));
    // Five windows: the one with a single seed among merged pairs is dropped.
    EXPECT_EQ(candidateWindows({0, 10, 100, 200, 210, 300, 310, 400, 410}, 0, 500, 500),
              (QList<CandidateWindow>{{0, 26, 2}, {184, 226, 2}, {284, 326, 2}, {384, 426, 2}}));
    EXPECT_TRUE(candidateWindows({}, 0, 100, 100).isEmpty());

    // Seeds: a key in 17 units is too common; rarer keys come first until 32 units.
    QStringList script;
    // "common" stands at each multiple of 6 from 0 to 96, which makes 17 units, one of them at 42
    // right beside "rare" at 43.
    for (int i = 0; i < 100; ++i)
        script << (i % 6 == 0 ? QStringLiteral("common")
                   : i == 43  ? QStringLiteral("rare")
                              : QStringLiteral("w%1").arg(i));
    const CompiledScript compiled(makeUnits(script.join(QLatin1Char(' '))), {}, {}, {});
    EXPECT_EQ(readingIndexSeeds(*compiled.readingIndex, {QStringLiteral("common"), QStringLiteral("rare")}, 0, 100),
              (QList<int>{43}));
    // Occurrences are counted inside the range: below 60 "common" fills only 10 units and is kept.
    // The result is sorted by unit and not grouped by key, so 43 falls between 42 and 48.
    EXPECT_EQ(readingIndexSeeds(*compiled.readingIndex, {QStringLiteral("common"), QStringLiteral("rare")}, 0, 60),
              (QList<int>{0, 6, 12, 18, 24, 30, 36, 42, 43, 48, 54}));
}

TEST(HypothesisSearch, SeedKeysSkipStopwords)
{
    LedgerFixture f;
    f.load(QStringLiteral("the cat of a hat"));
    f.hear(QStringLiteral("the cat"), {QStringLiteral("a hat cat")});
    // The words "the" and "a" are dropped, and "cat" appears once although both hypotheses contain
    // it. The primary's words come first, so "cat" precedes "hat" even though the alternate has
    // them the other way round.
    EXPECT_EQ(seedTokenKeys(f.ledger), (QStringList{QStringLiteral("cat"), QStringLiteral("hat")}));
}

TEST(HypothesisSearch, ManualViewportSearchPicksTheBestWindow)
{
    LedgerFixture f;
    QStringList script;
    // "key" stands at units 10 and 110, but only the second is followed by "next", so the two
    // places tie on the first word and differ on the second.
    for (int i = 0; i < 200; ++i)
        script << (i == 10 || i == 110 ? QStringLiteral("key")
                   : i == 111          ? QStringLiteral("next")
                                       : QStringLiteral("w%1").arg(i));
    f.load(script.join(QLatin1Char(' ')));
    f.hear(QStringLiteral("key next"));
    const QList<int> seeds = readingIndexSeeds(*f.script->readingIndex, seedTokenKeys(f.ledger), 0, 200);
    EXPECT_EQ(seeds, (QList<int>{10, 110, 111}));
    const QList<CandidateWindow> windows = candidateWindows(seeds, 0, 200, 200);
    // Seed 10 gives a window of its own, while the windows of 110 and 111 overlap and merge into
    // one.
    ASSERT_EQ(windows.size(), 2);
    const auto found = searchManualViewport(f.ledger, windows, bigBudget(), {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window, windows[1]);
    EXPECT_EQ(found->result.best->startUnit, 110);
    EXPECT_EQ(found->result.best->cost, 0.0);
    // The losing position is kept as a runner-up, so the commit rules can still weigh how close
    // the two were.
    ASSERT_TRUE(found->result.runnerUp);
}

TEST(HypothesisSearch, BudgetSpentInTheThirdWindowReportsTwoCompleted)
{
    LedgerFixture f;
    // This clock moves only when told to, so the overrun does not depend on how fast the machine
    // is.
    FakeClock clock;
    QStringList script;
    // "key" stands at 10, 60, 110 and 160, far enough apart for four separate windows.
    for (int i = 0; i < 200; ++i)
        script << (i % 50 == 10 ? QStringLiteral("key") : QStringLiteral("w%1").arg(i));
    // Pricing the first unit of the third window takes "a long time".
    f.pack->pairOverride = [&clock](const ReadingToken &r, const AlignmentToken &) -> std::optional<double> {
        // Unit 94 lies outside the first two windows, so the clock cannot jump before the third
        // one is searched. The jump of 1,000,000 microseconds is well beyond the budget of 50,000.
        if (r.value == QLatin1String("w94"))
            clock.advanceMicros(1000000);
        return std::nullopt;
    };
    f.load(script.join(QLatin1Char(' ')));
    f.hear(QStringLiteral("key"));
    const QList<CandidateWindow> windows =
        candidateWindows(readingIndexSeeds(*f.script->readingIndex, seedTokenKeys(f.ledger), 0, 200), 0, 200, 200);
    ASSERT_EQ(windows.size(), 4);
    // The override hangs on w94 being the first unit here: 110 - 16 = 94. If the margin around
    // seeds changes, this check stops the test before it can mislead.
    ASSERT_EQ(windows[2].start, 94);
    const ComputeBudget budget(50000, clock);
    try {
        searchManualViewport(f.ledger, windows, budget, {});
        FAIL() << "expected a budget overrun";
    } catch (const AlignmentBudgetExceeded &e) {
        EXPECT_EQ(e.stage, QStringLiteral("reanchor"));
        // The interrupted third window is not counted as completed, but the unit figure below
        // describes it: [94, 126) holds 32 units.
        EXPECT_EQ(e.completedCandidateWindows, 2);
        EXPECT_EQ(e.hypothesisCount, 1);
        EXPECT_EQ(e.tokens, 1);
        EXPECT_EQ(e.windowUnits, 32);
    }
    // The ledger keeps what the last completed search stored.
    ASSERT_TRUE(f.ledger.lastSearchResult());
    // Unit 60 is the "key" in the second window, so the search that was cut off did not overwrite
    // the stored result.
    EXPECT_EQ(f.ledger.lastSearchResult()->best->startUnit, 60);
}
