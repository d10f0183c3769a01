// The overlay prompter's answer to a "status" on a 20,000-character script: the text laid out and
// the follow target found (target one frame, 16.7 ms), and the same when only the reading
// position moved, so the layout is kept (target 2 ms).
#include "core/Clock.h"
#include "core/Timers.h"
#include "output/overlay/ui/OverlayPrompterApp.h"
#include "support/BenchApplication.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <benchmark/benchmark.h>

namespace {

// Sentences are added until the text reaches the length, then the last one is cut, so the result
// has exactly that many characters. The running number makes each sentence different. A line break
// follows every sixth one: after i = 5, 11, 17 and so on.
QString scriptOf(qsizetype length, const QString &word)
{
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += word + QStringLiteral(" %1 keeps the talk moving along the line. ").arg(i) + (i % 6 == 5 ? "\n" : "");
    return text.left(length);
}

// The members are built in the order they are declared, so the clock and the container are ready
// when the constructor body hands them to the app. The app comes last and is therefore destroyed
// first, while both still exist.
struct Overlay {
    Overlay()
    {
        benchApplication();
        OverlayEnvironment environment;
        environment.frames = std::make_shared<FrameScheduler>();
        environment.clock = clock;
        // The timers run on the same fake clock as the app, and nothing here moves it on, so no
        // real waiting enters the measurement.
        environment.timers = std::make_shared<FakeTimerScheduler>(clock.get());
        environment.systemPixelRatio = 1.0;
        app = std::make_unique<OverlayPrompterApp>(container, environment);
        app->resize(360, 240);
        app->show();
    }
    // The locked index trails the partial end by 10 characters, so callers pass at least 10 to
    // keep it from going below zero.
    void status(qint64 partial)
    {
        app->handleMessage(QVariantMap{{"type", "status"},
                                       {"isListening", true},
                                       {"fontSize", 20},
                                       {"lockedCharIndex", partial - 10},
                                       {"partialEndIndex", partial}});
    }
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    ProviderContainer container;
    std::unique_ptr<OverlayPrompterApp> app;
};

// Two texts that differ from their first word take turns, so every pass brings a changed script
// and no layout of the pass before can serve. Both are built ahead of the loop. The status then
// puts the reading at the middle, 10,000 of 20,000 characters.
void BM_OverlayFollow(benchmark::State &state)
{
    Overlay overlay;
    const QString texts[] = {scriptOf(state.range(0), QStringLiteral("Line")),
                             scriptOf(state.range(0), QStringLiteral("Row"))};
    int turn = 0;
    for (auto _ : state) {
        overlay.app->handleMessage(QVariantMap{{"type", "script"}, {"text", texts[turn++ % 2]}});
        overlay.status(state.range(0) / 2);
        benchmark::DoNotOptimize(overlay.app->followTarget());
    }
}

void BM_OverlayFollowSameText(benchmark::State &state)
{
    Overlay overlay;
    overlay.app->handleMessage(
        QVariantMap{{"type", "script"}, {"text", scriptOf(state.range(0), QStringLiteral("Line"))}});
    overlay.status(100);
    // Asking for the target once before the loop keeps the first layout of the script out of the
    // timing.
    benchmark::DoNotOptimize(overlay.app->followTarget());
    qint64 partial = 100;
    for (auto _ : state) {
        // The first pass gives 137, so the status carries locked 137 and partial end 147. The
        // remainder brings the position back to the start of the script after its end, and the
        // added 10 keeps the locked index at zero or above there.
        partial = (partial + 37) % state.range(0);
        overlay.status(partial + 10);
        benchmark::DoNotOptimize(overlay.app->followTarget());
    }
}

} // namespace

BENCHMARK(BM_OverlayFollow)->Name("OverlayFollow")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayFollowSameText)->Name("OverlayFollowSameText")->Arg(20000)->Unit(benchmark::kMillisecond);
