/*
 * Checks the alignment table, runAlignmentDp, against small hand-worked scripts and against
 * plainAlignment, a slow second implementation used as the reference. A test builds a request from
 * two strings of words, runs it with a TestPack that supplies the prices, and inspects the
 * returned paths, thrown errors or clock reads. The later tests add a workspace that lives across
 * runs: its answers must equal those of a run without one, and its candidates must equal the
 * listed paths. Unit ranges and token ranges are half-open throughout, so a path over units 1 and
 * 2 has start 1 and end 3.
 */
#include "alignment/AlignmentDp.h"
#include "alignment/AlignmentErrors.h"
#include "alignment/HypothesisSearch.h"
#include "support/FakeClock.h"
#include "support/alignment/TestPack.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The window covers the whole script, so a test that needs a narrower or faulty window changes the
// returned request afterwards. An anchor left out stays empty, which the table takes as the window
// start in tracking mode.
AlignmentDpRequest request(const QString &script, const QString &heard, AlignmentMode mode = AlignmentMode::reanchor,
                           std::optional<int> anchor = std::nullopt)
{
    AlignmentDpRequest r;
    r.units = makeUnits(script);
    r.tokens = makeTokens(heard);
    r.windowStart = 0;
    r.windowEnd = int(r.units.size());
    r.mode = mode;
    r.anchorUnit = anchor;
    return r;
}

// Folds the outcome into one string, "name|message", so that one comparison checks both parts.
// Only argument errors are caught; a budget overrun would escape and fail the calling test.
QString errorOf(const AlignmentDpRequest &r, const TestPack &pack)
{
    try {
        runAlignmentDp(r, pack);
    } catch (const AlignmentArgumentError &e) {
        return e.name() + QLatin1Char('|') + e.message();
    }
    return QStringLiteral("no error");
}

// Writes a path as operation name plus unit index, such as "match1 match2". Costs and token ranges
// are left out, so tests that care about those compare the steps themselves.
QString opsOf(const AlignmentPath &path)
{
    QStringList ops;
    for (const AlignmentStep &s : path.steps)
        ops << alignmentOpName(s.op) + QString::number(s.unitIndex);
    return ops.join(QLatin1Char(' '));
}

