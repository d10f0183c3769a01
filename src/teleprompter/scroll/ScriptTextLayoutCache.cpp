/*
 * Keeps one laid-out copy of the script text and answers geometry questions from it: which
 * character lies at a point, and at what height a character is read. The hit test and the height
 * estimate first compare the wanted key, width and snapshot with those of the stored layout and
 * rebuild it on a difference, while lastBoxBeforeChar reads whatever layout is there. Rebuilds and
 * height queries are counted in a shared diagnostics object, which is logged and zeroed at
 * intervals of a second or more.
 */
#include "teleprompter/scroll/ScriptTextLayoutCache.h"

#include "core/Log.h"

#include <algorithm>
#include <exception>

ScriptTextLayoutCache::ScriptTextLayoutCache(std::shared_ptr<Clock> clock,
                                             std::shared_ptr<ScriptLayoutDiagnostics> diagnostics)
    : m_clock(std::move(clock)), m_diagnostics(std::move(diagnostics))
{
}

// The text itself is not compared, so a caller whose text or styling changes has to pass a new
// layoutKey. Widths must match exactly: 400.0 and 400.5 count as different.
bool ScriptTextLayoutCache::needsScriptTextLayout(const QString &layoutKey, double width) const
{
    return !m_layout || layoutKey != m_laidOutKey || width != m_laidOutWidth || m_laidOutSnapshot != m_snapshot;
}

void ScriptTextLayoutCache::layoutScriptText(const HighlightedText &root, const QString &layoutKey, double width)
{
    ++m_diagnostics->painterRebuilds;
    reportLayoutDiagnostics();
    // Dropping the old layout first means that a throw further down leaves none, and
    // needsScriptTextLayout then asks for a rebuild although the old key and width are still
    // stored.
    m_layout.reset();
    PrompterTextLayout layout;
    layout.layout(root, width, m_snapshot, PrompterTextAlign::start);
    m_layout = std::move(layout);
    m_laidOutKey = layoutKey;
    m_laidOutWidth = width;
    m_laidOutSnapshot = m_snapshot;
}

qint64 ScriptTextLayoutCache::charIndexAtOffset(const HighlightedText &root, const QString &layoutKey,
                                                const QPointF &point, qint64 textLength, double width)
{
    if (needsScriptTextLayout(layoutKey, width))
        layoutScriptText(root, layoutKey, width);
    if (!m_layout)
        return 0;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; with width -5, x becomes 0.
    const QPointF clamped(std::clamp(point.x(), 0.0, std::max(0.0, width)), std::max(0.0, point.y()));
    return std::clamp<qint64>(m_layout->positionAt(clamped), 0, std::max<qint64>(0, textLength));
}

qint64 ScriptTextLayoutCache::charIndexAtY(const HighlightedText &root, const QString &layoutKey, double y,
                                           qint64 textLength, double width)
{
    // A point above the text is answered without building a layout.
    if (y < 0)
        return 0;
    return charIndexAtOffset(root, layoutKey, QPointF(0, y), textLength, width);
}

std::optional<QRectF> ScriptTextLayoutCache::lastBoxBeforeChar(qint64 index) const
{
    if (!m_layout || index <= 0 || index > m_layout->textLength())
        return std::nullopt;
    // The character before index; a low surrogate takes its high half with it.
    qint64 start = index - 1;
    const QTextLayout *paragraph = nullptr;
    const int p = m_layout->paragraphIndexAt(start);
    if (p >= 0) {
        paragraph = &m_layout->paragraphLayout(p);
        const qint64 local = start - m_layout->paragraphStart(p);
        const QString &text = paragraph->text();
        // With a surrogate pair in units 3 and 4 and index 5, start goes from 4 to 3, so the boxes
        // asked for cover the whole pair.
        if (local > 0 && local < text.size() && text.at(local).isLowSurrogate() && text.at(local - 1).isHighSurrogate())
            --start;
    }
    const QList<QRectF> boxes = m_layout->glyphBoxes(start, index);
    if (boxes.isEmpty())
        return std::nullopt;
    return boxes.last();
}

double ScriptTextLayoutCache::estimateReadingY(const HighlightedText &root, const QString &layoutKey, qint64 anchor,
                                               double textBlockWidth)
{
    try {
        ++m_diagnostics->anchorQueries;
        reportLayoutDiagnostics();
        if (anchor < 0 || anchor > root.text.size())
            return 0;
        if (needsScriptTextLayout(layoutKey, textBlockWidth))
            layoutScriptText(root, layoutKey, textBlockWidth);
        if (!m_layout)
            return 0;
        // A zero width would break the divisions below, so 1 takes its place. A box ending at 300
        // in a block 400 wide passes 0.75 to readingPointFraction, whose result scales one line
        // pitch.
        const double w = textBlockWidth > 0 ? textBlockWidth : 1.0;
        const double pitch = m_layout->linePitch();
        if (anchor > 0) {
            if (const std::optional<QRectF> box = lastBoxBeforeChar(anchor))
                return box->top() + pitch * readingPointFraction(std::clamp(box->right() / w, 0.0, 1.0));
        }
        // Reached for anchor 0, or when the character before the anchor has no box.
        const QPointF caret = m_layout->caretOffset(anchor);
        return caret.y() + pitch * readingPointFraction(std::clamp(caret.x() / w, 0.0, 1.0));
    } catch (const std::exception &) {
        return 0;
    }
}

void ScriptTextLayoutCache::clear()
{
    // m_snapshot stays, so the next query lays the text out again with the snapshot set last.
    m_layout.reset();
    m_laidOutWidth = 0;
    m_laidOutKey.clear();
    m_laidOutSnapshot.reset();
}

void ScriptTextLayoutCache::reportLayoutDiagnostics()
{
    ScriptLayoutDiagnostics &diagnostics = *m_diagnostics;
    if (!elapsedAtLeast(*m_clock, diagnostics.lastReportMicros, 1'000'000))
        return;
    logDebug(QStringLiteral("[诊断][布局] span重建=") + QString::number(diagnostics.painterRebuilds) +
                 QStringLiteral(" plain重建=0 focus查询=0 anchor查询=") + QString::number(diagnostics.anchorQueries),
             QStringLiteral("Teleprompter"));
    diagnostics.painterRebuilds = 0;
    diagnostics.anchorQueries = 0;
    diagnostics.lastReportMicros = m_clock->monotonicMicros();
}
