// The script view's highlight: measuring the predicted span's rectangles from the laid-out
// paragraphs, and migrating from the highlight on screen to a new one (morph, line change with
// follow hold, jump, or force-centre when the highlight has left the reading area).
#include "core/Log.h"
#include "speech/session/SpeechProvider.h"
#include "teleprompter/follow/FollowLogText.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/scriptview/ScriptViewModel.h"

#include <algorithm>
#include <cmath>

namespace {
QString geometryText(const HighlightGeometry &g)
{
    return QStringLiteral("%1-%2/rects=%3/visible=%4")
        .arg(g.startIndex)
        .arg(g.endIndex)
        .arg(g.rects.size())
        .arg(isHighlightVisible(g) ? QStringLiteral("true") : QStringLiteral("false"));
}

struct AnchorRelation {
    double relativeCenter = 0;
    double anchorY = 0;
    double centerError = 0;
};
} // namespace

HighlightGeometry ScriptViewModel::displayedGeometry() const
{
    const double value = m_morph->value();
    if (value > 0 && value < 1)
        return lerpHighlightGeometry(m_shownGeometry, m_nextGeometry, highlightEase(value));
    return m_nextGeometry;
}

std::optional<HighlightGeometry> ScriptViewModel::computeHighlightGeometry(const DisplayRanges &ranges,
                                                                           bool enabled) const
{
    if (!enabled || !isViewportUsable(m_size) || ranges.partialEnd >= ranges.predictedEnd)
        return HighlightGeometry{};
    HighlightGeometry geometry;
    bool measured = false;
    // Only the paragraphs that overlap the span: a binary search for the first.
    auto first = std::lower_bound(m_records.begin(), m_records.end(), ranges.partialEnd,
                                  [](const ParagraphRecord &r, qint64 value) { return r.end <= value; });
    for (auto it = first; it != m_records.end() && it->start < ranges.predictedEnd; ++it) {
        const ParagraphRecord &record = *it;
        const qint64 s = std::max(record.start, ranges.partialEnd);
        const qint64 e = std::min(record.end, ranges.predictedEnd);
        if (s >= e || record.text.isEmpty() || !m_layouts.contains(record.index))
            continue;
        geometry.lineHeight = std::max(geometry.lineHeight, m_layouts.linePitch());
        measured = true;
        const auto trimmed = trimRangeWhitespace(s - record.start, e - record.start, record.text);
        if (!trimmed)
            continue;
        const double top = m_layouts.top(record.index);
        for (const QRectF &box : m_layouts.glyphBoxes(record.index, trimmed->first, trimmed->second)) {
            if (box.width() <= 0 || box.height() <= 0)
                continue;
            geometry.rects.append(box.translated(0, top));
        }
    }
    if (!measured)
        return std::nullopt;
    geometry.startIndex = ranges.partialEnd;
    geometry.endIndex = ranges.predictedEnd;
    return geometry;
}

void ScriptViewModel::snapHighlightToFocus(const VisualFocusState &focus)
{
    if (!m_snapshot)
        return;
    const qint64 length = m_snapshot->content.rawText.size();
    const DisplayRanges ranges = computeDisplayRanges(focus, speechLanguage(), m_snapshot->content.rawText, length);
    const std::optional<HighlightGeometry> geometry = computeHighlightGeometry(ranges, true);
    if (!geometry)
        return;
    ++m_diagnostics.highlightMeasurements;
    m_shownGeometry = *geometry;
    m_nextGeometry = *geometry;
    m_morph->setValue(1.0);
    m_highlightKey = buildHighlightKey(m_snapshot->layoutKey, ranges.partialEnd, ranges.predictedEnd, true);
}

void ScriptViewModel::requestHighlightGeometry(const DisplayRanges &ranges, bool highlightsOn)
{
    const QString key = buildHighlightKey(m_layoutKey, ranges.partialEnd, ranges.predictedEnd, highlightsOn);
    if (key == m_highlightKey)
        return;
    m_highlightKey = key;
    const int counter = ++m_highlightRequestCounter;
    afterFrame([this, counter, ranges, highlightsOn] {
        if (counter != m_highlightRequestCounter)
            return;
        ++m_diagnostics.highlightMeasurements;
        const std::optional<HighlightGeometry> geometry = computeHighlightGeometry(ranges, highlightsOn);
        if (geometry && !highlightGeometryEquals(*geometry, m_nextGeometry)) {
            migrateHighlight(*geometry);
            if (m_repaint)
                m_repaint();
        }
    });
}