// The table filled the plain way: every cell holds its whole step list, ties are settled
// by comparing the lists from their first steps, nothing is shared or remembered.
QList<AlignmentPath> plainAlignment(const AlignmentDpRequest &r, const AlignmentLanguagePack &pack)
{
    struct PlainCell {
        bool used = false;
        int startUnit = 0;
        double cost = 0.0;
        QList<AlignmentStep> steps;
    };
    const int tokenCount = int(r.tokens.size());
    // In reanchor mode the seed has no influence; it decides where tracking starts and which unit
    // may be read in part.
    const int seed = r.anchorUnit.value_or(r.windowStart);
    // Costs within 1e-12 count as equal, because the same prices added in another order can differ
    // in the last bits. A tie goes to the lower start unit, then to the step list that compares
    // lower; a full tie keeps what the slot already holds.
    auto store = [](PlainCell &slot, const PlainCell &c) {
        const bool better = !slot.used || c.cost < slot.cost - 1e-12 ||
                            (std::abs(c.cost - slot.cost) <= 1e-12 &&
                             (c.startUnit < slot.startUnit ||
                              (c.startUnit == slot.startUnit && compareStepLists(c.steps, slot.steps) < 0)));
        if (better)
            slot = c;
    };
    // Extends a cell by one step. The step list is copied in full, so later changes to one cell
    // cannot reach another, and the start unit is inherited from the first cell of the chain.
    auto offer = [&](PlainCell &slot, const PlainCell &from, const AlignmentStep &step) {
        PlainCell c{true, from.startUnit, from.cost + step.cost, from.steps};
        c.steps.append(step);
        store(slot, c);
    };
    QList<AlignmentPath> paths;
    // A row belongs to one unit boundary. Slot 2 * t + h means t tokens are consumed, with h = 1
    // once a unit has been read. Two tokens give six slots: 0 is the fresh start, 5 is everything
    // heard with at least one read.
    std::vector<PlainCell> current(size_t(2 * (tokenCount + 1)));
    std::vector<PlainCell> next(current.size());
    for (int p = r.windowStart; p <= r.windowEnd; ++p) {
        // A path cannot start at the window end, where no unit is left to read. Reanchor mode
        // seeds at each earlier boundary, tracking only at the seed. The fresh start competes with
        // a cell that skipped its way here: at boundary 1 a start at cost 0 beats a skip of unit 0
        // at 0.25, but with free skips the tie goes to start 0.
        if (p < r.windowEnd && (r.mode == AlignmentMode::reanchor || p == seed))
            store(current[0], PlainCell{true, p, 0.0, {}});
        // Tokens must go upwards, because an insert writes to t + 1 in this same row. By the time
        // a slot is visited, the inserts leading into it have been offered and its cell is final.
        for (int t = 0; t <= tokenCount; ++t) {
            for (int h = 0; h < 2; ++h) {
                const PlainCell cell = current[size_t(2 * t + h)];
                if (!cell.used)
                    continue;
                // An insert consumes a token but no unit, so it stays in this row and leaves h as
                // it is: inserted tokens do not count as a read.
                if (t < tokenCount)
                    offer(current[size_t(2 * (t + 1) + h)], cell,
                          AlignmentStep{AlignmentOp::insert, p, t, t + 1, pack.insertionCost(r.tokens[t])});
                // At the window end only inserts remain possible, to use up tokens heard after the
                // last unit.
                if (p == r.windowEnd)
                    continue;
                const ScriptUnit &unit = r.units[p];
                // A skip consumes the unit without a token, so the token range is empty and h
                // again stays unchanged.
                offer(next[size_t(2 * t + h)], cell, AlignmentStep{AlignmentOp::skip, p, t, t, pack.skipCost(unit)});
                // A partial read is open only to the seed unit, and only while no token has been
                // inserted or read before it. At later units, or after an insert, the whole
                // alternative has to be read.
                const bool partial =
                    r.mode == AlignmentMode::tracking && r.allowPartialAnchorRead && p == seed && t == 0 && h == 0;
                for (const Reading &alternative : unit.alternatives) {
                    const int n = int(alternative.size());
                    // o counts the leading tokens of the alternative left unheard. It stops at n -
                    // 1, so at least one token is read; without partial reading only o = 0 is
                    // tried.
                    for (int o = 0; o <= (partial ? n - 1 : 0); ++o) {
                        // Has to be continue, not break: a larger o needs fewer tokens. With two
                        // tokens in the alternative and one heard, o = 0 does not fit but o = 1
                        // does.
                        if (t + n - o > tokenCount)
                            continue;
                        double sum = 0.0;
                        for (int j = 0; j < n - o; ++j)
                            sum += pack.substitutionCost(alternative[o + j], r.tokens[t + j]);
                        // The weight scales the summed distance. As it is above zero for a valid
                        // unit, exact pairs give a price of exactly 0 and are named match; a tiny
                        // distance already makes the step a substitute.
                        const double price = sum * unit.weight;
                        // A read lands in the h = 1 slot from either state. For t = 0, n = 2 and o
                        // = 1 it consumes one token and lands in slot 3.
                        offer(next[size_t(2 * (t + n - o) + 1)], cell,
                              AlignmentStep{price == 0.0 ? AlignmentOp::match : AlignmentOp::substitute, p, t,
                                            t + n - o, price});
                    }
                }
            }
        }
        // The last slot means that all tokens are consumed and a unit was read. It is taken after
        // the row's inserts are done, and yields at most one path for each end boundary p.
        const PlainCell &done = current[size_t(2 * tokenCount + 1)];
        if (done.used)
            paths.append(AlignmentPath{done.startUnit, p, done.cost, done.steps});
        // After the swap, next holds the finished row. It must be emptied, or its old cells would
        // compete with the steps offered for the following boundary.
        std::swap(current, next);
        std::fill(next.begin(), next.end(), PlainCell{});
    }
    // Paths were collected by end boundary; the comparison used by the tests puts them in the
    // order that the real table has to return.
    std::sort(paths.begin(), paths.end(),
              [](const AlignmentPath &a, const AlignmentPath &b) { return compareAlignmentPaths(a, b) < 0; });
    return paths;
}

} // namespace

