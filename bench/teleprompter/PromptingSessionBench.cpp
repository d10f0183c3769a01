// Prompting-session costs: keep-awake request bursts and the sentence start of a long run of
// text without a separator.
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "teleprompter/KeepAwakeSerializer.h"
#include "teleprompter/SentenceBoundaries.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

QCoreApplication &benchApp()
{
    static int argc = 1;
    static char name[] = "bench_teleprompter";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the program
    return *QCoreApplication::instance();
}

// 1,000 requests while one apply runs: each only records the wish.
void KeepAwakeBurst(benchmark::State &state)
{
    benchApp();
    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    for (auto _ : state) {
        state.PauseTiming();
        KeepAwakeSerializer::clearOwner();
        Completer<void> running;
        int applies = 0;
        auto serializer = KeepAwakeSerializer::create(
            [&](bool) {
                ++applies;
                return applies == 1 ? running.future() : readyFuture();
            },
            timers);
        serializer->request(true, {});
        while (applies == 0)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(serializer->request(i % 2 == 0, {}));
        state.PauseTiming();
        running.complete();
        while (serializer->isRunning())
            QCoreApplication::processEvents();
        KeepAwakeSerializer::clearOwner();
        state.ResumeTiming();
    }
}
BENCHMARK(KeepAwakeBurst)->Unit(benchmark::kMicrosecond);

void SentenceStartBefore(benchmark::State &state)
{
    const QString text(120'000, QLatin1Char('a'));
    for (auto _ : state)
        benchmark::DoNotOptimize(sentenceStartBefore(text, text.size() - 1));
}
BENCHMARK(SentenceStartBefore)->Unit(benchmark::kMicrosecond);

} // namespace
