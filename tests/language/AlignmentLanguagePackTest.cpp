/*
 * Exercises the parts of AlignmentLanguagePack that do not depend on one language: information
 * weights, collecting readings into unit drafts, compiling a script into units, and the
 * substitution, skip and insertion costs. TablePack stands in for a real language by answering
 * readingsFor from a table and confusionCost from one settable value, so each test fills those in
 * before it calls the shared code. Costs and weights are compared with exact expected numbers
 * under a default or adjusted AlignmentCostConfig. The closing test checks the free predicates for
 * punctuation, numbers and stopwords.
 */
#include "language/AlignmentLanguagePack.h"
#include "language/LanguageArgumentError.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Builds the script side of a comparison. Leaving source out keeps sourceText unset, which matters
// because the homophone cases depend on whether a source text is present.
ReadingToken rt(const QString &value, AlignmentTokenKind kind = AlignmentTokenKind::phonetic,
                std::optional<QString> source = std::nullopt)
{
    return ReadingToken{value, kind, source};
}

// Builds the other side of a comparison, where key is matched against a reading token's value and
// surface against its source text.
AlignmentToken at(const QString &key, AlignmentTokenKind kind = AlignmentTokenKind::phonetic,
                  std::optional<QString> surface = std::nullopt)
{
    return AlignmentToken{key, kind, surface};
}

// Makes a reading of a chosen length from identical tokens. Length is what the long-reading tests
// vary; a distinct value is passed only to tell alternatives apart.
Reading readingOf(int tokens, const QString &value = QStringLiteral("x"))
{
    Reading reading;
    for (int i = 0; i < tokens; ++i)
        reading.append(rt(value));
    return reading;
}

// A pack whose readings come from a table, for exercising the shared forms.
class TablePack : public AlignmentLanguagePack
{
public:
    // The config goes to the base class, which does the cost arithmetic, while maxAlternatives is
    // kept here and returned by maxReadingAlternatives to cap the readings per draft.
    explicit TablePack(AlignmentCostConfig config = {}, int maxAlternatives = 4)
        : AlignmentLanguagePack(std::move(config)), m_max(maxAlternatives)
    {
    }
    // A word missing from the table yields an empty list, because QHash::value returns a
    // default-constructed value. Collecting such a word therefore takes the fallback path.
    QHash<QString, QList<Reading>> readings;
    // The same answer is given for any pair of tokens. While it is unset, two different phonetic
    // tokens cost the full 1.0.
    std::optional<double> confusion;

    QString wireKind() const override { return QStringLiteral("test"); }
    QString typeName() const override { return QStringLiteral("TablePack"); }
    QList<AlignmentToken> tokenize(const QString &) const override { return {}; }
    QList<Reading> readingsFor(const QString &word) const override { return readings.value(word); }
    Reading primaryReading(const QString &word) const override { return readings.value(word).value(0); }
    std::optional<double> confusionCost(const ReadingToken &, const AlignmentToken &) const override
    {
        return confusion;
    }
    // The Chinese stopword check also accepts English words such as "The", so one pack can serve
    // the weight tests in both languages.
    bool isStopword(const QString &word) const override { return chineseIsStopword(word); }
    bool mergesWords() const override { return false; }
    std::optional<QString> lexiconVersion() const override { return std::nullopt; }
    int maxReadingAlternatives() const override { return m_max; }
    bool requiresJumpCorroboration() const override { return false; }
    bool holdsStopwordOnlyJumps() const override { return false; }

private:
    int m_max;
};

} // namespace