TEST(AlignmentDp, EmptyInputsReturnNothingWithoutReadingTheClock)
{
    TestPack pack;
    FakeClock clock;
    // No token was heard here; in the second request a token exists but the window from 1 to 1
    // holds no unit. Either one alone is enough for an empty answer.
    AlignmentDpRequest r = request(QStringLiteral("a b c"), QString());
    EXPECT_TRUE(runAlignmentDp(r, pack, clock).isEmpty());
    r = request(QStringLiteral("a b c"), QStringLiteral("a"));
    r.windowStart = r.windowEnd = 1;
    EXPECT_TRUE(runAlignmentDp(r, pack, clock).isEmpty());
    // Zero reads shows that both calls returned before the stopwatch was started, since starting
    // it takes one read.
    EXPECT_EQ(clock.monotonicReads(), 0);
}

TEST(AlignmentDp, RequestAndUnitErrorsNameTheirArgument)
{
    TestPack pack;
    // Four different faults share this one text: a window end of 4 for three units, an anchor of 3
    // where the last unit is 2, a budget of zero and a negative window start.
    const QString requestError = QStringLiteral("request|script window and tracking anchor must be within units.");
    AlignmentDpRequest r = request(QStringLiteral("a b c"), QStringLiteral("a"));
    r.windowEnd = 4;
    EXPECT_EQ(errorOf(r, pack), requestError);
    r = request(QStringLiteral("a b c"), QStringLiteral("a"), AlignmentMode::tracking, 3);
    EXPECT_EQ(errorOf(r, pack), requestError);
    r = request(QStringLiteral("a b c"), QStringLiteral("a"));
    r.budgetMicros = 0;
    EXPECT_EQ(errorOf(r, pack), requestError);
    r = request(QStringLiteral("a b c"), QStringLiteral("a"));
    r.windowStart = -1;
    EXPECT_EQ(errorOf(r, pack), requestError);

    // Each case breaks one property of an otherwise valid unit. The lambdas capture nothing, which
    // lets them convert to the plain function pointer held here.
    struct UnitCase {
        const char *label;
        void (*breakUnit)(ScriptUnit &);
        const char *expected;
    } cases[] = {
        {"index", [](ScriptUnit &u) { u.index = 7; },
         "scriptUnitIndex|must equal its position in the linear script tape."},
        {"zero weight", [](ScriptUnit &u) { u.weight = 0.0; }, "informationWeight|must be finite and in (0, 1]."},
        {"heavy", [](ScriptUnit &u) { u.weight = 1.5; }, "informationWeight|must be finite and in (0, 1]."},
        {"nan weight", [](ScriptUnit &u) { u.weight = std::nan(""); },
         "informationWeight|must be finite and in (0, 1]."},
        {"11 alternatives",
         [](ScriptUnit &u) {
             // Repeats the first alternative until there are 11, one above the accepted 10, so the
             // count is the sole fault.
             while (u.alternatives.size() < 11)
                 u.alternatives.append(u.alternatives.first());
         },
         "units|each unit must have bounded, non-empty reading alternatives."},
        {"17 tokens",
         [](ScriptUnit &u) {
             // Lengthens one alternative to 17 tokens, one above the accepted 16.
             while (u.alternatives[0].size() < 17)
                 u.alternatives[0].append(u.alternatives[0].first());
         },
         "units|each unit must have bounded, non-empty reading alternatives."},
        {"empty alternative", [](ScriptUnit &u) { u.alternatives.append(Reading{}); },
         "units|each unit must have bounded, non-empty reading alternatives."},
        {"no alternatives", [](ScriptUnit &u) { u.alternatives.clear(); },
         "units|each unit must have bounded, non-empty reading alternatives."},
    };
    for (const UnitCase &c : cases) {
        // The broken unit is the last of the window, beyond the reach of any path.
        r = request(QStringLiteral("a b c"), QStringLiteral("a"));
        c.breakUnit(r.units[2]);
        EXPECT_EQ(errorOf(r, pack), QString::fromLatin1(c.expected)) << c.label;
    }
    // 16 tokens and 10 alternatives are still fine.
    r = request(QStringLiteral("a b c"), QStringLiteral("a"));
    // The order matters: the first alternative is grown to 16 tokens before it is copied, so all
    // ten end up at the longest accepted length and both limits are tested together.
    while (r.units[2].alternatives[0].size() < 16)
        r.units[2].alternatives[0].append(r.units[2].alternatives[0].first());
    while (r.units[2].alternatives.size() < 10)
        r.units[2].alternatives.append(r.units[2].alternatives.first());
    EXPECT_EQ(errorOf(r, pack), QStringLiteral("no error"));
}

