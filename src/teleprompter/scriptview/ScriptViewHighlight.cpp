/*
 * Measures the rectangles behind the predicted text and moves the highlight from one set to the
 * next, by a short morph or a jump. A layout pass first settles what may stay on screen, then
 * queues a measurement for after the frame, whose result goes through migrate. The pair
 * m_shownGeometry and m_nextGeometry together with the morph's value define what is displayed; a
 * value of 1 means the next geometry alone. When the highlight has left the reading area or
 * strayed far from the anchor, it also asks for a re-centring by raising the style-change counter.
 */
#include "teleprompter/scriptview/ScriptViewHighlight.h"

#include "core/Log.h"
#include "speech/session/RecognizerProviders.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/layout/ScriptParagraphs.h"

#include <algorithm>
#include <cmath>

namespace {
QString highlightGeometryText(const HighlightGeometry &g)
{
    return QStringLiteral("%1-%2/rects=%3/visible=%4")
        .arg(g.startIndex)
        .arg(g.endIndex)
        .arg(g.rects.size())
        .arg(isHighlightVisible(g) ? QStringLiteral("true") : QStringLiteral("false"));
}

// Both Y values are measured from the top of the viewport, and centerError is the absolute
// distance between them.
struct HighlightAnchorRelation {
    double relativeCenter = 0;
    double anchorY = 0;
    double centerError = 0;
};
} // namespace

