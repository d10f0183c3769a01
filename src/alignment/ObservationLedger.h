#pragma once
// The alignment session's record of what the recogniser has said: admits each
// observation as an entry with a ledger-wide id, groups entries into acoustic
// streams, keeps the last 256 and classifies their evidence. The engine's ledger also
// holds what the hypothesis search needs between observations.
#include "alignment/AlignmentControlEvent.h"
#include "alignment/AlignmentDp.h"
#include "alignment/AlignmentSearchResult.h"
#include "alignment/CommitThresholds.h"
#include "alignment/LedgerTypes.h"
#include "speech/SpeechObservation.h"

#include <QHash>
#include <memory>
#include <optional>

struct CompiledScript;
class AlignmentLanguagePack;

struct LedgerScoringPolicy {
    CommitThresholds thresholds;
};

// What backs a unit's reading: its signature in the best path and the evidence behind it.
struct UnitEvidence {
    QString signature;
    EvidenceRefSet refs;
};
// unit index -> the evidence for its current reading (a unit read otherwise loses it).
using EvidenceMap = QHash<int, UnitEvidence>;

AcousticEvidenceCapability evidenceCapabilityOf(const SpeechObservation &observation);
std::optional<EvidenceRef> evidenceRefOf(const LedgerEntry &entry);
EvidenceEligibility evidenceEligibilityOf(const LedgerEntry &entry);

class ObservationLedger
{
public:
    ObservationLedger() = default;

    void ledgerBeginSession(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch);
    void ledgerApplyEpoch(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch,
                          const AlignmentControlEvent &event);
    LedgerSnapshot ingestObservation(const SpeechObservation &observation, qint64 receivedAtMainMonotonicMicros);
    LedgerSnapshot ledgerSnapshot() const;

    const std::optional<QString> &sessionId() const { return m_sessionId; }
    const std::optional<qint64> &scriptRevision() const { return m_scriptRevision; }
    const std::optional<qint64> &alignmentEpoch() const { return m_alignmentEpoch; }
    qint64 ledgerRevision() const { return m_window.ledgerRevision; }
    const LedgerWindow &window() const { return m_window; }
    const AcousticStreamState &streamState() const { return m_streamState; }
    int streamGeneration() const { return m_streamGeneration; }
    const LedgerScoringPolicy &scoringPolicy() const { return m_scoringPolicy; }

    const std::optional<LedgerEntry> &lastEntry() const { return m_lastEntry; }
    const std::optional<EvidenceRef> &lastEvidenceRef() const { return m_lastEvidenceRef; }
    const std::optional<AlignmentSearchResult> &lastSearchResult() const { return m_lastSearchResult; }
    const EvidenceMap &evidenceMap() const { return m_evidenceMap; }

    const std::shared_ptr<const CompiledScript> &compiledScript() const { return m_compiledScript; }
    const std::shared_ptr<const AlignmentLanguagePack> &languagePack() const { return m_languagePack; }

    // The engine attaches its script, pack and thresholds (clears the per-entry state).
    void attachEngine(std::shared_ptr<const CompiledScript> script, std::shared_ptr<const AlignmentLanguagePack> pack,
                      const CommitThresholds &thresholds);

    // Drops the script, the pack and the per-entry search state (a discarded shadow
    // ledger); the window, the identity and the last evidence reference stay.
    void releaseEngineState();

    // Search state, maintained by the hypothesis search.
    void setLastSearchResult(std::optional<AlignmentSearchResult> result) { m_lastSearchResult = std::move(result); }
    EvidenceMap &mutableEvidenceMap() { return m_evidenceMap; }

    // The pack's tokens of a hypothesis text, remembered while the pack stays attached.
    const QList<AlignmentToken> &tokensFor(const QString &text);
    // Buffers and memoised prices the DP reuses across the searches of this ledger.
    AlignmentDpWorkspace &dpWorkspace();

private:
    void clearPerObservationState();
    void beginAcousticStream(const SpeechObservation &observation, AcousticEvidenceCapability capability);
    void appendToWindow(const LedgerEntry &entry, bool hardFinal);
    void checkWindowIdentity(const LedgerEntry &entry) const;
    void setWindowIdentity(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch);

    std::optional<QString> m_sessionId;
    std::optional<qint64> m_scriptRevision;
    std::optional<qint64> m_alignmentEpoch;
    AcousticStreamState m_streamState;
    LedgerWindow m_window;
    LedgerScoringPolicy m_scoringPolicy;
    std::shared_ptr<const CompiledScript> m_compiledScript;
    std::shared_ptr<const AlignmentLanguagePack> m_languagePack;
    std::optional<LedgerEntry> m_lastEntry;
    std::optional<EvidenceRef> m_lastEvidenceRef;
    std::optional<AlignmentSearchResult> m_lastSearchResult;
    EvidenceMap m_evidenceMap;

    std::optional<SpeechResultSource> m_streamSource;
    std::optional<AcousticEvidenceCapability> m_streamCapability;
    std::optional<int> m_streamSampleRateHz;
    std::optional<qint64> m_lastSampleEnd;
    int m_streamGeneration = 0;

    QHash<QString, QList<AlignmentToken>> m_tokenCache;
    std::unique_ptr<AlignmentDpWorkspace> m_dpWorkspace;
};
