#include "alignment/FarReanchor.h"
#include "support/FakeClock.h"
#include "support/alignment/TestPack.h"

#include <gtest/gtest.h>

namespace {

// Eight consecutive words from `from` on: "w<from> ... w<from + 7>".
QString wordsFrom(int from, int count = 8)
{
    QStringList words;
    for (int i = from; i < from + count; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(' '));
}

// An engine over "w0 ... w399" that has followed the reader to unit `committed`.
void readTo(EngineFixture &f, int committed)
{
    f.load(numberedWords(400));
    engineApplyManualAnchor(*f.engine, f.engine->units()[committed].start);
    const AlignmentDecision d = f.step(wordsFrom(committed, 6));
    ASSERT_TRUE(d.verdict.isAccepted()) << d.verdict.reason.toStdString();
}

} // namespace

TEST(FarReanchor, AFarPlaceAheadOrBehindIsTakenOnTheSecondObservationWithNewerAudio)
{
    struct Case {
        const char *what;
        int committed;
        int target;
    };
    for (const Case &c : {Case{"far ahead", 20, 250}, Case{"far behind", 300, 100}, Case{"to the start", 300, 0}}) {
        SCOPED_TRACE(c.what);
        EngineFixture f;
        readTo(f, c.committed);
        const int before = f.engine->committedUnitEnd;
        const qint64 lockedBefore = f.engine->focus.lockedCharIndex;

        const AlignmentDecision first = f.step(wordsFrom(c.target));
        EXPECT_FALSE(first.verdict.isAccepted());
        EXPECT_EQ(f.engine->committedUnitEnd, before);
        ASSERT_TRUE(f.engine->pendingFarJump);
        EXPECT_EQ(first.diagnostic.continuityCheck, QStringLiteral("blocked"));

        // The same stretch again, decoded from audio that ends only a little later: not yet.
        EXPECT_FALSE(f.step(wordsFrom(c.target), 2000).verdict.isAccepted());
        EXPECT_EQ(f.engine->committedUnitEnd, before);

        const AlignmentDecision second = f.step(wordsFrom(c.target + 1));
        EXPECT_TRUE(second.verdict.isAccepted()) << second.verdict.reason.toStdString();
        EXPECT_EQ(f.engine->committedUnitEnd, c.target + 9);
        EXPECT_EQ(f.engine->focus.lockedCharIndex, f.engine->units()[c.target + 8].end);
        EXPECT_EQ(f.engine->focus.lockedCharIndex < lockedBefore, c.target < c.committed);
        EXPECT_FALSE(f.engine->pendingFarJump);

        // And the reader is followed on from there.
        EXPECT_TRUE(f.step(wordsFrom(c.target + 5)).verdict.isAccepted());
        EXPECT_EQ(f.engine->committedUnitEnd, c.target + 13);
    }
}

TEST(FarReanchor, WordsTheTextAtHandAlsoHoldsNeverMoveThePosition)
{
    // The reader at unit 40 says a phrase that the script holds there and at unit 300.
    QString text = numberedWords(400);
    QStringList words = text.split(QLatin1Char(' '));
    const QStringList phrase{QStringLiteral("alpha"), QStringLiteral("beta"),    QStringLiteral("gamma"),
                             QStringLiteral("delta"), QStringLiteral("epsilon"), QStringLiteral("zeta")};
    for (int i = 0; i < phrase.size(); ++i)
        words[42 + i] = words[300 + i] = phrase[i];
    EngineFixture f;
    f.load(words.join(QLatin1Char(' ')));
    engineApplyManualAnchor(*f.engine, f.engine->units()[30].start);
    ASSERT_TRUE(f.step(wordsFrom(30, 6)).verdict.isAccepted());
    // The phrase, with words around it that are in neither place.
    for (int i = 0; i < 4; ++i) {
        f.step(QStringLiteral("x1 x2 ") + phrase.join(QLatin1Char(' ')) + QStringLiteral(" y%1").arg(i));
        EXPECT_LT(f.engine->committedUnitEnd, 60);
    }
}

TEST(FarReanchor, SeedsPointAtRarePairsOfTheNewestWords)
{
    LedgerFixture l;
    QStringList words = numberedWords(300).split(QLatin1Char(' '));
    for (int i = 0; i < 300; i += 10)
        words[i] = QStringLiteral("common"); // "common" everywhere: a pair with it is rare only with a rare word
    l.load(words.join(QLatin1Char(' ')));
    l.hear(QStringLiteral("w201 w202 w203 w204 w205"));
    const FarSeeds seeds = farSeedWindows(l.ledger, 0, 64);
    ASSERT_EQ(seeds.windows.size(), 1);
    EXPECT_LE(seeds.windows[0].window.start, 201);
    EXPECT_GE(seeds.windows[0].window.end, 206);
    EXPECT_EQ(seeds.windows[0].distinctPairs, 4);
    // Words the text at hand holds too point nowhere new.
    EXPECT_EQ(farSeedWindows(l.ledger, 190, 260).windows[0].distinctPairs, 0);
    // A single pair is no stretch to search.
    l.hear(QStringLiteral("w120 w121 zz qq"));
    EXPECT_TRUE(farSeedWindows(l.ledger, 0, 64).windows.isEmpty());
}

TEST(FarReanchor, WindowsTheBudgetDoesNotReachWaitForTheNextObservation)
{
    EngineFixture f;
    readTo(f, 20);
    f.admit(wordsFrom(250));
    FakeClock clock;
    const ComputeBudget budget(50000, clock);
    clock.advanceMicros(45000); // 5 ms left: less than twice a search of 3 ms
    const FarSearchResult cut = searchFarReanchor(*f.engine, budget, 3000);
    EXPECT_FALSE(cut.result);
    ASSERT_EQ(cut.unsearched.size(), 1);
    EXPECT_LE(cut.unsearched[0].start, 250);

    // The next observation searches the carried window first, whatever its own seeds.
    f.engine->farSearchCarry = cut.unsearched;
    f.admit(QStringLiteral("zz yy xx"));
    const FarSearchResult next = searchFarReanchor(*f.engine, ComputeBudget(50000, clock), 0);
    EXPECT_EQ(next.candidateWindowCount, 1);
    EXPECT_TRUE(next.unsearched.isEmpty());
}
