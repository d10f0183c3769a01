#pragma once
// Aligns the tokens of one recognised hypothesis against a window of script units
// and returns every complete alignment, cheapest first. A dynamic programme over
// (units consumed, tokens consumed) with two rows and persistent step chains.
#include "alignment/AlignmentPath.h"
#include "core/Clock.h"
#include "language/CompiledScript.h"

#include <QList>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AlignmentLanguagePack;

struct AlignmentDpRequest {
    QList<ScriptUnit> units; // the whole unit list, indexed by position
    QList<AlignmentToken> tokens;
    int windowStart = 0;
    int windowEnd = 0; // exclusive
    AlignmentMode mode = AlignmentMode::reanchor;
    std::optional<int> anchorUnit;
    bool allowPartialAnchorRead = false;
    qint64 budgetMicros = 50000;
};

class AlignmentBudgetExceeded : public std::exception
{
public:
    AlignmentBudgetExceeded(qint64 budgetMicros, qint64 elapsedMicros, QString stage,
                            std::optional<int> windowUnits = std::nullopt, std::optional<int> tokens = std::nullopt,
                            std::optional<int> hypothesisCount = std::nullopt,
                            std::optional<int> completedCandidateWindows = std::nullopt);

    qint64 budgetMicros;
    qint64 elapsedMicros;
    QString stage;
    std::optional<int> windowUnits;
    std::optional<int> tokens;
    std::optional<int> hypothesisCount;
    std::optional<int> completedCandidateWindows;

    QString text() const;
    const char *what() const noexcept override;

private:
    std::string m_what;
};

// One complete alignment of the workspace's last run; its steps stay in the workspace
// until the next run and are built only when asked for.
struct AlignmentDpCandidate {
    int startUnit = 0;
    int endUnit = 0; // exclusive; no two candidates of a run share it
    double cost = 0.0;
    int chain = -1;
};

// Reusable buffers and memoised prices for a series of runs over one unit list and
// one pack (the hypothesis search keeps one per ledger). Prices are pure functions of
// the two tokens, so they stay valid while the unit list and pack do.
class AlignmentDpWorkspace
{
public:
    AlignmentDpWorkspace();
    ~AlignmentDpWorkspace();
    AlignmentDpWorkspace(const AlignmentDpWorkspace &) = delete;
    AlignmentDpWorkspace &operator=(const AlignmentDpWorkspace &) = delete;

    // The steps of a candidate of the last run.
    AlignmentPath path(const AlignmentDpCandidate &candidate) const;
    // isSkipExtension (HypothesisSearch.h) of the two candidates' paths, without building them.
    bool extendsBySkips(const AlignmentDpCandidate &path, const AlignmentDpCandidate &of);
    // After a leading run: the candidates that cost at most this are exactly those of a full
    // run (infinity after a full run).
    double exactUpTo() const;

    struct Impl;
    Impl &impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Throws AlignmentArgumentError on a bad request or price, AlignmentBudgetExceeded when
// the budget is spent, and passes on the pack's own errors.
QList<AlignmentPath> runAlignmentDp(const AlignmentDpRequest &request, const AlignmentLanguagePack &pack,
                                    const Clock &clock = systemClock(), AlignmentDpWorkspace *workspace = nullptr);
// The same run, its complete alignments cheapest first, their steps left in `workspace`.
// `leadingOnly` leaves out what cannot change the cheapest candidate nor the first two after
// it that are not skip extensions of it or of each other (see exactUpTo()).
const std::vector<AlignmentDpCandidate> &runAlignmentDpCandidates(const AlignmentDpRequest &request,
                                                                  const AlignmentLanguagePack &pack, const Clock &clock,
                                                                  AlignmentDpWorkspace &workspace,
                                                                  bool leadingOnly = false);

// The unit checks of the DP over the request's window.
void validateDpUnits(const AlignmentDpRequest &request);

// Checkpoints of a run over W units and T tokens: 1 + (W + 1) x (T + 2).
inline qint64 alignmentDpCheckpointCount(int windowUnits, int tokens)
{
    return 1 + qint64(windowUnits + 1) * (tokens + 2);
}