TEST(AlignmentDp, PricesOutsideTheUnitIntervalFailNamingTheOperation)
{
    // Values just past either end, plus two that are not finite. NaN needs its own case because it
    // compares false with everything, so a test for "below 0 or above 1" alone would let it
    // through.
    const double bad[] = {1.0000001, -0.0001, std::nan(""), std::numeric_limits<double>::infinity()};
    const AlignmentDpRequest r = request(QStringLiteral("a b"), QStringLiteral("a x"));
    for (double price : bad) {
        // Each pack overrides a single price, so the name in the error can only come from that
        // operation.
        TestPack pairPack;
        pairPack.pairOverride = [price](const ReadingToken &, const AlignmentToken &) { return price; };
        EXPECT_EQ(errorOf(r, pairPack), QStringLiteral("pairDistance|must be finite and in [0, 1].")) << price;
        TestPack skipPack;
        skipPack.skipOverride = price;
        EXPECT_EQ(errorOf(r, skipPack), QStringLiteral("skipCost|must be finite and in [0, 1].")) << price;
        TestPack insertPack;
        insertPack.insertOverride = price;
        EXPECT_EQ(errorOf(r, insertPack), QStringLiteral("insertionCost|must be finite and in [0, 1].")) << price;
    }
    // Both ends belong to the interval: a price of exactly 1 is accepted for all three operations.
    TestPack edge;
    edge.pairOverride = [](const ReadingToken &, const AlignmentToken &) { return 1.0; };
    edge.skipOverride = 1.0;
    edge.insertOverride = 1.0;
    EXPECT_EQ(errorOf(r, edge), QStringLiteral("no error"));
}

TEST(AlignmentDp, FindsAllCompletePathsCheapestFirst)
{
    TestPack pack;
    const QList<AlignmentPath> paths = runAlignmentDp(request(QStringLiteral("a b c d"), QStringLiteral("b c")), pack);
    ASSERT_FALSE(paths.isEmpty());
    // "b c" is read by units 1 and 2 at no cost. The units before the start are not skipped but
    // simply lie outside the path, so a is free.
    EXPECT_EQ(paths[0].startUnit, 1);
    EXPECT_EQ(paths[0].endUnit, 3);
    EXPECT_EQ(paths[0].cost, 0.0);
    EXPECT_EQ(opsOf(paths[0]), QStringLiteral("match1 match2"));
    // At most one path per end position, each holding a read, sorted.
    QSet<int> ends;
    // Checks the order through neighbouring pairs, and that no end is listed twice. A path made
    // only of skips and inserts must not appear.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        EXPECT_FALSE(ends.contains(paths[i].endUnit));
        ends.insert(paths[i].endUnit);
        if (i > 0) {
            EXPECT_LE(compareAlignmentPaths(paths[i - 1], paths[i]), 0);
        }
        bool hasRead = false;
        for (const AlignmentStep &s : paths[i].steps)
            hasRead = hasRead || isReadOp(s.op);
        EXPECT_TRUE(hasRead);
    }
    // Trailing skips are still listed (filtering them is the search's job).
    EXPECT_TRUE(ends.contains(4));

    // Nothing matches: reads of any price still complete a path.
    const QList<AlignmentPath> none = runAlignmentDp(request(QStringLiteral("a b"), QStringLiteral("zz")), pack);
    // The single heard token cannot be both inserted and read. As a path must hold a read, zz has
    // to be taken by a substitution.
    ASSERT_FALSE(none.isEmpty());
    EXPECT_EQ(none[0].steps[0].op, AlignmentOp::substitute);
}