bool ScriptViewModel::isHighlightInReadingArea(const HighlightGeometry &geometry) const
{
    const std::optional<QRectF> bounds = highlightBounds(geometry);
    if (!bounds || geometry.lineHeight <= 0 || !m_scrollController->hasClients())
        return false;
    const double o = m_scrollController->offset();
    return bounds->bottom() + m_geometry.paddingTop >= o + m_geometry.readingTop &&
           bounds->top() + m_geometry.paddingTop <= o + m_geometry.readingBottom;
}

void ScriptViewModel::migrateHighlight(const HighlightGeometry &next)
{
    if (highlightGeometryEquals(next, m_nextGeometry))
        return;
    if (m_catchUp->isActive()) {
        m_shownGeometry = next;
        m_nextGeometry = next;
        m_morph->setValue(1.0);
        return;
    }
    auto relationOf = [this](const HighlightGeometry &g) -> std::optional<AnchorRelation> {
        const std::optional<QRectF> bounds = highlightBounds(g);
        if (!bounds || !m_scrollController->hasClients())
            return std::nullopt;
        AnchorRelation relation;
        relation.relativeCenter = bounds->center().y() + m_geometry.paddingTop - m_scrollController->offset();
        relation.anchorY = m_geometry.anchorY;
        relation.centerError = std::abs(relation.relativeCenter - relation.anchorY);
        return relation;
    };
    auto log = [&](const QString &event, const HighlightGeometry &prev, const HighlightGeometry &nextGeometry) {
        m_lastMigrationEvent = event;
        QString line = QStringLiteral("[高亮迁移] event=%1 anim=%2 prev=%3 next=%4 prevBounds=%5 nextBounds=%6")
                           .arg(event)
                           .arg(m_morph->value(), 0, 'f', 2)
                           .arg(geometryText(prev), geometryText(nextGeometry), formatRectForLog(highlightBounds(prev)),
                                formatRectForLog(highlightBounds(nextGeometry)));
        if (const auto relation = relationOf(prev); relation && relation->centerError >= 0) {
            line += QStringLiteral(" relativeCenter=%1 anchorY=%2 centerError=%3 lineHeight=%4")
                        .arg(relation->relativeCenter, 0, 'f', 1)
                        .arg(relation->anchorY, 0, 'f', 1)
                        .arg(relation->centerError, 0, 'f', 1)
                        .arg(prev.lineHeight, 0, 'f', 1);
        }
        debugLine(line);
    };
    if (isHighlightVisible(m_nextGeometry) && !isHighlightVisible(next) && next.startIndex < next.endIndex) {
        log(QStringLiteral("defer_empty_next"), m_nextGeometry, next);
        return;
    }
    const HighlightGeometry displayed = displayedGeometry();
    m_shownGeometry = displayed;
    m_nextGeometry = next;
    const bool displayedVisible = isHighlightVisible(displayed);
    if (!displayedVisible && !isHighlightVisible(next)) {
        log(QStringLiteral("both_invisible"), displayed, next);
        m_morph->setValue(1.0);
        return;
    }
    if (!isHighlightInReadingArea(displayed)) {
        log(QStringLiteral("previous_outside_viewport"), displayed, next);
        forceCenterOnViewportLoss(next.startIndex, QStringLiteral("previous_outside_viewport"));
        m_morph->setValue(1.0);
        return;
    }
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
        if (line)
            m_lineChangeHold = nowMicros() + qint64(lineChangeHoldMs) * 1000;
        else
            m_lineChangeHold.reset();
        m_morph->forward(0.0);
        return;
    }
    log(QStringLiteral("topology_changed_no_morph"), displayed, next);
    m_morph->setValue(1.0);
}

void ScriptViewModel::forceCenterOnViewportLoss(qint64 index, const QString &reason)
{
    if (!isListening() || m_dragging || get(autoFollowSuspendedProvider) || index < 0)
        return;
    const qint64 now = nowMicros();
    if (m_forceCentreDone && index == m_lastForceCentreIndex && now - m_lastForceCentreMicros < 300'000)
        return;
    m_forceCentreDone = true;
    m_lastForceCentreMicros = now;
    m_lastForceCentreIndex = index;
    stopCatchUpCursor(QStringLiteral("viewport_recovery_force_center"));
    m_lineChangeHold.reset();
    ++m_recenterRequestCounter;
    if (m_followController)
        m_followController->clearManualScrollCooldown();
    auto bump = [this] { set(styleChangeCounterProvider, get(styleChangeCounterProvider) + 1); };
    if (schedulerIdleOrPostFrame()) {
        bump();
    } else if (!m_styleBumpScheduled) {
        m_styleBumpScheduled = true;
        afterFrame([this, bump] {
            m_styleBumpScheduled = false;
            bump();
        });
    }
    debugLine(
        QStringLiteral("[滚动恢复] 检测到高亮脱离视口，触发 force-center focus=%1 reason=%2").arg(index).arg(reason));
}
