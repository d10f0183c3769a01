/*
 * Starts timing when a budget is constructed and reports an overrun by exception, which happens
 * only when a checkpoint is reached.
 */
#include "alignment/ComputeBudget.h"

// Keeps a pointer to the clock, so the clock must outlive the budget.
ComputeBudget::ComputeBudget(qint64 budget, const Clock &c)
    : budgetMicros(budget), startMicros(c.monotonicMicros()), clock(&c)
{
}

void computeBudgetCheckpoint(const ComputeBudget &budget, const QString &stage, std::optional<int> windowUnits,
                             std::optional<int> tokens, std::optional<int> hypothesisCount,
                             std::optional<int> completedCandidateWindows)
{
    // Read once, so the time compared is the time reported.
    const qint64 elapsed = budget.elapsedMicros();
    if (elapsed > budget.budgetMicros)
        throw AlignmentBudgetExceeded(budget.budgetMicros, elapsed, stage, windowUnits, tokens, hypothesisCount,
                                      completedCandidateWindows);
}
