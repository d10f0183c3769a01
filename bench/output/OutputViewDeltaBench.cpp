// A new reading position as the output window takes it: the store accepts the delta, the reading
// view rebuilds (highlights, follow signature, controls untouched) and the window system paints
// what the view asked for, at 1440 x 900 on the offscreen platform. The reading moves on within
// the lines on screen (the scroll anchor stays, so the follow does not scroll): only the glyphs
// whose highlight changed are drawn again. "repaintedPixels" is the area drawn per position. The
// argument is the script's length in characters; 128,000 is 20,000 words of the sentence below.
#include "support/BenchApplication.h"

#include "core/UiEngine.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputViewChannel.h"
#include "output/ui/PrompterOutputView.h"

#include <QPaintEvent>
#include <benchmark/benchmark.h>

namespace {
struct PaintedPixels : QObject {
    qint64 pixels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

void OutputViewDelta(benchmark::State &state)
{
    benchApplication();
    UiEngine engine(QStringLiteral("bench-output"), UiEngine::Options{false, {}, nullptr});
    ManualFrameDriver frames(engine.frames());
    PrompterOutputViewChannel binding(&engine.messenger(), &engine);
    const std::shared_ptr<PrompterOutputStore> store = binding.store();
    PrompterOutputView view(engine, store);
    view.resize(1440, 900);
    view.show();
    PrompterOutputSnapshot snapshot;
    snapshot.sessionId = QStringLiteral("bench");
    snapshot.sequence = 1;
    snapshot.fontSize = 40;
    snapshot.backgroundColorArgb = 0xFF000000;
    snapshot.isListening = true;
    snapshot.speechLanguage = QStringLiteral("en-US");
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("Today we introduce a product that lets anyone speak naturally.\n");
    text.truncate(state.range(0));
    snapshot.text = text;
    const qint64 anchor = state.range(0) / 2;
    snapshot.scrollAnchorIndex = anchor;
    store->handleOutputViewCall(MethodCall{QStringLiteral("snapshot"), outputSnapshotToMap(snapshot)});
    // Until the follow's glide to the anchor has ended, however far it goes (a long script's
    // middle is thousands of frames away): a glide still running would redraw the whole window.
    frames.pumpUntilSettled(1'000'000);
    QCoreApplication::processEvents();
    PaintedPixels painted;
    view.textViewport()->installEventFilter(&painted);
    const int layouts = view.content().relayoutCount();
    qint64 sequence = 1, step = 0;
    for (auto _ : state) {
        // Around the anchor's lines, seven characters further each time.
        const qint64 position = anchor - 120 + (step++ * 7) % 240;
        const QVariantMap delta{{QStringLiteral("protocolVersion"), 3},
                                {QStringLiteral("sequence"), ++sequence},
                                {QStringLiteral("sessionId"), QStringLiteral("bench")},
                                {QStringLiteral("isListening"), true},
                                {QStringLiteral("lockedCharIndex"), position},
                                {QStringLiteral("partialEndIndex"), position + 5},
                                {QStringLiteral("predictedCharIndex"), position + 40},
                                {QStringLiteral("scrollAnchorIndex"), anchor}};
        store->handleOutputViewCall(MethodCall{QStringLiteral("delta"), delta});
        frames.pump();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["relayouts"] = view.content().relayoutCount() - layouts;
    state.counters["repaintedPixels"] = benchmark::Counter(double(painted.pixels), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(OutputViewDelta)->Arg(20000)->Arg(100000)->Arg(128000)->Unit(benchmark::kMillisecond);
