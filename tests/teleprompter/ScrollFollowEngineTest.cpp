/*
 * Runs the scroll engine frame by frame and checks the size of its steps, where it lands and when
 * it refuses to move. Some tests set a target and let ticks apply the steps to the position;
 * others call the step functions directly with a distance and a frame time. The engine keeps its
 * last step and target between calls, so tests reset it where a fresh start matters. The last test
 * covers the scheduler provider that supplies the frames.
 */
#include "ScrollFollowTestSupport.h"

#include "core/FrameSchedulerProvider.h"
#include "teleprompter/scroll/ScrollFollowEngine.h"

#include <cmath>
#include <vector>

namespace {

class ScrollFollowEngineTest : public ScrollFollowTest
{
protected:
    // Runs the glide to its end; the steps applied by each tick.
    std::vector<double> glide(int maxFrames = 600)
    {
        // The check for an idle engine follows the push, so the step that lands on the target is
        // included. The frame limit keeps a glide that does not settle from looping forever.
        std::vector<double> steps;
        double before = position.pixels();
        for (int i = 0; i < maxFrames && frame(); ++i) {
            steps.push_back(position.pixels() - before);
            before = position.pixels();
            if (!engine.isTicking())
                break;
        }
        return steps;
    }

    ScrollFollowEngine engine{controller, environment};
};

TEST_F(ScrollFollowEngineTest, GlidesOfBothBehavioursStepAndSettleAsDesigned)
{
    struct Case {
        const char *name;
        double distance;
        ScrollFollowBehavior behavior;
        double firstStep; // NaN: not checked
        int ticks;
    };
    // Ticks are 16 ms, so eight of them make 128 ms. The first smooth step of 36 shows that a
    // start from rest is free of the growth limit. For the last case the fast step would be larger
    // than the distance left, so it is cut to 0.05 and lands in one tick.
    const Case cases[] = {
        {"smooth 1000 from rest", 1000, ScrollFollowBehavior::smoothFollow, 36, 46},
        {"smooth 0.05 lands at 128 ms", 0.05, ScrollFollowBehavior::smoothFollow, NAN, 8},
        {"fast 700", 700, ScrollFollowBehavior::fastCatchUp, 108, 28},
        {"fast 0.05 lands at once", 0.05, ScrollFollowBehavior::fastCatchUp, 0.05, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        position.jumpTo(500);
        engine.animateScrollTo(500 + c.distance, c.behavior, QStringLiteral("test"));
        const std::vector<double> steps = glide();
        ASSERT_FALSE(steps.empty());
        if (!std::isnan(c.firstStep)) {
            EXPECT_NEAR(steps.front(), c.firstStep, 1e-9);
        }
        for (double step : steps)
            EXPECT_GT(step, 0) << "never moves back";
        EXPECT_EQ(int(steps.size()), c.ticks);
        EXPECT_DOUBLE_EQ(position.pixels(), 500 + c.distance) << "lands exactly on the target";
        EXPECT_FALSE(engine.target().has_value());
        EXPECT_FALSE(engine.isTicking());
        // The engine remembers its last step, which would limit the first step of the next case.
        engine.resetScrollFollowEngine();
    }
}

TEST_F(ScrollFollowEngineTest, SmoothStepGrowsByAtMostPointNineFiveScaledPixelsPerFrame)
{
    position.jumpTo(0);
    engine.animateScrollTo(30, ScrollFollowBehavior::smoothFollow);
    frame();
    frame();
    const double last = engine.lastStep();
    ASSERT_GT(last, 0);
    // A new far target with the same behaviour keeps the last step, so growth is limited.
    engine.animateScrollTo(5000, ScrollFollowBehavior::smoothFollow);
    // The new target is far enough to ask for a much larger step, so the limit decides: after a
    // step of 2, for example, the next could be 2.95 at most.
    const double before = position.pixels();
    frame();
    EXPECT_NEAR(position.pixels() - before, last + 0.95, 1e-9);
    // Slowing down is never limited.
    EXPECT_DOUBLE_EQ(engine.limitStepGrowth(1.0), 1.0);
    // The last step was positive, so a step of -40 changes direction and is not measured against
    // it.
    EXPECT_DOUBLE_EQ(engine.limitStepGrowth(-40.0), -40.0) << "a reversal starts afresh";
}

TEST_F(ScrollFollowEngineTest, StepCapsAndFastStepsScaleWithTheLineHeight)
{
    // Scale 1 stands for a line of 33.6 pixels, so 67.2 gives 2. Caps double with it: a distance
    // of 1000 starts with 36 at scale 1, and 2000 starts with 72 here.
    engine.updateScrollGeometry(std::nullopt, std::nullopt, 67.2);
    EXPECT_DOUBLE_EQ(engine.scale(), 2.0);
    // A long frame lets the spring reach each distance band's cap.
    const std::pair<double, double> bands[] = {{190, 29}, {400, 40}, {1000, 56}, {2000, 72}};
    for (const auto &[distance, cap] : bands) {
        // Each call leaves state behind that would shape the next one, so the engine is reset
        // before either direction is tried.
        engine.resetScrollFollowEngine();
        EXPECT_NEAR(engine.smoothFollowStep(distance, 100'000), cap, 1e-9) << distance;
        engine.resetScrollFollowEngine();
        EXPECT_NEAR(engine.smoothFollowStep(-distance, 100'000), -cap, 1e-9) << distance;
    }
    engine.updateScrollGeometry(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(engine.scale(), 1.0);
    // A 40 ms frame steps 2.5 times as far; a stall never more than 16 times.
    EXPECT_DOUBLE_EQ(engine.fastCatchUpStep(700, 40'000), 270);
    // Steps are sized for 16 ms frames: 40 ms gives 108 × 2.5 = 270. One second would be 62.5
    // frames' worth, but the factor stops at 16, so a stall does not throw the text far ahead.
    EXPECT_DOUBLE_EQ(engine.fastCatchUpStep(-700, 1'000'000), -108 * 16);
    // The step has a floor of 0.16 and may exceed the distance, so the caller has to stop at the
    // target.
    EXPECT_DOUBLE_EQ(engine.fastCatchUpStep(0.01, 16'000), 0.16);
}

TEST_F(ScrollFollowEngineTest, ScaleFollowsTheMetricsWithTheirFallbacks)
{
    EXPECT_DOUBLE_EQ(scrollFollowScale(std::nullopt, std::nullopt, std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(scrollFollowScale(0.0, 1.8, std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(scrollFollowScale(24.0, std::nullopt, std::nullopt), 1.0);
    // The first two values are multiplied into a line height: 28 × 2.4 = 67.2, twice the 33.6 of
    // scale 1. A missing or unusable value leads to scale 1 instead of a zero or negative scale.
    EXPECT_DOUBLE_EQ(scrollFollowScale(28.0, 2.4, std::nullopt), 2.0);
    EXPECT_DOUBLE_EQ(scrollFollowScale(28.0, 2.4, -5.0), 2.0) << "a non-positive pixel height is ignored";
    EXPECT_DOUBLE_EQ(scrollFollowScale(28.0, -1.0, std::nullopt), 1.0) << "a negative product falls back";

    ScrollFollowEngine sized(controller, environment, 28.0, 2.4);
    EXPECT_DOUBLE_EQ(sized.scale(), 2.0);
    logLines.clear();
    sized.updateScrollGeometry(28.0, 2.4);
    EXPECT_TRUE(logLines.isEmpty()) << "unchanged metrics do nothing";
    // 32 × 1.8 = 57.6 pixels, and 57.6 / 33.6 = 1.714.
    sized.updateScrollGeometry(32.0, 1.8);
    EXPECT_TRUE(logged(QStringLiteral("📐 [滚动跟随] 排版度量更新 lineHeight=57.6px scale=1.714")));
}

TEST_F(ScrollFollowEngineTest, AnAnimationRightAfterASnapToNearlyThePlaceIsSuppressed)
{
    engine.snapTo(QStringLiteral("force"), 1000);
    EXPECT_DOUBLE_EQ(position.pixels(), 1000);
    EXPECT_TRUE(logged(QStringLiteral("⏭️ [滚动跟随] snapTo 1000.0 source=force")));
    // Suppression needs both conditions: little time since the snap and a target within one scaled
    // pixel of it. Here 50 ms and 0.5 pixels meet both; 1002 is two pixels away and animates at
    // the same moment.
    clock->advanceMs(50);
    engine.animateScrollTo(1000.5, ScrollFollowBehavior::smoothFollow, QStringLiteral("follow"));
    EXPECT_FALSE(engine.isTicking());
    EXPECT_EQ(environment.tickDiagnostics->suppressedAnimations, 1);
    EXPECT_TRUE(logged(QStringLiteral("🚫 [滚动跟随] 抑制 snap 后同帧冗余 animate target=1000.5 snapOffset=1000.0 "
                                      "source=follow")));
    engine.animateScrollTo(1002, ScrollFollowBehavior::smoothFollow);
    EXPECT_TRUE(engine.isTicking()) << "farther than one scaled pixel animates";
    engine.resetScrollFollowEngine();
    // 50 + 31 = 81 ms, just past the 80 ms window. The reset before it ends the glide to 1002, so
    // the ticking checked next comes from the new request.
    clock->advanceMs(31);
    engine.animateScrollTo(1000.5, ScrollFollowBehavior::smoothFollow);
    EXPECT_TRUE(engine.isTicking()) << "after 80 ms the same request animates";
}

TEST_F(ScrollFollowEngineTest, TargetsAreClampedAndAStrayTickWithoutPositionFinishes)
{
    position.setExtent(300, 800);
    engine.animateScrollTo(5000, ScrollFollowBehavior::fastCatchUp);
    EXPECT_DOUBLE_EQ(*engine.target(), 300);
    glide();
    EXPECT_DOUBLE_EQ(position.pixels(), 300);

    // The glide is already scheduled when its position is detached, so the next tick finds nothing
    // to scroll. It must drop the target and stop, or it would keep asking for frames.
    engine.animateScrollTo(0, ScrollFollowBehavior::fastCatchUp);
    controller.detach(&position);
    frame();
    EXPECT_FALSE(engine.target().has_value());
    EXPECT_FALSE(engine.isTicking());
    engine.animateScrollTo(100);
    engine.snapTo(QStringLiteral("x"), 100);
    EXPECT_FALSE(engine.isTicking()) << "nothing happens without a position";
    EXPECT_DOUBLE_EQ(position.pixels(), 300);
}

// While held, the engine accepts a new target without moving. Releasing the hold does not resume
// the glide by itself; the caller has to send another request, as the last part shows.
TEST_F(ScrollFollowEngineTest, HoldStopsTheGlideAndKeepsLaterTargetsUntilTheNextRequest)
{
    position.jumpTo(0);
    engine.animateScrollTo(2000, ScrollFollowBehavior::smoothFollow);
    frame();
    const double moved = position.pixels();
    engine.setFollowHold(true);
    EXPECT_FALSE(engine.isTicking());
    engine.animateScrollTo(3000, ScrollFollowBehavior::smoothFollow);
    EXPECT_FALSE(engine.isTicking()) << "held requests only store the target";
    EXPECT_DOUBLE_EQ(*engine.target(), 3000);
    frame();
    EXPECT_DOUBLE_EQ(position.pixels(), moved);
    engine.setFollowHold(false);
    EXPECT_FALSE(engine.isTicking()) << "releasing does not restart";
    engine.animateScrollTo(3000, ScrollFollowBehavior::smoothFollow);
    frame();
    EXPECT_GT(position.pixels(), moved);
    EXPECT_DOUBLE_EQ(engine.lastStep(), position.pixels() - moved);

    // Disposal is final: the target is cleared, and a later request neither starts the ticker nor
    // moves the position.
    engine.disposeScrollFollowEngine();
    EXPECT_FALSE(engine.target().has_value());
    const double disposedAt = position.pixels();
    engine.animateScrollTo(10);
    frame();
    EXPECT_FALSE(engine.isTicking());
    EXPECT_DOUBLE_EQ(position.pixels(), disposedAt) << "a disposed engine moves nothing";
}

TEST_F(ScrollFollowEngineTest, TickDiagnosticsCountSlowFramesAndReportOnceASecond)
{
    position.jumpTo(0);
    // The target is far away so that the engine is still gliding through all the long frames
    // below.
    engine.animateScrollTo(90'000, ScrollFollowBehavior::smoothFollow);
    frame(); // the first tick reports at once
    EXPECT_TRUE(
        logged(QStringLiteral("[诊断][Tick] tick=1 慢帧32=0 慢帧50=0 慢帧100=0 冗余animate抑制=0 最大帧间隔=16ms")));
    // The first report cleared the counts. These three frames add up to 210 ms, so no report is
    // due until the 800 ms frame brings the total to 1010. A frame counts in every class it
    // exceeds: 35, 55, 120 and 800 give four over 32, three over 50 and two over 100.
    frame(35'000);
    frame(55'000);
    frame(120'000);
    logLines.clear();
    frame(800'000); // over a second since the report: this tick reports
    EXPECT_TRUE(
        logged(QStringLiteral("[诊断][Tick] tick=4 慢帧32=4 慢帧50=3 慢帧100=2 冗余animate抑制=0 最大帧间隔=800ms")))
        << logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(environment.tickDiagnostics->tickCount, 0);
}

TEST(FrameSchedulerProvider, EachContainerHasItsOwnSchedulerAndTestsDriveTheirOwn)
{
    ProviderContainer main;
    ProviderContainer output;
    EXPECT_NE(main.read(frameSchedulerProvider).get(), output.read(frameSchedulerProvider).get());
    EXPECT_EQ(main.read(frameSchedulerProvider).get(), main.read(frameSchedulerProvider).get());

    auto manual = std::make_shared<FrameScheduler>();
    ManualFrameDriver driver(*manual);
    // The override hands out the very scheduler that the driver pumps, so a ticker created through
    // the container runs once for each pump.
    ProviderContainer test({frameSchedulerProvider.overrideWithValue(manual)});
    int ticks = 0;
    Ticker ticker(*test.read(frameSchedulerProvider), [&](qint64) { ++ticks; });
    ticker.start();
    driver.pump();
    driver.pump();
    EXPECT_EQ(ticks, 2);
}

} // namespace