TEST(AlignmentDp, TiesKeepTheLowerStartThenTheLowerSteps)
{
    TestPack pack;
    // Free skips remove the price difference that would normally decide, leaving the tie rules to
    // choose.
    pack.skipOverride = 0.0;
    // Start 0 skipping x and start 1 reading a directly reach the same slot at cost 0.
    QList<AlignmentPath> paths = runAlignmentDp(request(QStringLiteral("x a"), QStringLiteral("a")), pack);
    // One path for each end: end 1 reads x as a, end 2 holds the tie described above.
    ASSERT_EQ(paths.size(), 2); // the other one substitutes x
    EXPECT_EQ(paths[0].startUnit, 0);
    EXPECT_EQ(paths[0].endUnit, 2);
    EXPECT_EQ(opsOf(paths[0]), QStringLiteral("skip0 match1"));

    // Same start: "match a, skip a" beats "skip a, match a" (match ranks first).
    paths = runAlignmentDp(request(QStringLiteral("a a"), QStringLiteral("a"), AlignmentMode::tracking, 0), pack);
    // Ends 1 and 2 both cost 0 and both start at 0; the path with the earlier end comes first.
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0].endUnit, 1);
    EXPECT_EQ(opsOf(paths[1]), QStringLiteral("match0 skip1"));

    // Equal-cost complete paths sort by start unit.
    TestPack plain;
    // Unit 0 and unit 2 each match a at cost 0. They have different ends, so both are listed and
    // only their order is in question.
    paths = runAlignmentDp(request(QStringLiteral("a b a"), QStringLiteral("a")), plain);
    ASSERT_GE(paths.size(), 2);
    EXPECT_EQ(paths[0].startUnit, 0);
    EXPECT_EQ(paths[1].startUnit, 2);
}

TEST(AlignmentDp, TrackingSeedsOnlyAtTheAnchorAndMayReadItPartially)
{
    TestPack pack;
    // Tracking without an anchor starts at the window start.
    AlignmentDpRequest r = request(QStringLiteral("a b c"), QStringLiteral("c"), AlignmentMode::tracking);
    // Hearing c alone would cost nothing from unit 2, but tracking may not start there: the paths
    // must begin at 0 and pay for reaching c.
    for (const AlignmentPath &p : runAlignmentDp(r, pack))
        EXPECT_EQ(p.startUnit, 0);

    // Unit 0 reads "x y"; the speaker is heard from its last token on.
    r = request(QStringLiteral("x_y d"), QStringLiteral("y d"), AlignmentMode::tracking, 0);
    // Read whole, x_y needs two tokens and would take "y d", pairing y with x and d with y. No way
    // through this request is free.
    QList<AlignmentPath> whole = runAlignmentDp(r, pack);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_GT(whole[0].cost, 0.0);
    // The only change is the flag. Dropping the leading x lets unit 0 read y alone, which leaves d
    // for unit 1 and brings the cost to 0.
    r.allowPartialAnchorRead = true;
    QList<AlignmentPath> partial = runAlignmentDp(r, pack);
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_EQ(partial[0].cost, 0.0);
    EXPECT_EQ(partial[0].endUnit, 2);
    // The first step takes one token, not the two of the full reading, so the following unit
    // starts at token 1.
    EXPECT_EQ(partial[0].steps[0].tokenStart, 0);
    EXPECT_EQ(partial[0].steps[0].tokenEnd, 1);
    EXPECT_EQ(opsOf(partial[0]), QStringLiteral("match0 match1"));
}

