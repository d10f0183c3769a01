// A delta as the output window takes it: the store accepts it, the reading view rebuilds
// (highlights, follow signature, controls untouched) and paints itself at 1440 x 900.
#include "support/BenchApplication.h"

#include "core/UiEngine.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputViewChannel.h"
#include "output/ui/PrompterOutputView.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {
void OutputViewDelta(benchmark::State &state)
{
    benchApplication();
    UiEngine engine(QStringLiteral("bench-output"), UiEngine::Options{false, {}, nullptr});
    ManualFrameDriver frames(engine.frames());
    PrompterOutputViewChannel binding(&engine.messenger(), &engine);
    const std::shared_ptr<PrompterOutputStore> store = binding.store();
    PrompterOutputView view(engine, store);
    view.resize(1440, 900);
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
    store->handleOutputViewCall(MethodCall{QStringLiteral("snapshot"), outputSnapshotToMap(snapshot)});
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    // The first render delivers the view's size: that one lays the text out.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int layouts = view.content().relayoutCount();
    qint64 sequence = 1, position = 0;
    for (auto _ : state) {
        position = (position + 7) % text.size();
        const QVariantMap delta{{QStringLiteral("protocolVersion"), 3},
                                {QStringLiteral("sequence"), ++sequence},
                                {QStringLiteral("sessionId"), QStringLiteral("bench")},
                                {QStringLiteral("isListening"), true},
                                {QStringLiteral("lockedCharIndex"), position},
                                {QStringLiteral("partialEndIndex"), position + 5},
                                {QStringLiteral("predictedCharIndex"), position + 40},
                                {QStringLiteral("scrollAnchorIndex"), position + 5}};
        store->handleOutputViewCall(MethodCall{QStringLiteral("delta"), delta});
        frames.pump();
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.counters["relayouts"] = view.content().relayoutCount() - layouts;
}
} // namespace

BENCHMARK(OutputViewDelta)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