ScriptViewHighlight::ScriptViewHighlight(ProviderContainer &container, const ScriptViewLayout &layout,
                                         CatchUpCursor &catchUp, ScriptViewFollowScroll &followScroll,
                                         ScriptViewDiagnostics &diagnostics, Services services, View view)
    : m_container(container), m_layout(layout), m_catchUp(catchUp), m_followScroll(followScroll),
      m_diagnostics(diagnostics), m_services(std::move(services)), m_view(std::move(view)),
      m_afterFrame(m_services.frames),
      m_morph(std::make_unique<LinearAnimation>(*m_services.frames, 1.0, 110'000, [this] { repaint(); }))
{
}

ScriptViewHighlight::~ScriptViewHighlight()
{
    // The morph's callback calls repaint on this object, so it is stopped before the members go.
    m_morph->dispose();
}

void ScriptViewHighlight::repaint() const
{
    if (m_view.repaint)
        m_view.repaint();
}

bool ScriptViewHighlight::isListening() const
{
    ProviderContainer *container = m_container.get();
    return container && container->read(speechRecognitionStateProvider) == SpeechRecognitionState::listening;
}

// Blends only strictly between 0 and 1. Setting the morph to 1.0 therefore shows m_nextGeometry at
// once, which is how the jumps in this class are made.
HighlightGeometry ScriptViewHighlight::displayedGeometry() const
{
    const double value = m_morph->value();
    if (value > 0 && value < 1)
        return lerpHighlightGeometry(m_shownGeometry, m_nextGeometry, highlightEase(value));
    return m_nextGeometry;
}

void ScriptViewHighlight::afterLayoutPass(const QString &layoutKey, const DisplayRanges &ranges, bool highlightsOn)
{
    const bool keyChanged = m_lastLayoutKey && *m_lastLayoutKey != layoutKey;
    // What may be displayed until the new measurement arrives: nothing when highlights are off,
    // the viewport is unusable, the span is empty or the layout has changed, since old rectangles
    // do not fit a new layout; otherwise the current target if it is visible.
    std::optional<HighlightGeometry> guarded;
    if (!highlightsOn || !isViewportUsable(m_layout.viewportSize()) || ranges.partialEnd >= ranges.predictedEnd ||
        keyChanged)
        guarded = HighlightGeometry{};
    else if (isHighlightVisible(m_nextGeometry))
        guarded = m_nextGeometry;
    if (guarded) {
        // Must come before migrate: on a changed key it makes the guarded geometry the target, so
        // migrate finds no difference and starts neither a morph nor a re-centring.
        onLayoutKey(layoutKey, *guarded);
        migrate(*guarded);
    }
    requestGeometry(ranges, highlightsOn);
}

void ScriptViewHighlight::onLayoutKey(const QString &key, const HighlightGeometry &geometry)
{
    const std::optional<QString> previous = m_lastLayoutKey;
    m_lastLayoutKey = key;
    // The first key is only recorded, as there is no earlier layout to leave.
    if (!previous || *previous == key)
        return;
    if (m_view.layoutChanged)
        m_view.layoutChanged();
    m_shownGeometry = geometry;
    m_nextGeometry = geometry;
    m_morph->setValue(1.0);
    // Follow scrolls still waiting were asked for under the old layout, so they are dropped along
    // with the line-change hold.
    m_followScroll.cancelPending();
}

// Has two ways to give nothing. An empty geometry means there is nothing to highlight and replaces
// the old one; nullopt means no paragraph could be measured, and the callers then keep what they
// have.
std::optional<HighlightGeometry> ScriptViewHighlight::computeGeometry(const DisplayRanges &ranges, bool enabled) const
{
    if (!enabled || !isViewportUsable(m_layout.viewportSize()) || ranges.partialEnd >= ranges.predictedEnd)
        return HighlightGeometry{};
    const QList<ParagraphRecord> &records = m_layout.records();
    const ScriptParagraphLayouts &layouts = m_layout.paragraphs();
    HighlightGeometry geometry;
    bool measured = false;
    // Only the paragraphs that overlap the span: a binary search for the first.
    auto first = std::lower_bound(records.begin(), records.end(), ranges.partialEnd,
                                  [](const ParagraphRecord &r, qint64 value) { return r.end <= value; });
    // Needs records in text order. With paragraphs 0-10, 11-25 and 26-40 and a span of 10-30, the
    // search skips the first because its end 10 is not past 10; the loop then clips the others to
    // 11-25 and 26-30.
    for (auto it = first; it != records.end() && it->start < ranges.predictedEnd; ++it) {
        const ParagraphRecord &record = *it;
        const qint64 s = std::max(record.start, ranges.partialEnd);
        const qint64 e = std::min(record.end, ranges.predictedEnd);
        if (s >= e || record.text.isEmpty() || !layouts.contains(record.index))
            continue;
        geometry.lineHeight = std::max(geometry.lineHeight, layouts.linePitch());
        // Set before trimming, so a span of whitespace alone counts as measured: it returns its
        // indices without rectangles, not nullopt.
        measured = true;
        const auto trimmed = trimRangeWhitespace(s - record.start, e - record.start, record.text);
        if (!trimmed)
            continue;
        const double top = layouts.top(record.index);
        for (const QRectF &box : layouts.glyphBoxes(record.index, trimmed->first, trimmed->second)) {
            if (box.width() <= 0 || box.height() <= 0)
                continue;
            // Glyph boxes are relative to their paragraph; adding its top puts all rectangles in
            // one space, still without paddingTop.
            geometry.rects.append(box.translated(0, top));
        }
    }
    if (!measured)
        return std::nullopt;
    geometry.startIndex = ranges.partialEnd;
    geometry.endIndex = ranges.predictedEnd;
    return geometry;
}

// Puts the highlight on the focus at once, with no morph and no wait for the frame. If the span
// cannot be measured, the old highlight and key stay.
void ScriptViewHighlight::snapToFocus(const VisualFocusState &focus)
{
    const std::optional<ScriptLayoutSnapshot> &snapshot = m_layout.snapshot();
    ProviderContainer *container = m_container.get();
    if (!snapshot || !container)
        return;
    const QString &text = snapshot->content.rawText;
    const DisplayRanges ranges =
        computeDisplayRanges(focus, container->read(effectiveSpeechLanguageProvider), text, text.size());
    const std::optional<HighlightGeometry> geometry = computeGeometry(ranges, true);
    if (!geometry)
        return;
    ++m_diagnostics.highlightMeasurements;
    m_shownGeometry = *geometry;
    m_nextGeometry = *geometry;
    m_morph->setValue(1.0);
    // Stored so that a later requestGeometry for the same layout and span, with highlights on,
    // returns without measuring again.
    m_highlightKey = buildHighlightKey(snapshot->layoutKey, ranges.partialEnd, ranges.predictedEnd, true);
}

void ScriptViewHighlight::requestGeometry(const DisplayRanges &ranges, bool highlightsOn)
{
    const QString key = buildHighlightKey(m_layout.layoutKey(), ranges.partialEnd, ranges.predictedEnd, highlightsOn);
    if (key == m_highlightKey)
        return;
    // Stored when the measurement is asked for, so further passes in the same frame with the same
    // span do not queue it twice.
    m_highlightKey = key;
    const int counter = ++m_requestCounter;
    m_afterFrame.add([this, counter, ranges, highlightsOn] {
        // Only the latest request measures; spans overtaken within the frame cost nothing.
        if (counter != m_requestCounter)
            return;
        ++m_diagnostics.highlightMeasurements;
        const std::optional<HighlightGeometry> geometry = computeGeometry(ranges, highlightsOn);
        if (geometry && !highlightGeometryEquals(*geometry, m_nextGeometry)) {
            migrate(*geometry);
            repaint();
        }
    });
}

// Adding paddingTop brings the bounds into scroll coordinates, and any overlap counts. With
// padding 100, bounds 380-420, offset 300 and a reading area of 150-350, 520 >= 450 and 480 <=
// 650, so it is inside. Without bounds, line height or an attached scroll view the answer is
// false.
bool ScriptViewHighlight::isInReadingArea(const HighlightGeometry &geometry) const
{
    const std::optional<QRectF> bounds = highlightBounds(geometry);
    const ScrollController &scroll = *m_services.scrollController;
    if (!bounds || geometry.lineHeight <= 0 || !scroll.hasClients())
        return false;
    const PrompterLayoutGeometry &layout = m_layout.geometry();
    const double o = scroll.offset();
    return bounds->bottom() + layout.paddingTop >= o + layout.readingTop &&
           bounds->top() + layout.paddingTop <= o + layout.readingBottom;
}

void ScriptViewHighlight::migrate(const HighlightGeometry &next)
{
    if (highlightGeometryEquals(next, m_nextGeometry))
        return;
    // While the catch-up cursor is active, targets are taken over directly, with no morph and no
    // re-centring.
    if (m_catchUp.isActive()) {
        m_shownGeometry = next;
        m_nextGeometry = next;
        m_morph->setValue(1.0);
        return;
    }
    // Empty without bounds or an attached scroll view; the log then leaves these figures out and
    // the distance test below is skipped.
    auto relationOf = [this](const HighlightGeometry &g) -> std::optional<HighlightAnchorRelation> {
        const std::optional<QRectF> bounds = highlightBounds(g);
        const ScrollController &scroll = *m_services.scrollController;
        if (!bounds || !scroll.hasClients())
            return std::nullopt;
        HighlightAnchorRelation relation;
        relation.relativeCenter = bounds->center().y() + m_layout.geometry().paddingTop - scroll.offset();
        relation.anchorY = m_layout.geometry().anchorY;
        relation.centerError = std::abs(relation.relativeCenter - relation.anchorY);
        return relation;
    };
    auto log = [&](const QString &event, const HighlightGeometry &prev, const HighlightGeometry &nextGeometry) {
        m_lastMigrationEvent = event;
        QString line =
            QStringLiteral("[高亮迁移] event=%1 anim=%2 prev=%3 next=%4 prevBounds=%5 nextBounds=%6")
                .arg(event)
                .arg(m_morph->value(), 0, 'f', 2)
                .arg(highlightGeometryText(prev), highlightGeometryText(nextGeometry),
                     formatRectForLog(highlightBounds(prev)), formatRectForLog(highlightBounds(nextGeometry)));
        if (const auto relation = relationOf(prev); relation && relation->centerError >= 0) {
            line += QStringLiteral(" relativeCenter=%1 anchorY=%2 centerError=%3 lineHeight=%4")
                        .arg(relation->relativeCenter, 0, 'f', 1)
                        .arg(relation->anchorY, 0, 'f', 1)
                        .arg(relation->centerError, 0, 'f', 1)
                        .arg(prev.lineHeight, 0, 'f', 1);
        }
        logDebug(line, teleprompterLogTag);
    };
    // The next span has text but nothing to draw, as with whitespace alone. The current highlight
    // stays so that it does not blink out between words; an empty span does not stop here and can
    // clear it.
    if (isHighlightVisible(m_nextGeometry) && !isHighlightVisible(next) && next.startIndex < next.endIndex) {
        log(QStringLiteral("defer_empty_next"), m_nextGeometry, next);
        return;
    }
    // Must be read before m_nextGeometry is overwritten. Starting from what is on screen lets a
    // new target interrupt a half-finished morph without a jump back.
    const HighlightGeometry displayed = displayedGeometry();
    m_shownGeometry = displayed;
    m_nextGeometry = next;
    const bool displayedVisible = isHighlightVisible(displayed);
    if (!displayedVisible && !isHighlightVisible(next)) {
        log(QStringLiteral("both_invisible"), displayed, next);
        m_morph->setValue(1.0);
        return;
    }
    // Geometry without bounds lands here too, so a highlight appearing from nothing jumps into
    // place instead of morphing.
    if (!isInReadingArea(displayed)) {
        log(QStringLiteral("previous_outside_viewport"), displayed, next);
        forceCenterOnViewportLoss(next.startIndex, QStringLiteral("previous_outside_viewport"));
        m_morph->setValue(1.0);
        return;
    }
    // With a line height of 40 the limit is 100: a centre at 310 against an anchor at 200 is off
    // by 110 and triggers the re-centring.
    if (const auto relation = relationOf(displayed); relation && relation->centerError >= 0 &&
                                                     displayed.lineHeight > 0 &&
                                                     relation->centerError > 2.5 * displayed.lineHeight) {
        log(QStringLiteral("highlight_far_from_anchor"), displayed, next);
        forceCenterOnViewportLoss(next.startIndex, QStringLiteral("highlight_far_from_anchor"));
        m_morph->setValue(1.0);
        return;
    }
    const std::optional<QRectF> newBounds = highlightBounds(next);
    const std::optional<QRectF> shownBounds = highlightBounds(displayed);
    const int newCount = int(next.rects.size());
    const int shownCount = int(displayed.rects.size());
    const bool line = isLineChangeMove(newBounds, newCount, shownBounds, shownCount);
    if (shouldMorphHighlight(newBounds, newCount, next.rects, isHighlightVisible(next), shownBounds, shownCount,
                             displayed.rects, displayedVisible)) {
        log(QStringLiteral("animate_morph"), displayed, next);
        m_morph->setDurationMicros(line ? 220'000 : 150'000);
        // The hold is in monotonic microseconds, the unit dispatch compares with, so the glide
        // waits until the highlight has changed lines. A morph within the line clears any older
        // hold and lets the glide start at once.
        if (line)
            m_followScroll.holdUntil(m_services.clock->monotonicMicros() + qint64(lineChangeHoldMs) * 1000);
        else
            m_followScroll.holdUntil(std::nullopt);
        m_morph->forward(0.0);
        return;
    }
    // The two shapes do not match well enough to blend, so the new one is shown directly.
    log(QStringLiteral("topology_changed_no_morph"), displayed, next);
    m_morph->setValue(1.0);
}

void ScriptViewHighlight::forceCenterOnViewportLoss(qint64 index, const QString &reason)
{
    ProviderContainer *container = m_container.get();
    // Re-centres only while listening, and not against the reader: a drag or suspended following
    // blocks it.
    if (!container || !isListening() || m_view.isDragging() || container->read(autoFollowSuspendedProvider) ||
        index < 0)
        return;
    const qint64 now = m_services.clock->monotonicMicros();
    // The same index is let through once per 300 ms: after a call at 0 ms, one at 200 ms is
    // dropped and one at 300 ms passes. A different index passes at once, and the flag lets the
    // very first call through.
    if (m_forceCentreDone && index == m_lastForceCentreIndex && now - m_lastForceCentreMicros < 300'000)
        return;
    m_forceCentreDone = true;
    m_lastForceCentreMicros = now;
    m_lastForceCentreIndex = index;
    // Catch-up, waiting glides and the manual cooldown are cleared before the bump, so none of
    // them competes with the re-centring it brings about.
    m_catchUp.stop(QStringLiteral("viewport_recovery_force_center"));
    m_followScroll.cancelPending();
    m_followScroll.clearManualScrollCooldown();
    // A style change makes the next pass re-centre at once.
    auto bump = [handle = m_container] {
        // The handle is captured by value and asked when the lambda runs, as the container may be
        // gone by then.
        if (ProviderContainer *c = handle.get())
            c->notifier(styleChangeCounterProvider)->setState(c->read(styleChangeCounterProvider) + 1);
    };
    // In the middle of a frame the counter is left alone until the frame is over. The flag merges
    // several losses in one frame into a single bump.
    if (m_afterFrame.isIdleOrPostFrame()) {
        bump();
    } else if (!m_styleBumpScheduled) {
        m_styleBumpScheduled = true;
        m_afterFrame.add([this, bump] {
            m_styleBumpScheduled = false;
            bump();
        });
    }
    logDebug(
        QStringLiteral("[滚动恢复] 检测到高亮脱离视口，触发 force-center focus=%1 reason=%2").arg(index).arg(reason),
        teleprompterLogTag);
}