TEST(AlignmentDp, ExactPairsMatchWhateverTheWeight)
{
    TestPack pack;
    AlignmentDpRequest r = request(QStringLiteral("a b"), QStringLiteral("a b~"));
    // A weight below 1 must not turn an exact read into a substitute: a distance of 0 times 0.35
    // is still 0.
    r.units[0].weight = 0.35;
    r.units[1].weight = 0.5;
    const QList<AlignmentPath> paths = runAlignmentDp(r, pack);
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths[0].steps[0].op, AlignmentOp::match);
    EXPECT_EQ(paths[0].steps[1].op, AlignmentOp::substitute);
    // The inexact pair has distance 0.2, which the weight halves to 0.1.
    EXPECT_DOUBLE_EQ(paths[0].steps[1].cost, 0.2 * 0.5);
}

TEST(AlignmentDp, ReadsTheClockOnlyAtEvery64thCheckpoint)
{
    TestPack pack;
    const QString script = numberedWords(10);
    const QString heard = numberedWords(10);
    FakeClock clock;
    AlignmentDpRequest r = request(script, heard);
    runAlignmentDp(r, pack, clock);
    // 133 passes are numbered 0 to 132, and the multiples of 64 among them are 0, 64 and 128. The
    // count is asserted first so that a changed table size is not mistaken for a changed reading
    // interval.
    const qint64 passes = alignmentDpCheckpointCount(10, 10);
    ASSERT_EQ(passes, 133);
    EXPECT_EQ(clock.monotonicReads(), 1 + 3); // the stopwatch start, then passes 0, 64 and 128

    // A short run reads it once after the start.
    FakeClock small;
    runAlignmentDp(request(QStringLiteral("a"), QStringLiteral("a")), pack, small);
    // One read starts the stopwatch and one comes at pass 0; the run ends before pass 64.
    EXPECT_EQ(small.monotonicReads(), 2);
}

TEST(AlignmentDp, BudgetOverrunReportsItsText)
{
    TestPack pack;
    FakeClock clock;
    clock.setMonotonicStepPerRead(60); // start at 0 elapsed, 60 at pass 0, 120 at pass 64
    AlignmentDpRequest r = request(numberedWords(10), numberedWords(10), AlignmentMode::tracking, 0);
    // The limit lies between the two readings: 60 at pass 0 is allowed, 120 at pass 64 is the
    // first value above 100. The reported time is the reading that broke the limit.
    r.budgetMicros = 100;
    try {
        runAlignmentDp(r, pack, clock);
        FAIL() << "expected a budget overrun";
    } catch (const AlignmentBudgetExceeded &e) {
        EXPECT_EQ(e.elapsedMicros, 120);
        EXPECT_EQ(e.text(), QStringLiteral("Alignment DP exceeded 100us budget (stage: tracking, elapsed: 120us, "
                                           "windowUnits: 10, tokens: 10)."));
        EXPECT_STREQ(e.what(), e.text().toUtf8().constData());
    }
    // Elapsed equal to the budget is not an overrun.
    FakeClock exact;
    exact.setMonotonicStepPerRead(50);
    r.budgetMicros = 100;
    r.windowEnd = 1;
    r.tokens = makeTokens(QStringLiteral("w0"));
    EXPECT_NO_THROW(runAlignmentDp(r, pack, exact));
}

TEST(AlignmentDp, WorkspaceGivesTheSameAnswers)
{
    TestPack pack;
    AlignmentDpWorkspace workspace;
    // b and c keep the units of a and change only what was heard, so the workspace meets one
    // script with three token lists and must not hand prices from one to another.
    const AlignmentDpRequest a = request(QStringLiteral("a b c d e f"), QStringLiteral("b c x e"));
    AlignmentDpRequest b = a;
    b.tokens = makeTokens(QStringLiteral("c d"));
    // The words of `a` heard with another spelling: "bee" for b costs the homophone penalty.
    AlignmentDpRequest c = a;
    // Only the surface changes, the rest of the token stays as in a. A workspace that compared
    // tokens without their surface would reuse the price of b.
    c.tokens[0].surface = QStringLiteral("bee");
    // Makes the comparison meaningful: if both spellings cost the same, a stale price for c would
    // go unnoticed.
    ASSERT_GT(runAlignmentDp(c, pack).first().cost, runAlignmentDp(a, pack).first().cost);
    // The second round runs a directly after c, which also covers going back to tokens seen
    // earlier.
    for (int round = 0; round < 2; ++round) {
        for (const AlignmentDpRequest &r : {a, b, c})
            EXPECT_EQ(runAlignmentDp(r, pack, systemClock(), &workspace), runAlignmentDp(r, pack));
    }
}

