/*
 * Times scroll following at three depths: one engine tick, a whole glide pumped until the engine
 * stops, and a follow request entering through ScrollFollowController. Each benchmark builds its
 * own ScrollWorld, whose scroll position, environment and driver share one FrameScheduler. Only
 * the glide pumps frames; the tick calls the engine directly with its own times, and the request
 * benchmark pumps none.
 */
#include "PrompterBenchSupport.h"

#include "support/FakeClock.h"
#include "teleprompter/scroll/ScrollFollowController.h"

#include <benchmark/benchmark.h>

namespace {

// One UI engine's scroll world with frames pumped by hand.
struct ScrollWorld {
    ScrollWorld()
    {
        position.setExtent(1e12, 800);
        controller.attach(&position);
    }
    // The clock and the scheduler stay above the members below, whose initializers read them:
    // members are built in declaration order.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FrameScheduler> frames = std::make_shared<FrameScheduler>();
    ManualFrameDriver driver{*frames};
    ScrollFollowEnvironment environment = standaloneScrollFollowEnvironment(frames, clock);
    PlainScrollPosition position{*frames};
    ScrollController controller;
};

void ScrollFollowTick(benchmark::State &state)
{
    ScrollWorld world;
    ScrollFollowEngine engine(world.controller, world.environment, 32, 1.8);
    QuietLogs quiet;
    engine.animateScrollTo(1e11, ScrollFollowBehavior::smoothFollow, QStringLiteral("bench"));
    qint64 t = 0;
    for (auto _ : state) {
        engine.scrollFollowTick(t);
        t += 16'667;
    }
}
BENCHMARK(ScrollFollowTick);

void ScrollFollowGlide(benchmark::State &state, double distance, ScrollFollowBehavior behavior)
{
    ScrollWorld world;
    ScrollFollowEngine engine(world.controller, world.environment);
    QuietLogs quiet;
    int frames = 0;
    for (auto _ : state) {
        // Every glide starts again from 500; otherwise the next request would ask for the place
        // already reached.
        world.position.jumpTo(500);
        engine.animateScrollTo(500 + distance, behavior, QStringLiteral("bench"));
        frames = 0;
        // Ends when the engine stops or a pump returns false, and counts only the pumps that
        // returned true.
        while (engine.isTicking() && world.driver.pump(16'000))
            ++frames;
    }
    // The count restarts in each iteration, so this reports the last glide, not a sum.
    state.counters["frames"] = frames;
}
BENCHMARK_CAPTURE(ScrollFollowGlide, smooth_1000, 1000.0, ScrollFollowBehavior::smoothFollow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ScrollFollowGlide, smooth_near, 0.05, ScrollFollowBehavior::smoothFollow)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ScrollFollowGlide, fast_700, 700.0, ScrollFollowBehavior::fastCatchUp)->Unit(benchmark::kMicrosecond);

// Hides the request type of the same name here, so the body has to write ::FollowScrollRequest.
void FollowScrollRequest(benchmark::State &state)
{
    ScrollWorld world;
    auto cache = std::make_shared<ScriptTextLayoutCache>(world.clock, world.environment.layoutDiagnostics);
    ScrollFollowController follow(world.controller, cache, world.environment, 32, 1.8);
    const ScriptContent content = benchContent(20000);
    ::FollowScrollRequest request;
    request.content = content;
    request.layoutKey = QStringLiteral("key");
    request.paddingTop = 374.8;
    request.textBlockWidth = 952;
    request.anchorY = 400;
    request.viewportHeight = 800;
    request.source = QStringLiteral("dynamic_text_view.partial_follow(anchor=1000)");
    request.rootSpan = HighlightedText{content.rawText, PrompterTextStyle(), {}};
    QuietLogs quiet;
    qint64 i = 0;
    for (auto _ : state) {
        // Alternating anchors and targets: every request reaches the engine.
        ++i;
        // Odd i asks for anchor 1001 at 3000, even i for anchor 1000 at 5000, so no request equals
        // the one before.
        request.anchor = 1000 + (i & 1);
        request.readingY = (i & 1) ? 3000.0 : 5000.0;
        follow.requestFollowScroll(request);
    }
}
BENCHMARK(FollowScrollRequest);

} // namespace
