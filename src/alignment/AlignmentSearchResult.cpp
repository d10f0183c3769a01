/*
 * Derives comparable scores from path costs, where a lower score is better and a missing path
 * scores infinitely badly.
 */
#include "alignment/AlignmentSearchResult.h"

#include <algorithm>
#include <limits>

double AlignmentSearchResult::bestScore() const
{
    if (!best)
        return std::numeric_limits<double>::infinity();
    // Cost 0.6 over 4 tokens with penalty 0.05 scores 0.2; the floor of 1 prevents division by
    // zero.
    return best->cost / std::max(tokenCount, 1) + bestHypothesisPenalty;
}

double AlignmentSearchResult::runnerUpScore() const
{
    if (!runnerUp)
        return std::numeric_limits<double>::infinity();
    return runnerUp->cost / std::max(runnerUpTokenCount.value_or(tokenCount), 1) + runnerUpHypothesisPenalty;
}

double AlignmentSearchResult::bestQualityCost() const
{
    if (!best)
        return 0.0;
    return best->cost / std::max(tokenCount, 1);
}
