/*
 * Lays out the prepared script paragraph by paragraph and translates between places on screen and
 * characters in the text. A pass rebuilds the paragraphs only when the layout key differs from the
 * one they were built under, lays out what shows, sets the scroll extent and stores the snapshot
 * last; a zero-delay timer then works through what is left. Text Y becomes view Y by adding the
 * top padding and subtracting the scroll offset. Two sources answer the queries: the laid-out
 * paragraphs, and the cache's estimate over the whole text, which needs the snapshot of an earlier
 * pass.
 */
#include "teleprompter/scriptview/ScriptViewLayout.h"

#include "teleprompter/scriptview/HighlightGeometry.h"
#include "teleprompter/scroll/ViewportTextPlace.h"

#include <algorithm>

namespace {
// Just these four characters are stepped over; an ideographic or no-break space stops the walk
// back in charScrollOffset as a letter would.
bool isLayoutReadingWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}
} // namespace

ScriptViewLayout::ScriptViewLayout(ScriptScrollPosition &position, std::shared_ptr<TimerScheduler> timers,
                                   std::shared_ptr<ScriptTextLayoutCache> cache, ScriptViewDiagnostics &diagnostics,
                                   std::function<void()> repaint)
    : m_position(position), m_timers(std::move(timers)), m_cache(std::move(cache)), m_diagnostics(diagnostics),
      m_repaint(std::move(repaint))
{
}

// Emptying m_laidOutKey along with the records makes the next pass rebuild its paragraphs even if
// the same script comes back, and dropping the timer leaves no slice to run on the emptied
// layouts.
void ScriptViewLayout::clear()
{
    m_content = ScriptContent{};
    m_records.clear();
    m_layouts.clear();
    m_layoutSliceTimer.reset();
    m_spans.clear();
    m_layoutKey.clear();
    m_laidOutKey.clear();
}

void ScriptViewLayout::layOut(const Pass &pass, qint64 anchor)
{
    m_content = pass.content;
    m_spec = pass.spec;
    // Copied before it is overwritten: the current scroll offset belongs to the old paddings, so
    // the kept place below must be worked out with them.
    const PrompterLayoutGeometry laidOutGeometry = m_geometry;
    m_geometry = layoutGeometryForView(m_spec, pass.chromeVisible, pass.style, m_size);
    ++m_diagnostics.layoutPasses;
    m_spans = pass.spans;
    const ParagraphLayoutSnapshot probe = paragraphLayoutProbe(pass.style);
    m_cache->setSnapshot(probe);
    // The spans are not part of the key, so a pass that changes nothing but the highlight keeps
    // its laid-out paragraphs.
    const QString key = buildLayoutKey(pass.style, pass.chromeVisible, m_content, m_spec, m_size);
    std::optional<ViewportTextPlace> keptPlace;
    if (key != m_laidOutKey) {
        // A relayout keeps the line at the top of the reading area where it was.
        keptPlace =
            ViewportTextPlace::at(m_layouts, scrollOffset() + laidOutGeometry.readingTop - laidOutGeometry.paddingTop);
        m_records = buildParagraphRecords(m_content);
        m_layouts.prepare(m_records, pass.style, m_geometry.textBlockWidth, probe, m_spec.textAlign);
        m_laidOutKey = key;
        ++m_diagnostics.paragraphRelayouts;
    }
    layOutWhatShows(anchor);
    updateScrollExtent();
    // A view resting at the very top stays there; only a scrolled one is moved to its kept place.
    if (keptPlace && scrollOffset() > 0) {
        // The reverse of the sum that found the place. With a top padding of 300 and a reading top
        // of 200, offset 500 kept text Y 400; if that text now lies at 460, the target is 460 +
        // 300 - 200 = 560.
        const double target = keptPlace->textY(m_layouts) + m_geometry.paddingTop - m_geometry.readingTop;
        // The paragraphs the view shows there are laid out, so the extent holds the target.
        m_layouts.layOutReaching(target + m_size.height() - m_geometry.paddingTop);
        updateScrollExtent();
        m_position.jumpTo(std::clamp(target, 0.0, m_position.maxScrollExtent()));
    }
    if (key != m_layoutKey)
        ++m_diagnostics.layoutKeyChanges;
    m_layoutKey = key;
    // The estimating queries pass this root span together with m_layoutKey, so both are set from
    // the same pass.
    m_snapshot = ScriptLayoutSnapshot{
        m_content, HighlightedText{m_content.rawText, pass.style, m_spans}, m_size, key, m_geometry.paddingTop,
        m_records};
}

void ScriptViewLayout::layOutWhatShows(qint64 anchor)
{
    // The paragraphs down to the view's bottom, and a view's height below the anchor's line so
    // that the scroll extent holds the follow scroll's target.
    m_layouts.layOutReaching(scrollOffset() + m_size.height() - m_geometry.paddingTop);
    if (const std::optional<double> y = charScrollOffset(anchor))
        m_layouts.layOutReaching(*y + m_size.height());
    // A remainder that fits in one slice is finished within the pass and needs no timer. With
    // 12,000 characters pending all is done here; 40,000 are left to about three turns of the
    // event loop.
    if (m_layouts.pendingCharacters() <= layoutSliceCharacters)
        m_layouts.layOutNext(layoutSliceCharacters);
    scheduleLayoutSlice();
}

