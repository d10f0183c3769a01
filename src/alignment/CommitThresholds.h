#pragma once
// Commit configuration shared by the ledger, the search and the commit rules.

struct CommitThresholds {
    double maxMeanCost = 0.2;
    double ambiguityMargin = 0.05;
    double baseInformationMass = 0.6;
    double informationMassPerLogUnit = 0.15;

    friend bool operator==(const CommitThresholds &, const CommitThresholds &) = default;
};

struct DecisionPolicy {
    CommitThresholds thresholds;
    friend bool operator==(const DecisionPolicy &, const DecisionPolicy &) = default;
};

// How far a tracking path that is not committed may move the partial end past the
// committed position, in units.
struct TrackingAdvanceCap {
    int maxUnits = 24;
    friend bool operator==(const TrackingAdvanceCap &, const TrackingAdvanceCap &) = default;
};
