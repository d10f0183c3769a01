#pragma once
// The reason of the last visual-focus publication, and the class of each
// observation reply that the latency trace counts.
#include <QString>

enum class VisualFocusUpdateSource { manualSync, resetOrScriptChange, speechAdvance };
QString visualFocusUpdateSourceName(VisualFocusUpdateSource source);

enum class TeleprompterFollowOutcome {
    commitLocked,
    coalesced,
    budgetExceeded,
    noMatch,
    reject,
    staleGeneration,
    hold,
    update,
    error,
};
inline constexpr int teleprompterFollowOutcomeCount = 9;
QString teleprompterFollowOutcomeName(TeleprompterFollowOutcome outcome);
