// The alignment actor: starting a worker over a 20,000-word English script with the
// full pronunciation lexicon (hand over the shared units and lexicon, build the engine), one
// observation's round trip without its decision, and the lexicon's part of the start
// (loading it off the calling thread, carrying it across in its compact form).
#include "alignment/actor/ActorProtocol.h"
#include "alignment/actor/ActorWorker.h"
#include "core/Log.h"
#include "language/ChineseLanguagePack.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/ScriptWire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds the string at compile
// time. Every dictionary load in these benchmarks reads from this directory.
const QString assetBase = QStringLiteral(ACTOR_BENCH_ASSET_BASE_DIR);

// The lambda runs once, on the first call, and sets the silent log sink together with the
// application. The arguments are static because QCoreApplication keeps references to them, and the
// application itself is never deleted.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_actor";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        debugLogSink = [](const QString &) {};
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

// Loads the dictionary once per process and returns a copy of the result on each call. Blocking
// here is fine because the load runs on a pool thread and does not need this thread's event loop.
// The result can be empty or hold no entries, so the benchmarks check it.
std::optional<EnglishLexicon> fullLexicon()
{
    static const std::optional<EnglishLexicon> lexicon = [] {
        CmuDictProvider provider(fileAssetReader(assetBase));
        provider.loadCmuDict().waitForFinished();
        return englishLexiconForPack(provider);
    }();
    return lexicon;
}

