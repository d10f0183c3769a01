#pragma once
// The time one observation's decision may spend, shared by all of its searches.
#include "alignment/AlignmentDp.h"
#include "core/Clock.h"

#include <optional>

struct ComputeBudget {
    explicit ComputeBudget(qint64 budgetMicros, const Clock &clock = systemClock());

    qint64 budgetMicros;
    qint64 startMicros;
    const Clock *clock;

    qint64 elapsedMicros() const { return clock->monotonicMicros() - startMicros; }
};

// Throws AlignmentBudgetExceeded with the given fields when the elapsed time is
// strictly greater than the budget.
void computeBudgetCheckpoint(const ComputeBudget &budget, const QString &stage,
                             std::optional<int> windowUnits = std::nullopt, std::optional<int> tokens = std::nullopt,
                             std::optional<int> hypothesisCount = std::nullopt,
                             std::optional<int> completedCandidateWindows = std::nullopt);