TEST(InformationWeightTest, DefaultCurve)
{
    const TablePack pack;
    // The expected weights follow 1 - 0.1 * ln(count), rounded to three decimals, with a floor of
    // 0.6. For count 2 that is 1 - 0.0693 = 0.931. Count 54 still gives 0.601, while count 55
    // would give 0.599 and is raised to 0.6. A count of 0 is weighted like a count of 1.
    const QList<std::pair<int, double>> ordinary{{1, 1.0},  {2, 0.931},  {3, 0.89}, {4, 0.861}, {5, 0.839}, {10, 0.77},
                                                 {20, 0.7}, {54, 0.601}, {55, 0.6}, {500, 0.6}, {0, 1.0}};
    for (const auto &[count, weight] : ordinary)
        EXPECT_DOUBLE_EQ(pack.informationWeight(false, QStringLiteral("word"), count), weight) << count;
    // Stopwords take the same logarithmic drop from a start of 0.35 and stop at 0.2: count 4 gives
    // 0.211, and count 5 would give 0.189. The padded, capitalised " The " shows that spaces and
    // case are ignored in the lookup.
    const QList<std::pair<int, double>> stop{{1, 0.35}, {2, 0.281}, {3, 0.24}, {4, 0.211}, {5, 0.2}, {9, 0.2}};
    for (const auto &[count, weight] : stop)
        EXPECT_DOUBLE_EQ(pack.informationWeight(false, QStringLiteral(" The "), count), weight) << count;
    // Numeric words keep the full weight however often they occur, whether recognised from their
    // text or from the flag in the first argument. That flag also wins over the stopword rule,
    // since 的 would otherwise get 0.2 at count 9.
    EXPECT_DOUBLE_EQ(pack.informationWeight(false, QStringLiteral("NUM_7"), 9), 1.0);
    EXPECT_DOUBLE_EQ(pack.informationWeight(false, QStringLiteral("42"), 9), 1.0);
    EXPECT_DOUBLE_EQ(pack.informationWeight(true, QStringLiteral("的"), 9), 1.0);
}

TEST(InformationWeightTest, WithoutTfWeightingAndMisconfiguredClamp)
{
    AlignmentCostConfig config;
    config.enableTfWeighting = false;
    const TablePack flat(config);
    // Switching off the frequency weighting removes the drop with count but keeps the lower
    // starting weight for stopwords.
    EXPECT_DOUBLE_EQ(flat.informationWeight(false, QStringLiteral("word"), 40), 1.0);
    EXPECT_DOUBLE_EQ(flat.informationWeight(false, QStringLiteral("的"), 40), 0.35);

    AlignmentCostConfig bad;
    // A floor of 0.5 lies above the stopword start of 0.35, so the clamp range for stopwords is
    // inverted and the call throws. An ordinary word starts at 1.0, its range stays valid, and
    // count 3 still gives 0.89.
    bad.minInformationWeight = 0.5;
    const TablePack misconfigured(bad);
    EXPECT_DOUBLE_EQ(misconfigured.informationWeight(false, QStringLiteral("word"), 3), 0.89);
    EXPECT_THROW(misconfigured.informationWeight(false, QStringLiteral("的"), 1), LanguageArgumentError);
}

TEST(CollectUnitReadingsTest, CapsAndDropsLongReadings)
{
    // The cap is raised to 10 so that twelve alternatives overflow it.
    TablePack pack({}, 10);
    QList<Reading> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(readingOf(1, QString::number(i)));
    pack.readings.insert(QStringLiteral("many"), twelve);
    // These three readings surround the length limit: 17 tokens is dropped, 16 is kept, and the
    // empty one is dropped as well, leaving a single alternative.
    pack.readings.insert(QStringLiteral("edge"), {readingOf(17), readingOf(16), {}});
    QList<UnitDraft> drafts;
    pack.collectUnitReadings(QStringLiteral("many"), 3, drafts);
    pack.collectUnitReadings(QStringLiteral("edge"), 10, drafts);
    // The ASSERT forms end the test at once, so the indexing below them never runs on a list that
    // is too short.
    ASSERT_EQ(drafts.size(), 2);
    ASSERT_EQ(drafts[0].alternatives.size(), 10);
    // The cap keeps the first ten in their original order, so the last survivor is the one
    // numbered 9.
    EXPECT_EQ(drafts[0].alternatives[9][0].value, "9");
    // The end offset is exclusive and derived from the start plus the word's length: 3 + 4 = 7.
    EXPECT_EQ(drafts[0].end, 7);
    ASSERT_EQ(drafts[1].alternatives.size(), 1);
    EXPECT_EQ(drafts[1].alternatives[0].size(), 16);
}

