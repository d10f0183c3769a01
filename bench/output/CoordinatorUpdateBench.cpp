// A reading-position update whose slow-changing part did not change: the config key is built and
// compared and the frame flush registered. It runs for every reading-position change.
#include "support/BenchApplication.h"

#include "core/BinaryMessenger.h"
#include "output/PrompterOutputMainCoordinator.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
void CoordinatorUpdateSameKey(benchmark::State &state)
{
    benchApplication();
    BinaryMessenger messenger(QStringLiteral("bench-output-main"));
    int flushesRegistered = 0;
    auto coordinator =
        PrompterOutputMainCoordinator::create(&messenger, {}, [&](std::function<void()>) { ++flushesRegistered; });
    OutputSnapshotSource source;
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("Today we introduce a product that lets anyone speak naturally.\n");
    text.truncate(state.range(0));
    source.displayText = text;
    source.speechLanguage = QStringLiteral("en-US");
    source.isListening = true;
    coordinator->updateOutputFromPrompter(source, {}, QStringLiteral("uuid-1"), QStringLiteral("Talk"));
    qint64 position = 0;
    for (auto _ : state) {
        source.focus.lockedCharIndex = ++position % state.range(0);
        coordinator->updateOutputFromPrompter(source, {}, QStringLiteral("uuid-1"), QStringLiteral("Talk"));
    }
    benchmark::DoNotOptimize(flushesRegistered);
    coordinator->dispose();
}
} // namespace

BENCHMARK(CoordinatorUpdateSameKey)->Arg(20000)->Unit(benchmark::kMicrosecond);
