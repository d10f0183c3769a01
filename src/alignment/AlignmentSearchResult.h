#pragma once
// What a hypothesis search proposes: the best path, a runner-up and how much
// commit-eligible evidence backs the best path.
#include "alignment/AlignmentPath.h"
#include "alignment/LedgerTypes.h"

#include <optional>

struct AlignmentSearchResult {
    std::optional<AlignmentPath> best;
    std::optional<AlignmentPath> runnerUp;
    double informationMass = 0.0;
    EvidenceEligibility eligibility = EvidenceEligibility::diagnosticOnly;
    bool windowExhausted = false;
    int tokenCount = 0;
    double bestHypothesisPenalty = 0.0;
    double runnerUpHypothesisPenalty = 0.0;
    std::optional<int> runnerUpTokenCount;
    std::optional<SpeechHypothesisKind> hypothesisKind;
    std::optional<int> hypothesisRank;

    // Mean cost per token plus the hypothesis penalty; infinity without the path.
    double bestScore() const;
    double runnerUpScore() const;
    // The best path's mean cost without penalty.
    double bestQualityCost() const;

    friend bool operator==(const AlignmentSearchResult &, const AlignmentSearchResult &) = default;
};
