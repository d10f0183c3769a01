// The output window's side: decoding a snapshot call, a frame with the same text and new reading
// indexes (highlights, follow target, a paint of the visible text; no relayout), a new text laid
// out and painted, and the logical/rendered index mapping.
#include "support/BenchApplication.h"

#include "core/MethodChannel.h"
#include "output/OutputParagraphLayout.h"
#include "output/OutputSnapshotDecoder.h"
#include "output/OutputSnapshotWriter.h"
#include "output/OutputTextContent.h"
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
// Paragraphs of about 300 characters, each ending in a line feed, with a blank line after each.
PrompterOutputSnapshot scriptSnapshot(qint64 length, int variant = 0)
{
    PrompterOutputSnapshot s;
    s.sessionId = QStringLiteral("bench");
    s.sequence = 1;
    s.fontSize = 40;
    s.lineHeight = 1.5;
    s.speechLanguage = QStringLiteral("en-US");
    s.backgroundColorArgb = 0xFF000000;
    s.isListening = true;
    const QString sentence = variant == 0
                                 ? QStringLiteral("Today we introduce a product that lets anyone speak naturally. ")
                                 : QStringLiteral("Here is a different talk, with other words and other lines. ");
    QString text;
    while (text.size() < length) {
        for (int i = 0; i < 5 && text.size() < length; ++i)
            text += sentence;
        text += QLatin1Char('\n');
        s.paragraphBreaks.append(text.size());
        s.paragraphSpacing.append(1);
    }
    text.truncate(length);
    s.text = text;
    s.paragraphBreaks = normaliseParagraphBreaks(s.paragraphBreaks, length);
    return s;
}

PrompterTextStyle benchStyle()
{
    PrompterTextStyleState state;
    return prompterTextStyle(state, 40.0, 0.5, 1.5);
}

void OutputSnapshotDecode(benchmark::State &state)
{
    benchApplication();
    // As the call arrives: the codec's bytes, then the snapshot with its breaks normalised.
    const QByteArray bytes = MethodChannel::encodeCall(
        MethodCall{QStringLiteral("snapshot"), outputSnapshotToMap(scriptSnapshot(state.range(0)))});
    for (auto _ : state) {
        const std::optional<MethodCall> call = MethodChannel::decodeCall(bytes);
        PrompterOutputSnapshot decoded = decodeOutputSnapshot(call->arguments);
        benchmark::DoNotOptimize(decoded);
    }
}

// One frame: new indexes, the highlight spans, the follow target and a paint of what shows.
void OutputFrameUpdate(benchmark::State &state)
{
    benchApplication();
    PrompterOutputFrameState frame(scriptSnapshot(state.range(0)));
    const PrompterTextStyle style = benchStyle();
    const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(style);
    OutputTextContent content;
    content.update(frame, style, 1392, snapshot);
    const int layoutsBefore = content.relayoutCount();
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    qint64 position = 0;
    double target = 0;
    for (auto _ : state) {
        position = (position + 7) % frame.text.size();
        frame.lockedCharIndex = position;
        frame.partialEndIndex = position + 5;
        frame.predictedCharIndex = position + 40;
        frame.scrollAnchorIndex = position + 5;
        content.update(frame, style, 1392, snapshot);
        content.setHighlights(frame, style);
        const qint64 anchor = content.paragraphLayout().logicalToRendered(frame.scrollAnchorIndex);
        target = std::max(0.0, content.caretCenterY(anchor) - 450);
        image.fill(Qt::black);
        QPainter painter(&image);
        content.paint(painter, QPointF(24, -target), QRectF(0, 0, 1440, 900), false);
    }
    state.counters["relayouts"] = content.relayoutCount() - layoutsBefore;
    benchmark::DoNotOptimize(target);
}

// A new text (the two alternate) laid out at 1440 px and painted; softShadow: on a translucent
// surface, where the visible paragraphs' shadows are rendered anew with the layout.
void relayoutAndPaint(benchmark::State &state, bool softShadow)
{
    benchApplication();
    const PrompterOutputFrameState texts[2] = {PrompterOutputFrameState(scriptSnapshot(state.range(0), 0)),
                                               PrompterOutputFrameState(scriptSnapshot(state.range(0), 1))};
    const PrompterTextStyle style = benchStyle();
    const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(style);
    OutputTextContent content;
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    int which = 0;
    for (auto _ : state) {
        const PrompterOutputFrameState &frame = texts[which ^= 1];
        content.update(frame, style, 1392, snapshot);
        content.setHighlights(frame, style);
        image.fill(Qt::black);
        QPainter painter(&image);
        content.paint(painter, QPointF(24, 300), QRectF(0, 300, 1440, 900), softShadow);
    }
    state.counters["relayouts"] = content.relayoutCount();
}

void OutputRelayout(benchmark::State &state)
{
    relayoutAndPaint(state, false);
}

void OutputRelayoutSoftShadow(benchmark::State &state)
{
    relayoutAndPaint(state, true);
}

// Lookups both ways over 2,000 paragraphs; the time is per lookup.
void RenderedLogicalMap(benchmark::State &state)
{
    QList<qint64> breaks;
    QList<qint64> spacing{0};
    for (int i = 1; i <= 2000; ++i) {
        breaks.append(i * 150);
        spacing.append(i % 3);
    }
    const qint64 length = 2000 * 150;
    const OutputParagraphLayout layout =
        computeOutputParagraphLayout(breaks, spacing, ScriptParagraphSpacing::standard, length);
    qint64 i = 0, sum = 0;
    for (auto _ : state) {
        i = (i + 7919) % length;
        sum += layout.renderedToLogical(layout.logicalToRendered(i));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    benchmark::DoNotOptimize(sum);
}
} // namespace

BENCHMARK(OutputSnapshotDecode)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutputFrameUpdate)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutputRelayout)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutputRelayoutSoftShadow)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderedLogicalMap)->Unit(benchmark::kMicrosecond);
