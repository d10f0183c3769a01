/*
 * Checks what the Japanese pack charges when heard speech differs from the script. The confusion
 * cost compares two kana strings and gives a price or no value; the substitution cost builds on it
 * and also handles number keys and spelling differences. Skip and insertion costs cover script
 * units that were not heard and tokens that are not in the script. Several prices are read from
 * the pack's configuration, so tests with other values build their own pack.
 */
#include "support/language/JapaneseTestSupport.h"

#include "language/japanese/JapaneseKana.h"

#include <gtest/gtest.h>

namespace {

ReadingToken reading(const QString &value, AlignmentTokenKind kind = AlignmentTokenKind::phonetic,
                     std::optional<QString> source = std::nullopt)
{
    return ReadingToken{value, kind, std::move(source)};
}

AlignmentToken heard(const QString &key, AlignmentTokenKind kind = AlignmentTokenKind::phonetic,
                     std::optional<QString> surface = std::nullopt)
{
    return AlignmentToken{key, kind, std::move(surface)};
}

} // namespace

TEST(JapaneseCostsTest, ConfusionCosts)
{
    const JapaneseLanguagePack pack;
    // The cheapest relation that fits sets the price. Long marks are ignored as a group, so both
    // marks of こーひー together cost 0.22, in either direction, while only one small っ may differ.
    // One edit costs 0.3. Two edits cost 0.4 with five kana, as in かきくけこ, but four kana are too
    // few.
    const struct {
        const char *reading;
        const char *heard;
        std::optional<double> cost;
    } cases[] = {
        {"ぱん", "ぱん", 0.0},
        {" ぱん", "ぱん ", 0.0},
        {"ぱん", "はん", 0.2},
        {"が", "か", 0.2},
        {"ばか", "はが", std::nullopt}, // two marks apart: two edits, too short for 0.4
        {"ちぢむ", "ちじむ", 0.05},
        {"ゐる", "いる", 0.05},
        {"こーひー", "こひ", 0.22},
        {"こひ", "こーひー", 0.22},
        {"きって", "きて", 0.22},
        {"きて", "きって", 0.22},
        {"きっって", "きて", std::nullopt}, // two small っ are two edits
        {"かさ", "かた", 0.3},
        {"かさ", "か", 0.3},
        {"かきくけこ", "かきくてと", 0.4},
        {"かきくけ", "かきてと", std::nullopt},
        {"かきくけこ", "さしすせそ", std::nullopt},
        {"とうきょう", "t", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto cost = pack.confusionCost(reading(u(c.reading)), heard(u(c.heard)));
        EXPECT_EQ(cost.has_value(), c.cost.has_value()) << c.reading << " / " << c.heard;
        // Reads the values only if both exist, since the EXPECT above lets the loop go on.
        if (cost && c.cost) {
            EXPECT_DOUBLE_EQ(*cost, *c.cost) << c.reading << " / " << c.heard;
        }
    }
    // The near-sound and homophone prices come from the configuration.
    AlignmentCostConfig config;
    config.nearSoundCost = 0.15;
    config.homophoneOrthographyPenalty = 0.07;
    const JapaneseLanguagePack tuned(config);
    EXPECT_DOUBLE_EQ(*tuned.confusionCost(reading(u("ぱん")), heard(u("はん"))), 0.15);
    EXPECT_DOUBLE_EQ(*tuned.confusionCost(reading(u("ちぢむ")), heard(u("ちじむ"))), 0.07);
    EXPECT_EQ(kanaEditDistance(u("きって"), u("かて")), 2);
    // Nothing matches, so the distance is 79 replacements and one removal.
    EXPECT_EQ(kanaEditDistance(QString(80, QChar(u'あ')), QString(79, QChar(u'い'))), 80);
}

TEST(JapaneseCostsTest, SubstitutionSkipAndInsertion)
{
    const JapaneseLanguagePack pack;
    // Equal number keys are exact, loose digits included (the shared form prices NUMX_ against NUMX_ as unrelated).
    EXPECT_DOUBLE_EQ(pack.substitutionCost(reading(u("NUMX_5"), AlignmentTokenKind::number),
                                           heard(u("NUMX_5"), AlignmentTokenKind::number)),
                     0.0);
    // The same digit under the two number prefixes is a near match, not an exact one.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(reading(u("NUMX_5"), AlignmentTokenKind::number),
                                           heard(u("NUM_5"), AlignmentTokenKind::number)),
                     0.1);
    // わ heard for the particle は: same key, other spelling.
    const QList<Reading> particle = japaneseReadingsFor(pack, u("は"));
    // Index 1 is the spoken reading わ, whose source is still は; index 0 is は as written.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(particle.at(1).at(0), pack.tokenize(u("わ")).at(0)), 0.05);
    EXPECT_DOUBLE_EQ(pack.substitutionCost(particle.at(0).at(0), pack.tokenize(u("は")).at(0)), 0.0);
    // Kana near misses go through the confusion cost; with confusion costs off they are unrelated.
    EXPECT_DOUBLE_EQ(pack.substitutionCost(reading(u("かさ")), heard(u("かた"))), 0.3);
    AlignmentCostConfig off;
    off.enableConfusionCosts = false;
    EXPECT_DOUBLE_EQ(JapaneseLanguagePack(off).substitutionCost(reading(u("かさ")), heard(u("かた"))), 1.0);

    // The mark has twice the weight of the word below and still costs only 0.05, so its price does
    // not follow from the weight.
    ScriptUnit mark{0, u("ー"), 0, 1, {}, 1.0};
    ScriptUnit word{1, u("かさ"), 1, 3, {}, 0.5};
    EXPECT_DOUBLE_EQ(pack.skipCost(mark), 0.05);
    EXPECT_DOUBLE_EQ(pack.skipCost(word), 0.4);
    EXPECT_DOUBLE_EQ(pack.insertionCost(heard(u("～"))), 0.05);
    EXPECT_DOUBLE_EQ(pack.insertionCost(heard(u("か"))), 0.9);
}
