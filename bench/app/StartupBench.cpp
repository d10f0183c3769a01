// Process start to the start-up gate's first frame and to the home, offscreen:
// spawns the real Oratelle program, which prints timing marks and quits
// (ORATELLE_STARTUP_MARKS). Each iteration is one cold process start with an
// empty home folder (first start: the default settings are written), or a later
// start with a library of 10,000 scripts of about 14 KB. Target: the home within
// 200 ms.
#include "support/AppProcess.h"
#include "support/BenchScripts.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString oratelleProgram()
{
    if (qEnvironmentVariableIsSet("ORATELLE_PROGRAM"))
        return qEnvironmentVariable("ORATELLE_PROGRAM");
    // build/bench/bench_app -> build/Oratelle
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().filePath(QStringLiteral("../Oratelle"));
}

// Seconds from spawn until the line "startup-mark <mark> ..." appears; negative on failure.
double timeToMark(const QByteArray &mark, const QByteArray &backendUrl = {})
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORATELLE_STARTUP_MARKS"), QStringLiteral("1"));
    if (!backendUrl.isEmpty())
        env.insert(QStringLiteral("ORATELLE_BACKEND_URL"), QString::fromUtf8(backendUrl));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(oratelleProgram(), {});
    double seconds = -1;
    QByteArray buffer;
    while (seconds < 0 && process.waitForReadyRead(20000)) {
        buffer += process.readAllStandardOutput();
        if (buffer.contains("startup-mark " + mark + ' '))
            seconds = timer.nsecsElapsed() / 1e9;
    }
    if (!process.waitForFinished(20000))
        process.kill();
    return seconds;
}

void runStartupBenchmark(benchmark::State &state, const QByteArray &mark, const QByteArray &backendUrl = {})
{
    for (auto _ : state) {
        const double seconds = timeToMark(mark, backendUrl);
        if (seconds < 0) {
            state.SkipWithError("Oratelle did not print the mark (is it built?)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartToGateFirstFrame(benchmark::State &state)
{
    runStartupBenchmark(state, "gate-frame");
}
BENCHMARK(BM_StartToGateFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToHome(benchmark::State &state)
{
    runStartupBenchmark(state, "home");
}
BENCHMARK(BM_StartToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToFailureView(benchmark::State &state)
{
    runStartupBenchmark(state, "failure", "http://backend.invalid");
}
BENCHMARK(BM_StartToFailureView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToHomeWith10000Scripts(benchmark::State &state)
{
    static const AppHome library = [] {
        const QString text = englishBenchScript(2500);
        QList<OraScript> scripts;
        for (int i = 0; i < 10000; ++i)
            scripts << benchLibraryScript(QStringLiteral("Talk number %1").arg(i), text, i);
        return AppHome(scripts);
    }();
    for (auto _ : state) {
        const AppRun run = library.run({}, {{QStringLiteral("ORATELLE_STARTUP_MARKS"), QStringLiteral("1")}});
        if (!run.has("home")) {
            state.SkipWithError("Oratelle did not print the mark (is it built?)");
            return;
        }
        state.SetIterationTime(run.marks.value("home").sinceStartMs / 1000.0);
    }
}
BENCHMARK(BM_StartToHomeWith10000Scripts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
