#pragma once
// Finding a reader who skipped far ahead or went back, once the searches around the
// committed position have failed: word pairs of the newest observation that occur
// rarely in the script seed candidate windows anywhere in it, the windows are aligned
// in turn while the decision's budget allows (the rest waits for the next
// observation), and a target away from the committed position is taken only when a
// second observation with newer audio agrees with it.
#include "alignment/AlignmentEngine.h"
#include "alignment/ComputeBudget.h"
#include "alignment/HypothesisSearch.h"

#include <vector>

// A window needs this many distinct token pairs of the observation found inside it.
inline constexpr int farSeedMinPairs = 2;
inline constexpr int farSeedMaxWindows = 3;

// A seed window; where in the primary hypothesis the speech it holds begins (the words
// before the first pair found there may have been said before the reader moved); and how
// many token pairs point at it but not at the text around the committed position.
struct FarSeedWindow {
    CandidateWindow window;
    int firstToken = 0;
    int distinctPairs = 0;
};

struct PairHit {
    int unit = 0;  // where token `token` and the next one are read
    int token = 0; // in its hypothesis
    bool primary = false;
};

struct FarSeeds {
    QList<FarSeedWindow> windows;
    std::vector<PairHit> hits;
    // Seeds come from the newest speech only: the primary hypothesis from this token on.
    int newestFrom = 0;
};

// Seed windows over the whole script for the newest entry's hypotheses, best supported
// first; windows covering the same place are merged. [localFrom, localTo) is the text
// around the committed position.
FarSeeds farSeedWindows(ObservationLedger &ledger, int localFrom, int localTo, int maxWindows = farSeedMaxWindows);

struct FarSearchResult {
    std::optional<AlignmentSearchResult> result; // none when no window gave a path
    CandidateWindow window;
    // The result aligns the hypotheses from this token on; the ones before read as the
    // text at the committed position: speech from before the move.
    int firstToken = 0;
    int candidateWindowCount = 0;
    int seedCount = 0; // word pairs behind the seed windows
    // Windows the budget did not reach, searched first on the next observation.
    QList<CandidateWindow> unsearched;
};

// Aligns the carried windows and then the seed windows while the budget leaves room for
// another one, judged by the slowest search of this decision so far (at least
// `slowestSearchMicros`).
FarSearchResult searchFarReanchor(AlignmentEngine &engine, const ComputeBudget &budget, qint64 slowestSearchMicros);

// Whether the first `tokenCount` tokens of the newest entry read as the text around the
// committed position: what the reader said there before moving.
bool leadReadsAtCommitted(AlignmentEngine &engine, const ComputeBudget &budget, int tokenCount);

struct FarTargetGateResult {
    bool passed = false;
    int readUnits = 0;
    int requiredReadUnits = 0;
    // The far target waiting for a second observation, to be stored with the decision.
    std::optional<PendingJump> pending;
};

// A far target passes on the second of two observations of the same stream that agree
// on it (the later path starts within the earlier one, or right after it, and reaches at
// least as far), the later one with newer audio (within 8 s of the first), each reading
// enough distinct units, three of them exactly, and the observation's last words.
FarTargetGateResult farTargetGate(const AlignmentEngine &engine, const AlignmentSearchResult &result);

// The guards of a far jump: speech made of stopwords only, or speech the text at the
// committed position explains as well. `firstToken`: where the result's tokens begin.
// True means hold.
bool farTargetHold(AlignmentEngine &engine, const AlignmentSearchResult &result, const ComputeBudget &budget,
                   int firstToken);
