/*
 * Default prices and weights that AlignmentLanguagePack reads, with switches for its optional
 * rules.
 */
#pragma once
// Every constant the pack costs and information weights read.
#include <QString>

struct AlignmentCostConfig {
    QString version = QStringLiteral("v2-cost-20260905");
    double exactMatchCost = 0.0;
    double homophoneOrthographyPenalty = 0.05;
    double numberAliasCost = 0.1;
    double nearSoundCost = 0.2;
    double nearSoundCombinedCost = 0.35;
    double unrelatedSubstitutionCost = 1.0;
    double defaultInsertionCost = 0.9;
    double baseSkipCost = 0.8;
    double stopwordBaseWeight = 0.35;
    // Must not exceed stopwordBaseWeight: with enableTfWeighting on, informationWeight throws for
    // stopwords otherwise.
    double minInformationWeight = 0.2;
    double tfDampingFactor = 0.1;
    bool enableTfWeighting = true;
    bool enableConfusionCosts = true;
    bool enableHomophonePenalty = true;

    // Compares every field, so configurations that differ only in version are unequal.
    bool operator==(const AlignmentCostConfig &other) const = default;
};