// A unit list freed and another of the same length made in its storage (the allocator's usual
// reuse) is a new list to a workspace, not the old one with its prices.
TEST(AlignmentDp, AWorkspaceTellsAListMadeInAFreedListsPlace)
{
    TestPack pack;
    AlignmentDpWorkspace workspace;
    // All three scripts have six units, so the length cannot tell them apart.
    const QStringList scripts = {QStringLiteral("a b c d e f"), QStringLiteral("f e d c b a"),
                                 QStringLiteral("x y z a b c")};
    for (int round = 0; round < 3; ++round) {
        for (const QString &script : scripts) {
            // The request dies at the end of each pass and frees its unit list while the workspace
            // lives on, which is what makes reuse of the storage possible.
            const AlignmentDpRequest r = request(script, QStringLiteral("b c d"));
            EXPECT_EQ(runAlignmentDp(r, pack, systemClock(), &workspace), runAlignmentDp(r, pack))
                << script.toStdString();
        }
    }
}

TEST(AlignmentDp, CandidatesGiveThePathsAndTheirSkipExtensions)
{
    TestPack pack;
    // Trailing skips extend the best path; a unit read two ways ("a|a_b") gives chains that
    // share steps.
    const AlignmentDpRequest cases[] = {
        request(QStringLiteral("a b c d"), QStringLiteral("b c")),
        request(QStringLiteral("x a|a_b b c d"), QStringLiteral("a b")),
        request(QStringLiteral("a a b a c"), QStringLiteral("a b"), AlignmentMode::tracking, 0),
    };
    // One workspace serves all cases. Candidates are resolved through it right after the run that
    // produced them, before the next case runs on it.
    AlignmentDpWorkspace workspace;
    int extensions = 0;
    for (const AlignmentDpRequest &r : cases) {
        const QList<AlignmentPath> paths = runAlignmentDp(r, pack);
        const std::vector<AlignmentDpCandidate> &candidates =
            runAlignmentDpCandidates(r, pack, systemClock(), workspace);
        ASSERT_EQ(qsizetype(candidates.size()), paths.size());
        for (size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(workspace.path(candidates[i]), paths[qsizetype(i)]);
            // Goes through all ordered pairs, a candidate with itself included, since the relation
            // has a direction: "match1 match2 skip3" extends "match1 match2" but not the other way
            // round.
            for (size_t j = 0; j < candidates.size(); ++j) {
                const bool extension = isSkipExtension(paths[qsizetype(i)], paths[qsizetype(j)]);
                EXPECT_EQ(workspace.extendsBySkips(candidates[i], candidates[j]), extension) << i << " of " << j;
                extensions += extension;
            }
        }
    }
    // Guards against an empty success: if no pair were an extension, two functions that both
    // answered false would agree.
    EXPECT_GE(extensions, 3);
}