// When every reading of a word is too long, the word is divided into code points and each is
// looked up separately, with its own offsets. "ab" at 5 becomes "a" at 5 to 6 and "b" at 6 to 7.
TEST(CollectUnitReadingsTest, SplitsWordsWhoseReadingsAreAllTooLong)
{
    TablePack pack;
    pack.readings.insert(QStringLiteral("ab"), {readingOf(17)});
    pack.readings.insert(QStringLiteral("a"), {readingOf(2)});
    pack.readings.insert(QStringLiteral("b"), {readingOf(3)});
    // The emoji takes two UTF-16 units but is one code point, so it cannot be divided further, and
    // its overlong reading has to end in an error.
    pack.readings.insert(QStringLiteral("😀"), {readingOf(20)});
    QList<UnitDraft> drafts;
    pack.collectUnitReadings(QStringLiteral("ab"), 5, drafts);
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts[0].source, "a");
    EXPECT_EQ(drafts[0].start, 5);
    EXPECT_EQ(drafts[1].source, "b");
    EXPECT_EQ(drafts[1].start, 6);
    EXPECT_EQ(drafts[1].end, 7);
    try {
        pack.collectUnitReadings(QStringLiteral("😀"), 0, drafts);
        // FAIL records the failure and returns from the test; it is reached only if the call above
        // did not throw.
        FAIL() << "expected an argument error";
    } catch (const LanguageArgumentError &error) {
        EXPECT_EQ(error.message(), "A single code point has an unsupported reading.");
    }
}

TEST(CollectUnitReadingsTest, FallbackAndPunctuation)
{
    TablePack pack;
    // Both readings are present but empty, so nothing usable remains and the word itself becomes a
    // single text token without source text.
    pack.readings.insert(QStringLiteral("empty"), {Reading{}, Reading{}});
    QList<UnitDraft> drafts;
    // Input made up of punctuation and spaces adds no draft, which is why only two drafts exist
    // after the three calls.
    pack.collectUnitReadings(QStringLiteral("，。 —"), 0, drafts);
    EXPECT_TRUE(drafts.isEmpty());
    pack.collectUnitReadings(QStringLiteral("empty"), 0, drafts);
    pack.collectUnitReadings(QStringLiteral("42"), 6, drafts);
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts[0].alternatives[0][0].value, "empty");
    EXPECT_EQ(drafts[0].alternatives[0][0].kind, AlignmentTokenKind::text);
    EXPECT_FALSE(drafts[0].alternatives[0][0].sourceText.has_value());
    // "42" has no table entry either, yet its draft is marked numeric from the text alone.
    EXPECT_TRUE(drafts[1].isNumeric);
}

TEST(CompileUnitsTest, CountsTermsBySource)
{
    TablePack pack;
    ScriptContent content;
    content.rawText = QStringLiteral("Go go 的");
    // Each word carries its half-open range in rawText. "Go" and "go" differ in case but are
    // counted as one term, so both get the weight for count 2, which is 0.931. The stopword 的
    // occurs once and gets 0.35.
    content.words = {{"Go", 0, 2, 0, 0}, {"go", 3, 5, 0, 1}, {"的", 6, 7, 0, 2}};
    const QList<ScriptUnit> units = pack.compileUnits(content);
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[2].index, 2);
    EXPECT_DOUBLE_EQ(units[0].weight, 0.931);
    EXPECT_DOUBLE_EQ(units[1].weight, 0.931);
    EXPECT_DOUBLE_EQ(units[2].weight, 0.35);
}

