#pragma once
// Turns the newest ledger entry into one search result: every usable hypothesis is
// tokenised and aligned against a window of units, the hypotheses are ranked, a best
// path and a runner-up are picked, and the commit-eligible evidence behind the best
// path is measured. Also the tracking anchor and the manual-viewport search.
#include "alignment/AlignmentSearchResult.h"
#include "alignment/AlignmentViewport.h"
#include "alignment/CandidateWindow.h"
#include "alignment/ComputeBudget.h"
#include "alignment/ObservationLedger.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

class AlignmentLanguagePack;

struct TrackingAnchor {
    int anchorUnit = 0;
    bool allowPartialAnchorRead = false;
    friend bool operator==(const TrackingAnchor &, const TrackingAnchor &) = default;
};

// 0.01 x rank for an alternate, 0 for the other kinds.
double hypothesisPenalty(const SpeechHypothesis &hypothesis);

// None, changing nothing, without a script, pack or last entry; otherwise the search
// over [windowStart, windowEnd), stored as the ledger's last search result.
std::optional<AlignmentSearchResult> searchAlignment(ObservationLedger &ledger, const ComputeBudget &budget,
                                                     int minUnit, AlignmentMode mode, int windowEnd, int windowStart,
                                                     std::optional<int> anchorUnit = std::nullopt,
                                                     bool allowPartialAnchorRead = false,
                                                     const EvidenceRefSet &usedEvidence = {});

// One hypothesis against one window (the DP's paths, best, runner-up, twins).
AlignmentSearchResult alignHypothesis(const LedgerScoringPolicy &policy, const LedgerEntry &entry,
                                      const AlignmentDpRequest &request, const AlignmentLanguagePack &pack,
                                      const Clock &clock, AlignmentDpWorkspace *workspace = nullptr);

// Sums the weights of the units whose current reading is backed by unspent,
// commit-eligible evidence; maintains the ledger's evidence map.
double informationMassOf(ObservationLedger &ledger, const LedgerEntry &entry, const AlignmentSearchResult &result,
                         int minUnit, const QList<AlignmentToken> &tokens, const EvidenceRefSet &usedEvidence);

bool isSkipExtension(const AlignmentPath &path, const AlignmentPath &of);
bool areSubstitutionTwins(const AlignmentPath &a, const AlignmentPath &b);

// Where a tracking search starts: the committed unit end, or earlier when the
// hypothesis re-reads the last committed units.
TrackingAnchor trackingAnchor(const QList<ScriptUnit> &units, const AlignmentLanguagePack &pack, int committedUnitEnd,
                              int backWindowUnits, const QString &observationText);
bool exactReRead(const QList<ScriptUnit> &units, const AlignmentLanguagePack &pack, int firstUnit, int endUnit,
                 const QList<AlignmentToken> &tokens, int tokenOffset = 0);

// Manual-viewport search.
std::pair<int, int> viewportUnitRange(const AlignmentViewport &viewport, const QList<ScriptUnit> &units);
QStringList seedTokenKeys(ObservationLedger &ledger);
QList<int> readingIndexSeeds(const ReadingIndex &index, const QStringList &keys, int start, int end);
QList<CandidateWindow> candidateWindows(const QList<int> &seeds, int start, int end, int unitCount);

struct ManualViewportResult {
    CandidateWindow window;
    AlignmentSearchResult result;
};
std::optional<ManualViewportResult> searchManualViewport(ObservationLedger &ledger,
                                                         const QList<CandidateWindow> &windows,
                                                         const ComputeBudget &budget,
                                                         const EvidenceRefSet &usedEvidence);
