// A new reading position as the output window takes it, at 1440 x 900 on the offscreen platform:
// the message arrives as bytes on the output engine's channel and is decoded, the store accepts
// it, the reading view rebuilds (highlights, follow signature, controls untouched) and the window
// system paints what the view asked for. The host's encoding of the message is not timed. The main
// window sends every position as a whole snapshot (the script's text with it); the delta form,
// which the output also accepts, carries the indexes only.
// "WithBreaks" sends the paragraph breaks and spacing the main window sends with the text (here a
// paragraph per sentence, so about 2,000 of each at 128,000 characters); the others send none.
// The reading moves on within the lines on screen (the scroll anchor stays, so the follow does not
// scroll): only the glyphs whose highlight changed are drawn again. "repaintedPixels" is the area
// drawn per position. The argument is the script's length in characters; 128,000 is 20,000 words
// of the sentence below.
#include "support/BenchApplication.h"

#include "core/BinaryMessenger.h"
#include "core/MethodChannel.h"
#include "core/UiEngine.h"
#include "language/ParagraphBreaks.h"
#include "output/OutputSnapshotWriter.h"
#include "output/PrompterOutputChannels.h"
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

enum class Form { snapshot, snapshotWithBreaks, delta };

void readingPositions(benchmark::State &state, Form form)
{
    const bool asSnapshots = form != Form::delta;
    benchApplication();
    UiEngine engine(QStringLiteral("bench-output"), UiEngine::Options{false, {}, nullptr});
    ManualFrameDriver frames(engine.frames());
    PrompterOutputViewChannel binding(&engine.messenger(), &engine);
    BinaryMessenger host(QStringLiteral("bench-host"));
    bool answered = false;
    const auto deliver = [&](const QByteArray &message) {
        answered = false;
        host.sendTo(engine.endpointName(), prompterOutputViewChannelName, message,
                    [&](const std::optional<QByteArray> &) { answered = true; });
        while (!answered)
            QCoreApplication::processEvents();
    };
    const auto encode = [](const QString &method, const QVariantMap &arguments) {
        return MethodChannel::encodeCall(MethodCall{method, arguments});
    };
    PrompterOutputView view(engine, binding.store());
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
    if (form == Form::snapshotWithBreaks) {
        for (int offset : paragraphBreaksFromText(text))
            snapshot.paragraphBreaks.append(offset);
        snapshot.paragraphSpacing = QList<qint64>(snapshot.paragraphBreaks.size(), 0);
    }
    const qint64 anchor = state.range(0) / 2;
    snapshot.scrollAnchorIndex = anchor;
    deliver(encode(QStringLiteral("snapshot"), outputSnapshotToMap(snapshot)));
    // Until the follow's glide to the anchor has ended, however far it goes (a long script's
    // middle is thousands of frames away): a glide still running would redraw the whole window.
    frames.pumpUntilSettled(1'000'000);
    QCoreApplication::processEvents();
    PaintedPixels painted;
    view.textViewport()->installEventFilter(&painted);
    const int layouts = view.content().relayoutCount();
    qint64 step = 0;
    for (auto _ : state) {
        // Around the anchor's lines, seven characters further each time.
        const qint64 position = anchor - 120 + (step * 7) % 240;
        ++snapshot.sequence;
        snapshot.lockedCharIndex = position;
        snapshot.partialEndIndex = position + 5;
        snapshot.predictedCharIndex = position + 40;
        state.PauseTiming();
        const QByteArray message =
            asSnapshots
                ? encode(QStringLiteral("snapshot"), outputSnapshotToMap(snapshot))
                : encode(QStringLiteral("delta"), QVariantMap{{QStringLiteral("protocolVersion"), 3},
                                                              {QStringLiteral("sequence"), snapshot.sequence},
                                                              {QStringLiteral("sessionId"), snapshot.sessionId},
                                                              {QStringLiteral("isListening"), true},
                                                              {QStringLiteral("lockedCharIndex"), position},
                                                              {QStringLiteral("partialEndIndex"), position + 5},
                                                              {QStringLiteral("predictedCharIndex"), position + 40},
                                                              {QStringLiteral("scrollAnchorIndex"), anchor}});
        state.ResumeTiming();
        deliver(message);
        ++step;
        frames.pump();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["relayouts"] = view.content().relayoutCount() - layouts;
    state.counters["repaintedPixels"] = benchmark::Counter(double(painted.pixels), benchmark::Counter::kAvgIterations);
}

void OutputViewPosition(benchmark::State &state)
{
    readingPositions(state, Form::snapshot);
}

void OutputViewPositionWithBreaks(benchmark::State &state)
{
    readingPositions(state, Form::snapshotWithBreaks);
}

void OutputViewDelta(benchmark::State &state)
{
    readingPositions(state, Form::delta);
}
} // namespace

BENCHMARK(OutputViewPosition)->Arg(20000)->Arg(100000)->Arg(128000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutputViewPositionWithBreaks)->Arg(20000)->Arg(128000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutputViewDelta)->Arg(20000)->Arg(100000)->Arg(128000)->Unit(benchmark::kMillisecond);
