#pragma once
// A stretch of units one search covers, and how many seeds pointed at it.

struct CandidateWindow {
    int start = 0;
    int end = 0; // exclusive
    int mergedSeedCount = 0;
    friend bool operator==(const CandidateWindow &, const CandidateWindow &) = default;
};