TEST(SubstitutionCostTest, SharedForm)
{
    TablePack pack;
    const auto number = AlignmentTokenKind::number;
    const auto text = AlignmentTokenKind::text;
    // A NUMX_ value matches through its digit, so 5 against NUM_5 or the word "five" costs the
    // alias price of 0.1, and a different digit costs 1.0. Equal text is not enough for this form:
    // NUMX_5 on both sides still costs 1.0.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("NUMX_5", number), at("NUM_5", number)), 0.1);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("NUMX_5", number), at("five", text)), 0.1);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("NUMX_5", number), at("NUM_6", number)), 1.0);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("NUMX_5", number), at("NUMX_5", number)), 1.0);
    // "er" and "liang" are two ways of saying 2. The alias applies only if the reading token is of
    // the number kind; as plain syllables they are simply different.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("er", number), at("liang")), 0.1);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("er"), at("liang")), 1.0);
    // With equal keys, the source text and surface decide whether a homophone penalty is added.
    // "Don't" and "dont" count as the same word, so the cost is 0.0; "Their" and "there" sound
    // alike but differ, so it is 0.05. Without a source text nothing can be compared and no
    // penalty applies.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("dont", text, "Don't"), at("dont", text, "dont")), 0.0);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("DH EH R", text, "Their"), at("DH EH R", text, "there")), 0.05);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("k", text), at("k", text, "x")), 0.0);

    AlignmentCostConfig config;
    config.enableHomophonePenalty = false;
    config.numberAliasCost = 0.0;
    const TablePack relaxed(config);
    EXPECT_DOUBLE_EQ(relaxed.substitutionCost(rt("DH EH R", text, "Their"), at("DH EH R", text, "there")), 0.0);
    // Even with a free alias, a NUMX_ match keeps a small cost of 0.01. The plain NUM_5 against
    // "wu" below has no such minimum and drops to 0.0.
    EXPECT_DOUBLE_EQ(relaxed.substitutionCost(rt("NUMX_5", number), at("NUM_5", number)), 0.01);
    EXPECT_DOUBLE_EQ(relaxed.substitutionCost(rt("NUM_5", number), at("wu")), 0.0);
}

// A pack's confusion cost is used as the substitution cost only after a range check. The bad
// values lie just outside each end of [0, 1] or are not finite.
TEST(SubstitutionCostTest, ConfusionCostIsChecked)
{
    TablePack pack;
    pack.confusion = 0.25;
    EXPECT_DOUBLE_EQ(pack.substitutionCost(rt("a"), at("b")), 0.25);
    for (double bad : {1.5, -0.1, std::nan(""), double(INFINITY)}) {
        pack.confusion = bad;
        try {
            pack.substitutionCost(rt("a"), at("b"));
            FAIL() << bad;
        } catch (const LanguageArgumentError &error) {
            EXPECT_EQ(error.name(), "confusionCost");
            EXPECT_EQ(error.message(), "must be finite and in [0, 1].");
        }
    }
    AlignmentCostConfig config;
    config.enableConfusionCosts = false;
    TablePack off(config);
    // An out-of-range value raises no error here, because disabling confusion costs keeps it from
    // being used and the full 1.0 applies.
    off.confusion = 7.0;
    EXPECT_DOUBLE_EQ(off.substitutionCost(rt("a"), at("b")), 1.0);
}

TEST(SharedPredicatesTest, Table)
{
    // Empty text counts as punctuation only, whereas isLongVowelMarkOnly below requires at least
    // one mark.
    EXPECT_TRUE(isPunctuationOnly(""));
    EXPECT_TRUE(isPunctuationOnly(QStringLiteral("「…」 ,\u3000")));
    EXPECT_FALSE(isPunctuationOnly("a."));
    // isNumericToken ignores surrounding spaces but rejects full-width digits. digitAlias ignores
    // case but not spaces, so " five" has no alias.
    EXPECT_TRUE(isNumericToken(" 42 "));
    EXPECT_TRUE(isNumericToken("NUM_x"));
    EXPECT_FALSE(isNumericToken(QStringLiteral("４２")));
    EXPECT_EQ(digitAlias("NUM_3"), "3");
    EXPECT_EQ(digitAlias("Five"), "5");
    EXPECT_FALSE(digitAlias(" five").has_value());
    EXPECT_TRUE(isLongVowelMarkOnly(QStringLiteral("ー～")));
    EXPECT_FALSE(isLongVowelMarkOnly(""));
    EXPECT_TRUE(japaneseIsStopword(QStringLiteral(" の ")));
    EXPECT_TRUE(englishIsStopword("They"));
    EXPECT_FALSE(chineseIsStopword(QStringLiteral(" 着")));
    EXPECT_TRUE(chineseIsStopword(QStringLiteral(" 的")));
    EXPECT_TRUE(chineseIsStopword(QStringLiteral("The")));
    TablePack pack;
    // The unit's last field is its weight, so this pins a skip cost of 0.4 for a weight of 0.5.
    EXPECT_DOUBLE_EQ(pack.skipCost(ScriptUnit{0, "x", 0, 1, {}, 0.5}), 0.4);
    EXPECT_DOUBLE_EQ(pack.insertionCost(at("x")), 0.9);
}
