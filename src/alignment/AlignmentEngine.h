#pragma once
// The state the alignment worker keeps for one loaded script: the compiled script and
// its pack, the commit configuration, the observation ledger and the reading position
// committed so far.
#include "alignment/AlignmentViewport.h"
#include "alignment/CommitThresholds.h"
#include "alignment/LedgerTypes.h"
#include "alignment/ObservationLedger.h"
#include "alignment/VisualFocusState.h"
#include "language/AlignmentLanguagePack.h"
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QList>
#include <QSet>
#include <memory>
#include <optional>

struct CommitRecord {
    qint64 commitId = 0;
    friend bool operator==(const CommitRecord &, const CommitRecord &) = default;
};

// A far re-anchor target waiting for confirmation by later evidence.
struct PendingJump {
    int startUnit = 0;
    int endUnit = 0;
    int supportCount = 1;
    EvidenceRef evidence;
    QSet<int> readUnits;
    friend bool operator==(const PendingJump &, const PendingJump &) = default;
};

struct RecentJumpTarget {
    int startUnit = 0;
    int endUnit = 0;
    EvidenceRef evidence;
    friend bool operator==(const RecentJumpTarget &, const RecentJumpTarget &) = default;
};

// Maps a unit count to a character offset.
struct UnitCharProjection {
    int textLength = 0;
    QList<ScriptUnit> units;
    QList<StructuralSpan> structuralSpans;
};

// The tuning the worker reads from its start-up list.
struct AlignmentEngineSettings {
    DecisionPolicy decisionPolicy;
    TrackingAdvanceCap trackingAdvanceCap;
    int predictLookaheadUnits = 3;
    int backWindowUnits = 32;
    int forwardWindowUnits = 128;
    int reanchorWindowUnits = 256;
    // When set, replace the pack's answers to the two jump switches.
    std::optional<bool> requiresJumpCorroboration;
    std::optional<bool> holdsStopwordOnlyJumps;
};

inline constexpr int commitHistoryLimit = 128;

class AlignmentEngine
{
public:
    ScriptContent scriptContent;
    std::shared_ptr<const AlignmentLanguagePack> languagePack;
    DecisionPolicy decisionPolicy;
    TrackingAdvanceCap trackingAdvanceCap;
    int predictLookaheadUnits = 3;
    int backWindowUnits = 32;
    int forwardWindowUnits = 128;
    int reanchorWindowUnits = 256;
    std::shared_ptr<const CompiledScript> compiledScript;
    std::unique_ptr<ObservationLedger> ledger;
    UnitCharProjection projection;
    int committedUnitEnd = 0;
    VisualFocusState focus;
    EvidenceRefSet usedEvidence;
    QList<CommitRecord> commitHistory;
    std::optional<PendingJump> pendingJump;
    QList<RecentJumpTarget> recentJumpTargets;
    std::optional<int> reanchorAnchorUnit;
    qint64 nextCommitId = 1;
    std::optional<AlignmentViewport> lastViewport;
    std::optional<bool> jumpCorroborationOverride;
    std::optional<bool> stopwordJumpHoldOverride;

    const QList<ScriptUnit> &units() const { return compiledScript->units; }
    int unitCount() const { return int(compiledScript->units.size()); }
    qint64 totalChars() const { return scriptContent.rawText.size(); }
    bool requiresJumpCorroboration() const;
    bool holdsStopwordOnlyJumps() const;
};

// Validates the script against the pack and builds the engine over a new ledger (or
// the one given). Throws the compiler's validation errors, or an argument error named
// "script" when the pack cannot serve the script.
std::unique_ptr<AlignmentEngine> createAlignmentEngine(const ScriptContent &scriptContent,
                                                       std::shared_ptr<const AlignmentLanguagePack> languagePack,
                                                       std::shared_ptr<const CompiledScript> compiledScript,
                                                       const AlignmentEngineSettings &settings = {},
                                                       std::unique_ptr<ObservationLedger> ledger = nullptr);

void engineBeginSession(AlignmentEngine &engine, const QString &sessionId, qint64 scriptRevision,
                        qint64 alignmentEpoch);
void engineApplyManualAnchor(AlignmentEngine &engine, qint64 charIndex);
// Keeps the newest viewport: one whose revision is not lower than the stored one.
void engineUpdateViewport(AlignmentEngine &engine, const AlignmentViewport &viewport);
