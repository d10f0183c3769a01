#pragma once
// One script's alignment in process: the preprocessed script compiled for a pack, an
// engine over a fresh ledger, and per observation the worker's sequence of ledger
// ingest, decision and application. Used by the replay tool, the following-quality
// harness and the benchmarks.
#include "alignment/ObservationDecision.h"

#include <memory>

struct AlignmentPipelineStep {
    AlignmentDecision decision;
    bool applied = false;
    // As the worker reports it: "budget_exceeded", the verdict's reason when applied,
    // else "commit_rejected".
    QString commitReason;
    qint64 observationId = 0;
};

class AlignmentPipeline
{
public:
    // Preprocesses and compiles the script; throws the compiler's and the engine's errors.
    static std::unique_ptr<AlignmentPipeline> create(const QString &scriptText,
                                                     std::shared_ptr<const AlignmentLanguagePack> pack,
                                                     const AlignmentEngineSettings &settings = {});
    // Over an already preprocessed script.
    static std::unique_ptr<AlignmentPipeline> create(const ScriptContent &content,
                                                     std::shared_ptr<const AlignmentLanguagePack> pack,
                                                     const AlignmentEngineSettings &settings = {});

    void beginSession(const QString &sessionId, qint64 scriptRevision = 0, qint64 alignmentEpoch = 0);
    AlignmentPipelineStep observe(const SpeechObservation &observation, qint64 receivedAtMicros,
                                  const std::optional<AlignmentViewport> &viewport = std::nullopt,
                                  qint64 budgetMicros = defaultComputeBudgetMicros, const Clock &clock = systemClock());

    AlignmentEngine &engine() { return *m_engine; }
    const ScriptContent &content() const { return m_engine->scriptContent; }

private:
    std::unique_ptr<AlignmentEngine> m_engine;
};
