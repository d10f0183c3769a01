#pragma once
// Shared pieces of the actor tests: a small Chinese script, observations, and waiting
// on the event loop for a worker's replies (a safety limit only; nothing is timed).
#include "alignment/AlignmentViewport.h"
#include "alignment/actor/ActorWorker.h"
#include "language/ChineseLanguagePack.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/ScriptWire.h"
#include "speech/SpeechObservation.h"
#include "support/FakeClock.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace actortest {

inline QString scriptText()
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("今天我们讨论人工智能的发展第%1部分。").arg(i + 1));
    return lines.join(QLatin1Char('\n'));
}

inline ScriptContent scriptContent()
{
    return textPreprocessorProvider().preprocessScriptText(scriptText()).content;
}

inline QVariantList startupList(const ScriptContent &content, const AlignmentLanguagePack &pack, int queueLimit = 256)
{
    const CompiledScript compiled = compileScriptForAlignment(content, pack);
    ActorStartupValues values;
    values.rawText = content.rawText;
    values.units = encodeScriptUnits(compiled.units);
    values.structuralSpans = encodeStructuralSpans(compiled.structuralSpans);
    values.languagePack = encodeLanguagePackWire(pack);
    values.queueLimit = queueLimit;
    values.lineRanges = encodeLineRanges(compiled.lineRanges);
    values.speakerTurnRanges = encodeSpeakerTurnRanges(compiled.speakerTurnRanges);
    return buildActorStartupList(values);
}

inline SpeechObservation observation(const QString &text, qint64 start, qint64 end)
{
    SpeechObservation o;
    o.text = text;
    o.isFinal = true;
    o.source = SpeechResultSource::sherpa;
    o.observationOrigin = SpeechObservationOrigin::active;
    o.sampleRateHz = 16000;
    o.audioWindowStartSample = start;
    o.audioWindowEndSample = end;
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    o.timestamp = LocalTimestamp::fromMicrosSinceEpoch(1'765'000'000'000'000);
    return o;
}

// A budget clock that never moves: decisions never run out of budget, however slow
// the machine (or a sanitizer) makes them.
inline ActorWorkerOptions frozenBudgetOptions()
{
    static const FakeClock clock;
    ActorWorkerOptions options;
    options.budgetClock = &clock;
    return options;
}

inline AlignmentViewport viewportAt(qint64 start, qint64 end, qint64 revision)
{
    AlignmentViewport viewport;
    viewport.startCharIndex = start;
    viewport.endCharIndex = end;
    viewport.viewportRevision = revision;
    return viewport;
}

} // namespace actortest