void ScriptViewLayout::scheduleLayoutSlice()
{
    if (m_layouts.isComplete()) {
        m_layoutSliceTimer.reset();
        return;
    }
    // One slice is pending at a time. It reads m_layouts when it fires, so a pass that rebuilt the
    // paragraphs meanwhile can leave the waiting timer as it is.
    if (m_layoutSliceTimer && m_layoutSliceTimer->isActive())
        return;
    // The timer is this layout's own: it cannot fire once the layout has gone.
    m_layoutSliceTimer = m_timers->singleShot(0, [this] {
        m_layouts.layOutNext(layoutSliceCharacters);
        updateScrollExtent();
        if (m_layouts.isComplete() && m_repaint)
            m_repaint();
        scheduleLayoutSlice();
    });
}

void ScriptViewLayout::updateScrollExtent()
{
    // Text 3000 high with paddings of 300 and 400 in a view 800 high can scroll by 2900. The text
    // height is an estimate until the last paragraph is laid out, so this runs again after each
    // slice.
    const double content = m_layouts.estimatedContentHeight() + m_geometry.paddingTop + m_geometry.paddingBottom;
    m_position.setExtent(content - m_size.height(), m_size.height());
}

QRectF ScriptViewLayout::paragraphRect(int index) const
{
    if (!m_layouts.contains(index))
        return {};
    // With a top padding of 300 and an offset of 500, a paragraph at text Y 700 has its top at
    // view Y 500.
    return QRectF(m_geometry.textBlockLeft, m_geometry.paddingTop - scrollOffset() + m_layouts.top(index),
                  m_geometry.textBlockWidth, m_layouts.height(index));
}

std::optional<QRectF> ScriptViewLayout::boxForKey(const QString &key) const
{
    if (key == QLatin1String("dtv_content"))
        return QRectF(QPointF(0, 0), m_size);
    static const QString paragraphPrefix = QStringLiteral("dtv_paragraph_");
    if (!key.startsWith(paragraphPrefix))
        return std::nullopt;
    // A suffix that is empty or not a number fails the conversion, and a number that is no
    // laid-out paragraph fails the check after it.
    bool ok = false;
    const int index = key.mid(paragraphPrefix.size()).toInt(&ok);
    if (!ok || !m_layouts.contains(index))
        return std::nullopt;
    return paragraphRect(index);
}

std::optional<double> ScriptViewLayout::charScrollOffset(qint64 anchor) const
{
    if (anchor < 0 || !isViewportUsable(m_size) || m_records.isEmpty())
        return std::nullopt;
    // The paragraph holding the anchor (or ending at it), else the first.
    auto holds = std::find_if(m_records.begin(), m_records.end(),
                              [anchor](const ParagraphRecord &r) { return r.start <= anchor && anchor < r.end; });
    // The first search treats the end as exclusive, so where two paragraphs touch the later one
    // wins. This second search takes in an anchor on the line break itself: with paragraphs 0 to
    // 10 and 11 to 20, anchor 10 belongs to the first.
    if (holds == m_records.end())
        holds = std::find_if(m_records.begin(), m_records.end(),
                             [anchor](const ParagraphRecord &r) { return r.start <= anchor && anchor <= r.end; });
    const ParagraphRecord &record = holds == m_records.end() ? m_records.first() : *holds;
    if (record.text.isEmpty() || !m_layouts.contains(record.index))
        return std::nullopt;
    const QString &text = record.text;
    // The anchor lies after the last character read, so the glyph wanted is the one before it, or
    // before the whitespace there. In "one two" starting at 100, anchor 104 gives index 3, the
    // space, and the walk goes back to index 2, the "e".
    qint64 j = std::clamp<qint64>(anchor - record.start, 0, text.size()) - 1;
    while (j > 0 && isLayoutReadingWhitespace(text.at(j)))
        --j;
    // An anchor at the paragraph's start gives -1 above and uses the first character instead.
    j = std::max<qint64>(j, 0);
    // The whole code point at j.
    qint64 from = j, to = j + 1;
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
    // How far across the line the glyph ends decides what share of the line pitch is added to the
    // line's top: at a pitch of 60 a fraction of 0.5 adds 30. The lower bound of 1 keeps a zero
    // width from dividing.
    const double w = computeTextBlockWidth(m_spec, m_size.width());
    const double fraction = readingPointFraction(std::clamp(box.right() / std::max(w, 1.0), 0.0, 1.0));
    return y + m_layouts.linePitch() * fraction;
}

