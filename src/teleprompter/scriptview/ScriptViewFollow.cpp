// The script view's side of follow scrolling: the after-frame dispatch (which waits out a
// line-change morph), the request it hands to the follow-scroll controller, and the reading Y
// of the anchor from the glyph it ends on.
#include "core/Log.h"
#include "teleprompter/follow/FollowLatencyTrace.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/VoiceFollowController.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

#include <algorithm>

namespace {
bool isReadingWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}
} // namespace

// Drops the request when counter no longer matches m_recenterRequestCounter, so a superseded one
// does not scroll. A glide that meets a line-change hold is parked in a timer; an immediate
// request ignores the hold.
void ScriptViewModel::dispatchFollowScroll(qint64 anchor, bool immediate, int counter)
{
    if (!mounted() || counter != m_recenterRequestCounter)
        return;
    debugLine(QStringLiteral("[滚动控制] partial=%1 anchor=%2").arg(m_renderedFocus.partialEndIndex).arg(anchor));
    const qint64 now = nowMicros();
    if (!immediate && m_lineChangeHold && *m_lineChangeHold > now) {
        // Rounded up so the timer does not fire before the hold ends: 2500 µs left gives 3499 /
        // 1000 = 3 ms, and 1 µs gives 1 ms, not 0.
        const int waitMs = int((*m_lineChangeHold - now + 999) / 1000);
        std::weak_ptr<Alive> alive = m_alive;
        m_holdTimer = m_timers->singleShot(waitMs, [this, alive, anchor, immediate, counter] {
            // alive comes first because the lambda holds a bare this, and the counter can be read
            // only while the model exists. The counter is tested again since a newer request may
            // have come during the wait.
            if (alive.expired() || counter != m_recenterRequestCounter)
                return;
            m_lineChangeHold.reset();
            followScrollRequest(anchor, immediate);
        });
        return;
    }
    followScrollRequest(anchor, immediate);
}

void ScriptViewModel::followScrollRequest(qint64 anchor, bool immediate)
{
    if (!m_followController || !m_snapshot)
        return;
    ++m_diagnostics.followDispatches;
    VoiceFollowController *controller = followControllerService();
    std::optional<TraceKey> traceKey;
    if (controller) {
        traceKey = controller->takeLastFocusTraceKey();
        if (traceKey)
            controller->recordTraceStage(TeleprompterTraceStage::scrollTarget, *traceKey);
    }
    FollowScrollRequest request;
    request.anchor = anchor;
    request.animate = !immediate;
    request.content = m_snapshot->content;
    request.ignoreCooldown = immediate;
    request.layoutKey = m_snapshot->layoutKey;
    request.paddingTop = m_geometry.paddingTop;
    request.textBlockWidth = m_geometry.textBlockWidth;
    request.anchorY = m_geometry.anchorY;
    request.viewportHeight = m_size.height();
    // Empty when the glyph cannot be measured; the request still goes out with its anchor.
    request.readingY = charScrollOffset(anchor);
    request.source = immediate ? QStringLiteral("dynamic_text_view.force_center(anchor=%1)").arg(anchor)
                               : QStringLiteral("dynamic_text_view.partial_follow(anchor=%1)").arg(anchor);
    request.rootSpan = m_snapshot->rootSpan;
    m_followController->requestFollowScroll(request);
    if (traceKey) {
        const TraceKey key = *traceKey;
        afterFrame([this, key] {
            if (VoiceFollowController *c = followControllerService())
                c->recordTraceStage(TeleprompterTraceStage::postFrameAfterScrollDispatch, key);
        });
    }
}

// The result leaves out paddingTop, which the request carries separately. It is the top of the
// glyph that ends at the anchor, plus a share of the line pitch set by how far along the line that
// glyph reaches.
std::optional<double> ScriptViewModel::charScrollOffset(qint64 anchor) const
{
    if (anchor < 0 || !isViewportUsable(m_size) || m_records.isEmpty())
        return std::nullopt;
    // The paragraph holding the anchor (or ending at it), else the first.
    auto holds = std::find_if(m_records.begin(), m_records.end(),
                              [anchor](const ParagraphRecord &r) { return r.start <= anchor && anchor < r.end; });
    // With paragraphs 0-10 and 11-20, anchor 10 fails the half-open search and this one gives it
    // to the first. With 0-10 and 10-20 the half-open search has already taken the second.
    if (holds == m_records.end())
        holds = std::find_if(m_records.begin(), m_records.end(),
                             [anchor](const ParagraphRecord &r) { return r.start <= anchor && anchor <= r.end; });
    const ParagraphRecord &record = holds == m_records.end() ? m_records.first() : *holds;
    if (record.text.isEmpty() || !m_layouts.contains(record.index))
        return std::nullopt;
    const QString &text = record.text;
    // The anchor is an exclusive end, so its glyph sits one before it: start 100 and anchor 105
    // give 4. Anchor 100 gives -1, raised to 0 below. The clamp matters when the fallback
    // paragraph does not hold the anchor.
    qint64 j = std::clamp<qint64>(anchor - record.start, 0, text.size()) - 1;
    while (j > 0 && isReadingWhitespace(text.at(j)))
        --j;
    j = std::max<qint64>(j, 0);
    // The whole code point at j.
    qint64 from = j, to = j + 1;
    // Half a surrogate pair is no character by itself, so the range grows to take in the other
    // half.
    if (text.at(j).isLowSurrogate() && j > 0 && text.at(j - 1).isHighSurrogate())
        from = j - 1;
    else if (text.at(j).isHighSurrogate() && j + 1 < text.size() && text.at(j + 1).isLowSurrogate())
        to = j + 2;
    const auto trimmed = trimRangeWhitespace(from, to, text);
    if (!trimmed)
        return std::nullopt;
    const QList<QRectF> boxes = m_layouts.glyphBoxes(record.index, trimmed->first, trimmed->second);
    if (boxes.isEmpty())
        return std::nullopt;
    const QRectF &box = boxes.first();
    const double y = box.top() + m_layouts.top(record.index);
    const double w = computeTextBlockWidth(m_spec, m_size.width());
    // The floor of 1.0 avoids a division by zero. With a width of 600, a right edge at 450 passes
    // 0.75 on.
    const double fraction = readingPointFraction(std::clamp(box.right() / std::max(w, 1.0), 0.0, 1.0));
    return y + m_layouts.linePitch() * fraction;
}