// A leading run stops expanding cells dearer than its third independent candidate; what
// it keeps up to exactUpTo() must be the full run's candidates, steps and all.
TEST(AlignmentDp, LeadingRunsKeepTheFullRunsCandidatesUpToTheirBound)
{
    const AlignmentDpRequest cases[] = {
        request(QStringLiteral("a b c d e f g h a b c x e f g h q r"), QStringLiteral("c d e f")),
        request(QStringLiteral("a b c d a b d c a b c d"), QStringLiteral("a b c d"), AlignmentMode::tracking, 4),
        request(QStringLiteral("x a|a_b b c d a b c a_b d"), QStringLiteral("a b q d")),
        request(QStringLiteral("p q r s t u v w"), QStringLiteral("k l m")),
    };
    int bounded = 0;
    for (const double skip : {0.25, 1.0}) {
        TestPack pack;
        pack.skipOverride = skip;
        pack.insertOverride = 0.5;
        // The full and the leading run have separate workspaces, so the candidates of one can
        // still be resolved after the other has run.
        AlignmentDpWorkspace full;
        AlignmentDpWorkspace leading;
        for (const AlignmentDpRequest &r : cases) {
            const std::vector<AlignmentDpCandidate> expected = runAlignmentDpCandidates(r, pack, systemClock(), full);
            const std::vector<AlignmentDpCandidate> &kept =
                runAlignmentDpCandidates(r, pack, systemClock(), leading, true);
            // Infinity means that nothing was cut off, and then the whole list must agree.
            const double bound = leading.exactUpTo();
            bounded += bound < std::numeric_limits<double>::infinity();
            size_t exact = 0;
            // Counts the leading candidates covered by the bound. Dearer ones may still be in the
            // list, but they carry no promise and are not compared.
            while (exact < kept.size() && kept[exact].cost <= bound)
                ++exact;
            // The bound must leave at least three exact candidates, or all of them when the full
            // run finds fewer.
            ASSERT_GE(exact, std::min<size_t>(3, expected.size()));
            // Each full-run candidate within the bound must stand at the same rank in the leading
            // run, with the same steps.
            for (size_t i = 0; i < expected.size() && expected[i].cost <= bound; ++i) {
                ASSERT_LT(i, exact);
                EXPECT_EQ(leading.path(kept[i]), full.path(expected[i])) << i << " skip " << skip;
            }
        }
    }
    // Of the eight runs, two skip prices times four cases, at least four must really have been
    // bounded; otherwise the test would mostly compare full runs with each other.
    EXPECT_GE(bounded, 4);
}

// Inserts and skips at one price make many orders of the same steps cost the same; the
// table must keep the order that compares lowest from the first step, as the plain one does.
TEST(AlignmentDp, EqualCostOrdersResolveAsInThePlainTable)
{
    struct Case {
        const char *script;
        const char *heard;
        AlignmentMode mode;
        std::optional<int> anchor;
        bool partial;
    };
    const Case cases[] = {
        {"a b c d e f g h", "x y c z w", AlignmentMode::reanchor, std::nullopt, false},
        {"a b c d e f g h", "x y c z w", AlignmentMode::tracking, 1, false},
        {"a a b a c a|a_b b a", "a q b a r a b", AlignmentMode::reanchor, std::nullopt, false},
        {"x_y a b|b_c c a b d", "y a z c c b d q", AlignmentMode::tracking, 0, true},
        {"p q r s t u v w x y z", "k l m n o", AlignmentMode::tracking, 2, false},
        {"a b~ c a b c", "a b c~ q a", AlignmentMode::reanchor, std::nullopt, false},
    };
    // With inserts at 0.5, the skip prices make two skips equal one insert, one equal one, or one
    // equal two. These are exact binary fractions, so their sums tie without rounding error.
    for (const double skip : {0.25, 0.5, 1.0}) {
        TestPack pack;
        pack.skipOverride = skip;
        pack.insertOverride = 0.5;
        for (const Case &c : cases) {
            AlignmentDpRequest r =
                request(QString::fromLatin1(c.script), QString::fromLatin1(c.heard), c.mode, c.anchor);
            r.allowPartialAnchorRead = c.partial;
            // The same script heard again, and heard otherwise in between, on one workspace.
            QStringList reversed = QString::fromLatin1(c.heard).split(QLatin1Char(' '));
            // The reversed words keep the token count and the words but change what stands at each
            // position, so results remembered by position would be wrong.
            std::reverse(reversed.begin(), reversed.end());
            AlignmentDpRequest other = r;
            other.tokens = makeTokens(reversed.join(QLatin1Char(' ')));
            AlignmentDpWorkspace workspace;
            // The third run repeats the first after other tokens went through the workspace, so
            // both remembering and replacing are checked against the plain table.
            for (const AlignmentDpRequest &run : {r, other, r}) {
                const QList<AlignmentPath> expected = plainAlignment(run, pack);
                // Two empty lists would be equal without proving anything, so the reference has to
                // find a path.
                ASSERT_FALSE(expected.isEmpty()) << c.script;
                EXPECT_EQ(runAlignmentDp(run, pack, systemClock(), &workspace), expected)
                    << c.script << " / " << c.heard << " skip " << skip;
            }
        }
    }
}