// Builds the same text on every run, so timings can be compared between runs.
QString englishScript(int words)
{
    static const QStringList vocabulary =
        QStringLiteral("today we talk about the future of speech and how a prompter follows the voice of every "
                       "speaker on the stage while the audience listens carefully to numbers like 42 and dates in "
                       "March with careful planning across many teams building reliable software for real people")
            .split(QLatin1Char(' '));
    QString text;
    for (int i = 0; i < words; ++i) {
        // Steps through the 46 words seven at a time, with an extra shift of one after every 13
        // words. Words 0, 1 and 2 take entries 0, 7 and 14; word 13 takes (91 + 1) % 46 = 0.
        // Without the shift the text would repeat every 46 words.
        text += vocabulary[(i * 7 + i / 13) % vocabulary.size()];
        // Every twelfth word (i = 11, 23 and so on) ends a sentence and a line, which gives the
        // script sentence and line structure to compile.
        text += (i % 12 == 11) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text;
}

// What a start needs, kept together. The compiled script is optional only so that it can be filled
// in last, after the content and the pack it is built from; startupListFor dereferences it without
// a check.
struct PreparedStart {
    ScriptContent content;
    std::shared_ptr<const AlignmentLanguagePack> pack;
    std::optional<CompiledScript> compiled;
};

// Preprocessing, loading the lexicon and compiling happen once, on the first call. The benchmark
// makes that call before its loop, so none of this enters the timing.
const PreparedStart &englishStart()
{
    static const PreparedStart prepared = [] {
        PreparedStart p;
        p.content = textPreprocessorProvider().preprocessScriptText(englishScript(20000)).content;
        p.pack = std::make_shared<EnglishLanguagePack>(AlignmentCostConfig(), fullLexicon());
        p.compiled = compileScriptForAlignment(p.content, *p.pack);
        return p;
    }();
    return prepared;
}

// Collects the start-up values in the form that goes to the worker: units and structural spans as
// shared data, the language pack and the ranges encoded. The start benchmark calls this inside its
// timed loop, so work added here shows up in its result.
QVariantList startupListFor(const PreparedStart &p)
{
    ActorStartupValues values;
    values.rawText = p.content.rawText;
    values.units = sharedScriptUnits(p.compiled->units);
    values.structuralSpans = sharedStructuralSpans(p.compiled->structuralSpans);
    values.languagePack = encodeLanguagePackWire(*p.pack);
    values.lineRanges = encodeLineRanges(p.compiled->lineRanges);
    values.speakerTurnRanges = encodeSpeakerTurnRanges(p.compiled->speakerTurnRanges);
    return buildActorStartupList(values);
}

// Spawns a worker and runs the event loop until its start-up port arrives.
std::unique_ptr<Worker> startWorker(const QVariantList &startup, QList<QVariantMap> *replies = nullptr)
{
    bool started = false;
    bool crashed = false;
    auto worker = spawnAlignmentActorWorker(startup);
    // The start-up message only ends the wait and is not stored; every later message goes to the
    // caller's list. The handler keeps the pointer to that list, so the list must outlive the
    // worker.
    worker->setReplyHandler([&started, replies](const QVariantMap &message) {
        if (message.contains(ActorNotice::startupPort))
            started = true;
        else if (replies)
            replies->append(message);
    });
    worker->setErrorHandler([&crashed](const QString &) { crashed = true; });
    while (!started && !crashed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // After a crash the caller gets null, and the worker is destroyed on return.
    return crashed ? nullptr : std::move(worker);
}

void BM_WorkerStartEnglish20000Words(benchmark::State &state)
{
    ensureApplication();
    const PreparedStart &prepared = englishStart();
    // A pack without the dictionary has no lexicon version or reports "none"; a start measured
    // with it would leave out the cost of carrying the lexicon.
    if (!prepared.pack->lexiconVersion() || prepared.pack->lexiconVersion() == QStringLiteral("none"))
        state.SkipWithError("cmudict.json missing: build lexicon_assets");
    for (auto _ : state) {
        const QVariantList startup = startupListFor(prepared); // the client's encoding is part of the start
        auto worker = startWorker(startup);
        if (!worker)
            state.SkipWithError("worker failed to start");
        // Shutting the worker down is kept out of the timing, which covers the start alone.
        state.PauseTiming();
        worker.reset();
        state.ResumeTiming();
    }
    state.counters["units"] = double(prepared.compiled->units.size());
    state.counters["lexiconWords"] = double(fullLexicon() ? fullLexicon()->entries().size() : 0);
}
BENCHMARK(BM_WorkerStartEnglish20000Words)->Unit(benchmark::kMillisecond)->Iterations(5);

// Round trip of one observation through the mailbox, minus the decision the worker
// reports in its diagnostic (its own duration).
void BM_ObservationRoundTripWithoutDecision(benchmark::State &state)
{
    ensureApplication();
    PreparedStart prepared;
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("今天我们讨论人工智能的发展第%1部分。").arg(i + 1));
    prepared.content = textPreprocessorProvider().preprocessScriptText(lines.join('\n')).content;
    prepared.pack = std::make_shared<ChineseLanguagePack>();
    prepared.compiled = compileScriptForAlignment(prepared.content, *prepared.pack);
    // Declared before the worker, so it is destroyed after it and the reply handler never holds a
    // dead pointer.
    QList<QVariantMap> replies;
    auto worker = startWorker(startupListFor(prepared), &replies);
    worker->post({{"type", "attach"}, {"replyPort", "reply"}});
    QVariantMap begin = beginSessionRequest("bench", 0, 0);
    // The session request uses id 0 and the observations count from 1, so a late reply to it
    // cannot be taken for an observation's reply.
    begin.insert("requestId", 0);
    worker->post(begin);
    qint64 requestId = 1;
    qint64 sample = 0;
    double decisionTotal = 0;
    for (auto _ : state) {
        SpeechObservation o;
        o.text = QStringLiteral("今天我们讨论");
        o.source = SpeechResultSource::sherpa;
        o.sampleRateHz = 16000;
        // Each window holds 1,600 samples, 100 ms at 16 kHz, and begins where the last one ended:
        // 0 to 1,600, then 1,600 to 3,200. The sample counter moves on before the request is
        // built, so the request gets the window's end.
        o.audioWindowStartSample = sample;
        o.audioWindowEndSample = sample + 1600;
        o.speechActive = true;
        o.hasSpeechActivitySignal = true;
        sample += 1600;
        QVariantMap request = observationRequest(o, sample, std::nullopt);
        request.insert("requestId", requestId);
        const qsizetype before = replies.size();
        const auto started = std::chrono::steady_clock::now();
        worker->post(request);
        // The size check comes first because last() must not be called on an empty list, which is
        // what the loop has at the start or after a clear. The id check then passes over replies
        // to other requests.
        while (replies.size() == before || replies.last().value("requestId").toLongLong() != requestId)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const AlignmentActorReply reply = readActorReply(replies.last());
        const double decision = reply.diagnostic ? reply.diagnostic->durationMicros / 1e6 : 0.0;
        decisionTotal += decision;
        // Manual iteration time is given in seconds. A round trip of 900 µs with a reported
        // decision of 700 µs counts as 0.0002 s. The floor of zero covers a reported decision
        // longer than the measured trip; with no diagnostic, the whole trip counts.
        state.SetIterationTime(std::max(0.0, elapsed - decision));
        ++requestId;
        // Keeps the list from growing without limit over many iterations. It runs after the reply
        // has been read and outside the manually timed part.
        if (replies.size() > 1000)
            replies.clear();
    }
    // The counter flag divides the total by the number of iterations, which gives the mean
    // decision time in microseconds.
    state.counters["decisionMicros"] = benchmark::Counter(decisionTotal * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ObservationRoundTripWithoutDecision)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The calling thread's share of a lexicon load: starting it returns at once, the read
// and decode run on a pool thread.
void BM_CmuDictLoadCallerCost(benchmark::State &state)
{
    double callerMicros = 0;
    for (auto _ : state) {
        // A new provider for each iteration makes every pass load the dictionary again instead of
        // finding it already loaded.
        CmuDictProvider provider(fileAssetReader(assetBase));
        QElapsedTimer caller;
        caller.start();
        QFuture<void> load = provider.loadCmuDict();
        callerMicros += caller.nsecsElapsed() / 1000.0;
        // The wait is inside the iteration, so the benchmark's own time is that of the whole load,
        // while callerMicros holds just the part before loadCmuDict returned. It also ends the
        // load before the provider goes out of scope.
        load.waitForFinished();
    }
    state.counters["callerMicros"] = benchmark::Counter(callerMicros, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CmuDictLoadCallerCost)->Unit(benchmark::kMillisecond)->Iterations(3);

// Carrying the full English lexicon to the worker: encode on the client, decode in the worker.
void BM_EnglishLexiconWireRoundTrip(benchmark::State &state)
{
    const auto lexicon = fullLexicon();
    if (!lexicon || lexicon->entries().isEmpty())
        state.SkipWithError("cmudict.json missing: build lexicon_assets");
    // The pack is built once outside the loop, so only encoding and decoding are timed.
    const EnglishLanguagePack pack(AlignmentCostConfig(), lexicon);
    for (auto _ : state) {
        const QVariantMap map = encodeLanguagePackWire(pack);
        auto decoded = decodeLanguagePackWire(map);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["words"] = double(lexicon ? lexicon->entries().size() : 0);
}
BENCHMARK(BM_EnglishLexiconWireRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
