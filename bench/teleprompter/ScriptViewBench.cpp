// The script view on English scripts at font 32 in a 1920 x 1080 view: a full layout per layout
// key, the view's first build (what shows before the first paint), one sweep step, one glide
// frame with both layers painted at 20,000 and 100,000 words (the paint should not grow with the
// script), the highlight geometry and the viewport measurement.
#include "PrompterBenchSupport.h"
#include "core/FrameSchedulerProvider.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/scriptview/ScriptViewModel.h"
#include "teleprompter/scriptview/ui/ScriptViewPainter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// A script view model on a generated script, with its own provider container. The constructor sets
// the viewport size before the first build, as the layout depends on it, and leaves the view
// built. The speech state is fixed at listening and the preferences live in a temporary folder.
struct ScriptViewBenchWorld {
    explicit ScriptViewBenchWorld(int words, QSizeF size)
    {
        ensureGuiApplication();
        content = benchContent(words);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
            frameSchedulerProvider.overrideWithValue(frames),
            preparedScriptProvider.overrideWithValue(std::optional<ScriptContent>(content)),
            effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
            speechRecognitionStateProvider.overrideWithValue(SpeechRecognitionState::listening),
        });
        ScriptViewInputs inputs;
        inputs.textStyle.fontSize = 32;
        model = std::make_unique<ScriptViewModel>(*container, inputs);
        model->setViewportSize(size);
        model->buildDynamicTextView();
    }
    // Shows the reading point at partial (a manual sync) and returns its display ranges.
    DisplayRanges showFocus(qint64 partial)
    {
        // The focus is applied as a manual sync and the view is built again, so the layout and the
        // rendered focus agree when this returns. The ranges come from the focus the model
        // renders, which need not be the one passed in.
        model->applyFollowFocus(focusAt(partial), std::nullopt, VisualFocusUpdateSource::manualSync);
        model->buildDynamicTextView();
        return rangesOf(model->renderedFocus());
    }
    DisplayRanges rangesOf(const VisualFocusState &focus) const
    {
        return computeDisplayRanges(focus, QStringLiteral("en-US"), content.rawText, content.rawText.size());
    }
    // For partial 1000 the focus is 990, 1000, 1056. The far end is capped at the text length;
    // partial itself must be at least 10 to keep the start from going negative.
    VisualFocusState focusAt(qint64 partial) const
    {
        const qint64 total = content.rawText.size();
        return VisualFocusState{partial - 10, partial, std::min(total, partial + 56), total};
    }

    QTemporaryDir dir;
    std::shared_ptr<FrameScheduler> frames = std::make_shared<FrameScheduler>();
    ScriptContent content;
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container it was built on, so it is destroyed before it.
    std::unique_ptr<ScriptViewModel> model;
};

// Lays out all paragraphs again on each pass, into the same layouts object. The paragraph records
// are made once beforehand, and the width is taken from the world's model, so it is the text width
// of a real 1920-pixel view.
void ScriptViewFullLayout(benchmark::State &state)
{
    QuietLogs quiet;
    ScriptViewBenchWorld world(int(state.range(0)), QSizeF(1920, 1080));
    const QList<ParagraphRecord> records = buildParagraphRecords(world.content);
    ScriptParagraphLayouts layouts;
    PrompterTextStyle style;
    style.fontSize = 32;
    for (auto _ : state) {
        layouts.layout(records, style, world.model->geometry().textBlockWidth, paragraphLayoutProbe(style),
                       PrompterTextAlign::start);
        benchmark::DoNotOptimize(layouts.contentHeight());
    }
    state.counters["paragraphs"] = double(records.size());
}
// The count is fixed at five passes, so the library does not search for one by running the loop
// repeatedly.
BENCHMARK(ScriptViewFullLayout)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void ScriptViewFirstBuild(benchmark::State &state)
{
    QuietLogs quiet;
    ScriptViewBenchWorld world(int(state.range(0)), QSizeF(1920, 1080));
    ScriptViewInputs inputs;
    inputs.textStyle.fontSize = 32;
    for (auto _ : state) {
        // A fresh view of the same script, as when the prompter opens: its first build and pass.
        world.model.reset();
        world.model = std::make_unique<ScriptViewModel>(*world.container, inputs);
        world.model->setViewportSize(QSizeF(1920, 1080));
        world.model->buildDynamicTextView();
        // The scroll extent is read as the result of the build.
        benchmark::DoNotOptimize(world.model->maxScrollExtent());
    }
    state.counters["paragraphs"] = double(world.model->paragraphs().count());
}
// Three script sizes show how the first build grows with the text.
BENCHMARK(ScriptViewFirstBuild)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ScriptViewFocusUpdate(benchmark::State &state)
{
    QuietLogs quiet;
    ScriptViewBenchWorld world(int(state.range(0)), QSizeF(1920, 1080));
    ScriptViewModel &model = *world.model;
    // Starting in the middle leaves about as much text above the focus as below it.
    qint64 partial = world.content.rawText.size() / 2;
    for (auto _ : state) {
        // One sweep step: the rendered focus moves by a character.
        const DisplayRanges ranges = world.showFocus(++partial);
        // The geometry is computed inside the timed step, so the figure covers the focus update,
        // the rebuild and the highlight together.
        benchmark::DoNotOptimize(model.computeHighlightGeometry(ranges, true));
    }
}
BENCHMARK(ScriptViewFocusUpdate)->Arg(20000)->Unit(benchmark::kMicrosecond);

