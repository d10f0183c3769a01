/*
 * Builds the engine for one script and moves its reading position when a session starts or the
 * reader picks a place by hand. Creation fills in the settings, checks the script against the
 * pack, then attaches the ledger. Both position changes set the committed unit count and the focus
 * together and drop the evidence and jump state gathered for the old position.
 */
#include "alignment/AlignmentEngine.h"

#include "alignment/AlignmentErrors.h"
#include "language/ScriptCompiler.h"

bool AlignmentEngine::requiresJumpCorroboration() const
{
    // The pack is asked even when an override is set, since the argument of value_or is evaluated
    // first, so languagePack must not be null.
    return jumpCorroborationOverride.value_or(languagePack->requiresJumpCorroboration());
}

bool AlignmentEngine::holdsStopwordOnlyJumps() const
{
    return stopwordJumpHoldOverride.value_or(languagePack->holdsStopwordOnlyJumps());
}

std::unique_ptr<AlignmentEngine> createAlignmentEngine(const ScriptContent &scriptContent,
                                                       std::shared_ptr<const AlignmentLanguagePack> languagePack,
                                                       std::shared_ptr<const CompiledScript> compiledScript,
                                                       const AlignmentEngineSettings &settings,
                                                       std::unique_ptr<ObservationLedger> ledger)
{
    auto engine = std::make_unique<AlignmentEngine>();
    engine->projection =
        UnitCharProjection{int(scriptContent.rawText.size()), compiledScript->units, compiledScript->structuralSpans};
    engine->scriptContent = scriptContent;
    engine->languagePack = languagePack;
    engine->decisionPolicy = settings.decisionPolicy;
    engine->trackingAdvanceCap = settings.trackingAdvanceCap;
    engine->predictLookaheadUnits = settings.predictLookaheadUnits;
    engine->backWindowUnits = settings.backWindowUnits;
    engine->forwardWindowUnits = settings.forwardWindowUnits;
    engine->reanchorWindowUnits = settings.reanchorWindowUnits;
    engine->jumpCorroborationOverride = settings.requiresJumpCorroboration;
    engine->stopwordJumpHoldOverride = settings.holdsStopwordOnlyJumps;
    engine->compiledScript = compiledScript;
    // A ledger passed in belongs to the engine from here on, and is destroyed with it if a check
    // below throws.
    engine->ledger = ledger ? std::move(ledger) : std::make_unique<ObservationLedger>();

    validateCompiledUnits(scriptContent.rawText, compiledScript->units);
    validateStructuralSpans(scriptContent.rawText, compiledScript->units, compiledScript->structuralSpans);
    if (!languagePack->supportsScript(scriptContent.rawText) || !languagePack->supportsUnits(compiledScript->units))
        throw AlignmentArgumentError(QStringLiteral("script"),
                                     QStringLiteral("language pack does not support V2 cutover for this script."),
                                     scriptContent.rawText);
    // Attached only after the checks pass, so the ledger is never tied to a script the pack
    // refused.
    engine->ledger->attachEngine(compiledScript, languagePack, settings.decisionPolicy.thresholds);
    return engine;
}

namespace {
// Leaves committedUnitEnd and focus to the callers, which set them differently. nextCommitId also
// stays, so commit numbering does not restart.
void resetReadingState(AlignmentEngine &engine)
{
    engine.usedEvidence.clear();
    engine.commitHistory.clear();
    engine.pendingJump.reset();
    engine.recentJumpTargets.clear();
    engine.reanchorAnchorUnit.reset();
}
} // namespace

void engineBeginSession(AlignmentEngine &engine, const QString &sessionId, qint64 scriptRevision, qint64 alignmentEpoch)
{
    engine.ledger->ledgerBeginSession(sessionId, scriptRevision, alignmentEpoch);
    engine.committedUnitEnd = 0;
    resetReadingState(engine);
    engine.focus = VisualFocusState{0, 0, 0, engine.totalChars()};
}

void engineApplyManualAnchor(AlignmentEngine &engine, qint64 charIndex)
{
    const qint64 c = std::clamp<qint64>(charIndex, 0, engine.totalChars());
    const QList<ScriptUnit> &units = engine.units();
    // The first unit ending after c: a unit that c falls inside stays uncommitted.
    const auto first =
        std::partition_point(units.begin(), units.end(), [c](const ScriptUnit &unit) { return unit.end <= c; });
    // With units ending at 4, 9 and 15, c = 9 gives 2 and c = 8 gives 1; at or past the last end,
    // every unit counts as committed. The search relies on unit ends being in ascending order.
    engine.committedUnitEnd = int(first - units.begin());
    resetReadingState(engine);
    engine.focus = VisualFocusState{c, c, c, engine.totalChars()};
}

void engineUpdateViewport(AlignmentEngine &engine, const AlignmentViewport &viewport)
{
    // The first viewport is taken whatever its revision. A new session does not clear the stored
    // one, so lower revisions are still ignored afterwards.
    if (!engine.lastViewport || viewport.viewportRevision >= engine.lastViewport->viewportRevision)
        engine.lastViewport = viewport;
}
