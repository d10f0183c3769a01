/*
 * Compiles a script once and then runs each observation through the engine that it creates for it.
 * Both create overloads end in the one that takes preprocessed content. After that, beginSession
 * and observe work on the single engine the pipeline owns. Within observe, the ledger takes in the
 * observation first, the decision is made on that state, and the decision is applied last.
 */
#include "alignment/AlignmentPipeline.h"

#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"

std::unique_ptr<AlignmentPipeline> AlignmentPipeline::create(const QString &scriptText,
                                                             std::shared_ptr<const AlignmentLanguagePack> pack,
                                                             const AlignmentEngineSettings &settings)
{
    return create(textPreprocessorProvider().preprocessScriptText(scriptText).content, std::move(pack), settings);
}

std::unique_ptr<AlignmentPipeline> AlignmentPipeline::create(const ScriptContent &content,
                                                             std::shared_ptr<const AlignmentLanguagePack> pack,
                                                             const AlignmentEngineSettings &settings)
{
    // Compilation reads *pack, so it has to come before pack is moved into the engine below.
    auto script = std::make_shared<const CompiledScript>(compileScriptForAlignment(content, *pack));
    auto pipeline = std::unique_ptr<AlignmentPipeline>(new AlignmentPipeline);
    // The worker keeps the raw text only.
    ScriptContent rawOnly;
    rawOnly.rawText = content.rawText;
    pipeline->m_engine = createAlignmentEngine(rawOnly, std::move(pack), std::move(script), settings);
    return pipeline;
}

void AlignmentPipeline::beginSession(const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    engineBeginSession(*m_engine, sessionId, scriptRevision, alignmentEpoch);
}

AlignmentPipelineStep AlignmentPipeline::observe(const SpeechObservation &observation, qint64 receivedAtMicros,
                                                 const std::optional<AlignmentViewport> &viewport, qint64 budgetMicros,
                                                 const Clock &clock)
{
    // The new viewport reaches the engine before the decision is computed; without one, the
    // engine's viewport is not updated here.
    if (viewport)
        engineUpdateViewport(*m_engine, *viewport);
    const LedgerSnapshot snapshot = m_engine->ledger->ingestObservation(observation, receivedAtMicros);
    AlignmentPipelineStep step;
    std::optional<qint64> observationId;
    // The newest ledger entry gives the id. With an empty ledger the decision gets no id, and the
    // step reports 0.
    if (!snapshot.entries.isEmpty())
        observationId = snapshot.entries.last().observationId;
    step.observationId = observationId.value_or(0);
    step.decision = decideAlignment(*m_engine, budgetMicros, observation, observationId, viewport, clock);
    const bool timeout = step.decision.publishEligibility == AlignmentPublishEligibility::unpublishableTimeout;
    // A timed-out decision is not applied at all, because the && stops before applyDecision. Its
    // observation has already been ingested by then.
    step.applied = !timeout && applyDecision(*m_engine, step.decision);
    step.commitReason = timeout        ? QStringLiteral("budget_exceeded")
                        : step.applied ? step.decision.verdict.reason
                                       : QStringLiteral("commit_rejected");
    return step;
}