void ScriptViewScrollFrame(benchmark::State &state)
{
    QuietLogs quiet;
    const QSize size(1920, 1080);
    ScriptViewBenchWorld world(int(state.range(0)), QSizeF(size));
    ScriptViewModel &model = *world.model;
    const qint64 partial = world.content.rawText.size() / 2;
    const DisplayRanges ranges = world.showFocus(partial);
    // Gives the model a highlight to paint before the first frame. The geometry is dereferenced
    // unchecked, which relies on showFocus() having laid out the focused text.
    model.migrateHighlight(*model.computeHighlightGeometry(ranges, true));
    // Moves the character's offset to the anchor line: with an offset of 5000, an anchor at 400
    // and a top padding of 300 the target is 4900. The view then starts 400 above it.
    const double target = *model.charScrollOffset(partial) - model.geometry().anchorY + model.geometry().paddingTop;
    model.scrollPosition().jumpTo(target - 400);
    ScrollFollowEngine &engine = model.followController()->engine();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    ScriptViewPainter painter;
    qint64 tick = 0;
    for (auto _ : state) {
        // A glide that has ended leaves no target, and the next one goes to the other end. From
        // target - 400 the view moves to target; there the offset is above target - 200, so it
        // turns back. Frames therefore keep moving for as long as the loop runs.
        if (!engine.target())
            engine.animateScrollTo(model.scrollOffset() > target - 200 ? target - 400 : target);
        // Time is counted up by a fixed step instead of read from a clock, so the movement per
        // frame does not depend on how long painting takes.
        engine.scrollFollowTick(tick += 16'667);
        // The painter lives for one pass, so it has let go of the image before the next frame
        // opens its own.
        QPainter p(&image);
        painter.paint(p, model);
    }
}
BENCHMARK(ScriptViewScrollFrame)
    ->Name("ScriptViewScrollFrame/1920x1080")
    ->ArgName("words")
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void HighlightGeometryBench(benchmark::State &state)
{
    QuietLogs quiet;
    ScriptViewBenchWorld world(20000, QSizeF(1920, 1080));
    ScriptViewModel &model = *world.model;
    const qint64 partial = world.content.rawText.size() / 2;
    const DisplayRanges ranges = world.showFocus(partial);
    // The geometry of a focus 12 characters earlier is the start of the transition. It is computed
    // once, outside the timing; the end geometry is computed again on each pass.
    const HighlightGeometry previous =
        *model.computeHighlightGeometry(world.rangesOf(world.focusAt(partial - 12)), true);
    for (auto _ : state) {
        const HighlightGeometry next = *model.computeHighlightGeometry(ranges, true);
        // The blend uses the eased value of 0.4, while the clip path below takes both sets of
        // rectangles with the plain 0.4.
        const HighlightGeometry mid = lerpHighlightGeometry(previous, next, highlightEase(0.4));
        benchmark::DoNotOptimize(buildHighlightClipPath({previous.rects, next.rects, 0.4}));
        benchmark::DoNotOptimize(mid);
    }
}
BENCHMARK(HighlightGeometryBench)->Name("HighlightGeometry")->Unit(benchmark::kMicrosecond);

void ViewportMeasure(benchmark::State &state)
{
    QuietLogs quiet;
    ScriptViewBenchWorld world(20000, QSizeF(1920, 1080));
    ScriptViewModel &model = *world.model;
    // From the middle of the scroll range there is text both above and below the viewport, so
    // neither end of the script cuts the measurement short.
    model.scrollPosition().jumpTo(model.maxScrollExtent() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.measureViewportRange());
}
BENCHMARK(ViewportMeasure)->Unit(benchmark::kMicrosecond);
} // namespace
