// Opening the prompter as a user does, in the real program: Start on the home's card until the
// script view replaces the spinner, clicked at once after the home painted or after the home
// was open 2 s; and the program's memory with the prompter open and after Back. At 2 s on the
// home, English scripts of 1,000, 20,000 and 100,000 words: the time should not grow with length.
// Targets: at most 250 ms after 2 s on the home, 600 ms at once; at most 150 MB resident with any
// script open, and after Back near the home's figure again. "peakMB" is the program's peak
// resident size, "homeMB" its resident size on the home right before Start, "openMB" 1.5 s after
// the script view showed, "backMB" 1.5 s after Back.
#include "support/AppProcess.h"
#include "support/BenchScripts.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

enum BenchScript { english20000Words, chinese50000Characters, demoScript, english1000Words, english100000Words };

const AppHome &homeWith(BenchScript script)
{
    auto english = [](int words) {
        return std::make_unique<AppHome>(
            QList<OraScript>{benchLibraryScript(QStringLiteral("Keynote"), englishBenchScript(words))});
    };
    static std::map<BenchScript, std::unique_ptr<AppHome>> homes;
    std::unique_ptr<AppHome> &home = homes[script];
    if (!home) {
        switch (script) {
        case english1000Words:
            home = english(1000);
            break;
        case english20000Words:
            home = english(20000);
            break;
        case english100000Words:
            home = english(100000);
            break;
        case chinese50000Characters:
            home = std::make_unique<AppHome>(
                QList<OraScript>{benchLibraryScript(QStringLiteral("发布会"), chineseBenchScript(50000))});
            break;
        case demoScript:
            // The demos the first start writes.
            home = std::make_unique<AppHome>(QList<OraScript>{});
            break;
        }
    }
    return *home;
}

void BM_PrompterOpen(benchmark::State &state)
{
    const AppHome &home = homeWith(BenchScript(state.range(0)));
    QStringList lines;
    if (state.range(1) > 0)
        lines << QStringLiteral("wait %1").arg(state.range(1));
    lines << QStringLiteral("mark click") << QStringLiteral("click desktop-script-start")
          << QStringLiteral("waitfor prompter-body 60000") << QStringLiteral("mark ready")
          << QStringLiteral("wait 1500") << QStringLiteral("mark open") << QStringLiteral("click desktop-prompter-back")
          << QStringLiteral("wait 1500") << QStringLiteral("mark back") << QStringLiteral("wait 300");
    double peak = 0, onHome = 0, open = 0, back = 0;
    for (auto _ : state) {
        const AppRun run = home.run(lines);
        if (!run.finished || !run.has("ready") || !run.has("back")) {
            state.SkipWithError("Oratelle did not open the prompter (is it built?)");
            return;
        }
        state.SetIterationTime(run.millisBetween("click", "ready") / 1000.0);
        peak = std::max(peak, run.marks.value("back").peakResidentMB);
        onHome += run.marks.value("click").residentMB;
        open += run.marks.value("open").residentMB;
        back += run.marks.value("back").residentMB;
    }
    state.counters["peakMB"] = peak;
    state.counters["homeMB"] = benchmark::Counter(onHome, benchmark::Counter::kAvgIterations);
    state.counters["openMB"] = benchmark::Counter(open, benchmark::Counter::kAvgIterations);
    state.counters["backMB"] = benchmark::Counter(back, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrompterOpen)
    ->ArgNames({"script", "homeOpenMs"})
    ->Args({english20000Words, 0})
    ->Args({english1000Words, 2000})
    ->Args({english20000Words, 2000})
    ->Args({english100000Words, 2000})
    ->Args({chinese50000Characters, 0})
    ->Args({demoScript, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