// Distance is vertical only, so a point in the side margin still hits the paragraph at its height
// and returns at once.
std::optional<qint64> ScriptViewLayout::hitTestRenderedChar(const QPointF &position) const
{
    const qint64 length = m_content.rawText.size();
    std::optional<qint64> best;
    double bestDistance = 0;
    for (const ParagraphRecord &record : m_records) {
        if (!m_layouts.contains(record.index))
            continue;
        const QRectF box = paragraphRect(record.index);
        const QPointF local = position - box.topLeft();
        double distance = 0;
        if (local.y() < 0)
            distance = -local.y();
        else if (local.y() > box.height())
            distance = local.y() - box.height();
        const QPointF clamped(std::clamp(local.x(), 0.0, box.width()), std::clamp(local.y(), 0.0, box.height()));
        const qint64 at =
            std::clamp<qint64>(record.start + std::clamp<qint64>(m_layouts.positionAt(record.index, clamped), 0,
                                                                 record.end - record.start),
                               0, length);
        if (distance == 0)
            return at;
        // Strictly less, so a point midway between two paragraphs goes to the earlier one.
        if (!best || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<qint64> ScriptViewLayout::estimateCharAtPoint(const QPointF &position) const
{
    if (!m_snapshot)
        return std::nullopt;
    const double x = std::clamp(position.x() - m_geometry.textBlockLeft, 0.0, m_geometry.textBlockWidth);
    // Undoes the scroll and the padding: view Y 250 at offset 500 with a padding of 300 is text Y
    // 450. A point above the text counts as its first line.
    const double y = std::max(0.0, scrollOffset() + position.y() - m_geometry.paddingTop);
    return m_cache->charIndexAtOffset(m_snapshot->rootSpan, m_layoutKey, QPointF(x, y), m_content.rawText.size(),
                                      m_geometry.textBlockWidth);
}

std::optional<ViewportCharRange> ScriptViewLayout::measureRenderedViewportRange() const
{
    if (m_layouts.count() == 0)
        return std::nullopt;
    const double readingTop = m_geometry.readingTop;
    const double readingBottom = m_geometry.readingBottom;
    const double textTop = m_geometry.paddingTop - scrollOffset();
    const qint64 length = m_content.rawText.size();
    std::optional<qint64> start, end;
    // Paragraphs run from top to bottom, so the walk can start at the first one reaching the
    // reading area and stop at the first one starting below it.
    for (int i = m_layouts.firstParagraphReaching(readingTop - textTop); i < m_layouts.count(); ++i) {
        const double boxTop = textTop + m_layouts.top(i);
        const double boxHeight = m_layouts.height(i);
        if (boxTop >= readingBottom)
            break;
        const double top = std::max(boxTop, readingTop);
        const double bottom = std::min(boxTop + boxHeight, readingBottom);
        if (bottom <= top || m_geometry.textBlockWidth <= 0)
            continue;
        const double t = std::clamp(top - boxTop, 0.0, boxHeight);
        const double b = std::clamp(bottom - boxTop, t, boxHeight);
        const qint64 paragraphStart = m_layouts.start(i);
        // The two probes sit half a pixel inside the visible part so that neither lands on the
        // line beyond its edge. A part from 40 to 100 is probed at 40.5 on the left and 99.5 on
        // the right; for a sliver from 40 to 40.6 both fall to 40.1.
        const qint64 s = std::clamp<qint64>(
            paragraphStart + m_layouts.positionAt(i, QPointF(0, std::min(b - 0.5, t + 0.5))), 0, length);
        const qint64 e = std::clamp<qint64>(
            paragraphStart +
                m_layouts.positionAt(i, QPointF(std::max(0.0, m_geometry.textBlockWidth - 0.5), std::max(t, b - 0.5))),
            s, length);
        start = start ? std::min(*start, s) : s;
        end = end ? std::max(*end, e) : e;
    }
    if (!start)
        return std::nullopt;
    return ViewportCharRange{*start, *end, ViewportCharRangeSource::rendered, 0, std::nullopt};
}

std::optional<ViewportCharRange> ScriptViewLayout::measureViewportRange() const
{
    if (!isViewportUsable(m_size) || !m_snapshot)
        return std::nullopt;
    // A measured range counts only if it holds at least one character; the reading area may lie in
    // a gap or past the laid-out paragraphs, and then the estimate answers.
    std::optional<ViewportCharRange> range = measureRenderedViewportRange();
    if (range && range->startCharIndex < range->endCharIndex)
        return range;
    const double c = scrollOffset();
    // Both edges become text Y and neither goes above the text. With a reading area from 200 to
    // 600, a padding of 300 and offset 0, they are 0 and 300.
    const double y1 = std::max(0.0, m_geometry.readingTop + c - m_geometry.paddingTop);
    const double y2 = std::max(y1, c + m_geometry.readingBottom - m_geometry.paddingTop);
    const qint64 length = m_content.rawText.size();
    const qint64 s = m_cache->charIndexAtY(m_snapshot->rootSpan, m_layoutKey, y1, length, m_geometry.textBlockWidth);
    const qint64 e = m_cache->charIndexAtY(m_snapshot->rootSpan, m_layoutKey, y2, length, m_geometry.textBlockWidth);
    return ViewportCharRange{s, e, ViewportCharRangeSource::estimated, 0, std::nullopt};
}
