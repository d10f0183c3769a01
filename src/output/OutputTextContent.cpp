/*
 * Lays out the output text, tracks which pixels a new reading state changes, and paints any part
 * of the result. For each frame update comes first, because setHighlights and paint use the
 * records, layouts and index mapping it leaves behind; setHighlights then compares the new spans
 * with the stored ones and replaces them. Spans hold logical indexes (into the frame's text),
 * records hold rendered indexes (into the text with its paragraph spacing), and QTextLayout calls
 * take indexes local to one paragraph. Much of the code converts between these three.
 */
#include "output/OutputTextContent.h"

#include "teleprompter/layout/GlyphPainting.h"
#include "teleprompter/layout/PrompterTextLayout.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLine>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kShadowBlur = 6;
const QPointF kShadowOffset(0, 1);
constexpr double kShadowOpacity = 0.6;

// The rendered text cut at its line feeds; a trailing line feed leaves an empty last line.
QList<ParagraphRecord> splitLines(const QString &text)
{
    // Records leave out the line feed itself: "a\n\nb" gives [0, 1), [2, 2) and [3, 4). An empty
    // text would still give one empty record, which is why update does not call this for an empty
    // frame.
    QList<ParagraphRecord> records;
    qint64 start = 0;
    for (;;) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        const qint64 end = feed < 0 ? text.size() : feed;
        records.append(ParagraphRecord{int(records.size()), start, end, text.mid(start, end - start)});
        if (feed < 0)
            break;
        start = feed + 1;
    }
    return records;
}
// The runs of characters [start, end) whose style differs between two span lists of one text, in
// text order. A list without spans draws every character unread.
QList<std::pair<qint64, qint64>> changedRuns(const QList<StyledSpan> &before, const QList<StyledSpan> &after,
                                             qint64 length)
{
    // When just one list is empty there are no spans to compare on the other side, so the whole
    // text counts as changed. Two empty lists fall through to no runs.
    if (before.isEmpty() != after.isEmpty())
        return {{0, length}};
    QList<std::pair<qint64, qint64>> runs;
    qsizetype i = 0, j = 0;
    qint64 position = 0;
    // Walks both lists together, advancing to the nearer span end each time; this relies on spans
    // being in order and without gaps. With styles A [0, 5), B [5, 10) before and A [0, 7), B [7,
    // 10) after, the steps end at 5, 7 and 10, and only [5, 7) differs.
    while (i < before.size() && j < after.size()) {
        const qint64 end = std::min(before[i].end, after[j].end);
        if (end > position && !(before[i].style == after[j].style)) {
            // Neighbouring differences are joined, so the caller gets one run where several short
            // spans changed side by side.
            if (!runs.isEmpty() && runs.back().second == position)
                runs.back().second = end;
            else
                runs.append({position, end});
        }
        position = end;
        if (before[i].end == end)
            ++i;
        if (after[j].end == end)
            ++j;
    }
    return runs;
}
// The glyph runs of the layout-local characters [from, to) without the glyphs that cannot reach
// the area (layout coordinates): a glyph draws within an em or so of its origin on the baseline.
QList<QGlyphRun> glyphRunsNear(const QTextLayout &layout, qint64 from, qint64 to, const QRectF &area)
{
    QList<QGlyphRun> runs = layout.glyphRuns(int(from), int(to - from));
    for (QGlyphRun &run : runs) {
        const double em = run.rawFont().pixelSize();
        // The margin is wider on the left because glyphs mostly extend to the right of their
        // origin. With an em of 20 and an area from x = 100 to 200, origins from 60 to 220 are
        // kept.
        const QRectF near = area.adjusted(-2 * em, -2 * em, em, 2 * em);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<quint32> keptGlyphs;
        QList<QPointF> keptPositions;
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            if (near.contains(positions[g])) {
                keptGlyphs.append(glyphs[g]);
                keptPositions.append(positions[g]);
            }
        }
        // Indexes and positions are parallel lists and must be replaced together; a run that lost
        // nothing is left untouched.
        if (keptGlyphs.size() != glyphs.size()) {
            run.setGlyphIndexes(keptGlyphs);
            run.setPositions(keptPositions);
        }
    }
    return runs;
}
void drawRuns(QPainter &painter, const QList<QGlyphRun> &runs, const QPointF &origin, const QColor &color)
{
    painter.setPen(color);
    for (const QGlyphRun &run : runs) {
        if (!run.isEmpty())
            painter.drawGlyphRun(origin, run);
    }
}
// A change this many paragraphs long marks whole lines instead of boxes per line.
constexpr int kMaxBoxedParagraphs = 8;
} // namespace

bool OutputTextContent::update(const PrompterOutputFrameState &frame, const PrompterTextStyle &style, double width,
                               const ParagraphLayoutSnapshot &snapshot)
{
    // Everything the layout depends on must be in this key. An input left out would let a stale
    // layout survive, while the reading indexes stay out so that following speech costs no
    // relayout.
    Key key{frame.text,
            frame.paragraphBreaks,
            frame.paragraphSpacing,
            frame.paragraphSpacingPolicy,
            style.fontSize,
            style.heightFactor,
            style.letterSpacing,
            width,
            frame.textAlign,
            snapshot};
    if (m_key && *m_key == key)
        return false;
    m_key = std::move(key);
    ++m_relayouts;
    m_paragraphLayout = computeOutputParagraphLayout(frame.paragraphBreaks, frame.paragraphSpacing,
                                                     frame.paragraphSpacingPolicy, frame.text.size());
    m_rendered = m_paragraphLayout.renderedText(frame.text);
    m_records = frame.text.isEmpty() ? QList<ParagraphRecord>() : splitLines(m_rendered);
    m_renderedShift.clear();
    m_renderedShift.reserve(m_records.size());
    // One shift serves a whole paragraph: paint subtracts it to turn rendered indexes into logical
    // ones. A paragraph starting at 12 rendered and 10 logical has shift 2.
    for (const ParagraphRecord &record : m_records)
        m_renderedShift.append(record.start - m_paragraphLayout.renderedToLogical(record.start));
    m_layouts.layout(m_records, style, width, snapshot, frame.textAlign);
    // Side bearings and marks past the line's ascent or descent, and the one-pixel outline.
    m_inkReach = std::max(4.0, 0.2 * style.fontSize * snapshot.textScale) + 1;
    // Shadows are cached by paragraph number, which means something else after a new layout. New
    // highlights need no clearing, since the shadow is black whatever the reading state.
    m_shadows.clear();
    return true;
}

void OutputTextContent::setHighlights(const PrompterOutputFrameState &frame, const PrompterTextStyle &style)
{
    const qint64 length = frame.text.size();
    ScriptContent content{frame.text, {}, {}};
    content.paragraphBreaks.reserve(frame.paragraphBreaks.size());
    for (qint64 b : frame.paragraphBreaks)
        content.paragraphBreaks.append(int(b));
    VisualFocusState focus;
    focus.lockedCharIndex = int(frame.lockedCharIndex);
    focus.partialEndIndex = int(frame.partialEndIndex);
    focus.predictedCharIndex = int(frame.predictedCharIndex);
    focus.totalChars = int(length);
    // The same four conditions by which buildOutputSnapshot decides to compute a scroll anchor;
    // keep the two in step.
    const bool active =
        frame.isListening || frame.highlightsActivated || frame.lockedCharIndex > 0 || frame.partialEndIndex > 0;
    QList<StyledSpan> spans = buildHighlightSpans(style, content, focus, active, frame.speechLanguage);
    m_changedBoxes.clear();
    if (!m_records.isEmpty()) {
        // Must run before m_spans is replaced below, as it needs the previous frame's spans. The
        // runs come in logical indexes and are converted because the records and layouts use
        // rendered ones.
        for (const auto &[from, to] : changedRuns(m_spans, spans, length))
            addChangedBoxes(m_paragraphLayout.logicalToRendered(from), m_paragraphLayout.logicalToRendered(to));
    }
    m_spans = std::move(spans);
}

void OutputTextContent::addChangedBoxes(qint64 first, qint64 end)
{
    // end is exclusive, so the last changed character is end - 1; using end itself could pull in
    // the following paragraph. The max keeps an empty range from running backwards.
    const int from = paragraphOf(first), to = paragraphOf(std::max(first, end - 1));
    if (to - from >= kMaxBoxedParagraphs) {
        // Paragraphs 2 to 10 differ by 8 and take this single band, while 2 to 9 still get
        // separate boxes. The band is widened by m_inkReach, which for a 32-pixel font at scale 1
        // is max(4, 6.4) + 1 = 7.4.
        m_changedBoxes.append(QRectF(0, m_layouts.top(from), m_layouts.width(),
                                     m_layouts.top(to) + m_layouts.height(to) - m_layouts.top(from))
                                  .adjusted(-m_inkReach, -m_inkReach, m_inkReach, m_inkReach));
        return;
    }
    // The ink of the glyphs drawn for those characters (with a cluster that holds one of them):
    // only their pixels take another colour or outline.
    constexpr double margin = 2; // the one-pixel outline and a pixel of smoothing
    for (int i = from; i <= to; ++i) {
        const ParagraphRecord &record = m_records[i];
        const qint64 a = std::max(first, record.start) - record.start;
        const qint64 b = std::min(end, record.end) - record.start;
        // Nothing is left after clipping when the paragraph is empty or the change covers only the
        // line feed beside it.
        if (a >= b || !m_layouts.contains(i))
            continue;
        const QTextLayout &layout = m_layouts.layoutAt(i);
        for (int l = 0; l < layout.lineCount(); ++l) {
            // Line by line: the layout's own runs join the lines of one font.
            const QTextLine line = layout.lineAt(l);
            const qint64 lineA = std::max<qint64>(a, line.textStart());
            const qint64 lineB = std::min<qint64>(b, line.textStart() + line.textLength());
            if (lineA >= lineB)
                continue;
            for (const QGlyphRun &run : line.glyphRuns(int(lineA), int(lineB - lineA))) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                // Glyphs without ink, such as spaces, add nothing to the union, so a run made only
                // of them yields no box.
                QRectF ink;
                for (qsizetype g = 0; g < glyphs.size(); ++g)
                    ink |= font.boundingRect(glyphs[g]).translated(positions[g]);
                if (!ink.isEmpty())
                    m_changedBoxes.append(
                        ink.adjusted(-margin, -margin, margin, margin).translated(0, m_layouts.top(i)));
            }
        }
    }
}

int OutputTextContent::paragraphOf(qint64 renderedIndex) const
{
    if (m_records.isEmpty())
        return -1;
    // The last paragraph starting at or before the index.
    auto it = std::upper_bound(m_records.begin(), m_records.end(), renderedIndex,
                               [](qint64 value, const ParagraphRecord &r) { return value < r.start; });
    // With paragraphs starting at 0, 2 and 3, index 2 gives paragraph 1, and index 1, the line
    // feed, still gives paragraph 0.
    return std::max(0, int(it - m_records.begin()) - 1);
}

double OutputTextContent::caretCenterY(qint64 renderedIndex) const
{
    // Without a laid-out paragraph lineTop returns minus half a pitch, so the centre comes out as
    // 0.
    return lineTop(renderedIndex) + 0.5 * m_layouts.linePitch();
}

double OutputTextContent::lineTop(qint64 renderedIndex) const
{
    const int i = paragraphOf(renderedIndex);
    if (i < 0 || !m_layouts.contains(i))
        return -0.5 * m_layouts.linePitch();
    const QTextLayout &layout = m_layouts.layoutAt(i);
    // An index on the line feed after the paragraph lands on the paragraph's end, and thus on its
    // last line.
    const int local =
        int(std::clamp<qint64>(renderedIndex - m_records[i].start, 0, m_records[i].end - m_records[i].start));
    int line = 0;
    for (int l = 0; l < layout.lineCount(); ++l) {
        // The last line starting at or before the caret wins, so a caret at a soft wrap belongs to
        // the lower line: with lines starting at 0, 10 and 20, position 10 is on the second. The
        // top is then a multiple of the pitch, which relies on evenly spaced lines.
        if (layout.lineAt(l).textStart() <= local)
            line = l;
    }
    return m_layouts.top(i) + line * m_layouts.linePitch();
}

qint64 OutputTextContent::renderedPositionAt(const QPointF &point) const
{
    if (m_records.isEmpty())
        return 0;
    // Stopping 0.01 short of the bottom keeps a point below the text on the last line. The inner
    // max keeps the clamp's bounds in order when the height is 0.
    const double y = std::clamp(point.y(), 0.0, std::max(0.0, height() - 0.01));
    const int i = std::min(m_layouts.firstParagraphReaching(y), m_layouts.count() - 1);
    const QPointF local(std::clamp(point.x(), 0.0, m_layouts.width()), y - m_layouts.top(i));
    return m_records[i].start + m_layouts.positionAt(i, local);
}

const QImage &OutputTextContent::softShadowOf(int paragraph)
{
    auto found = m_shadows.find(paragraph);
    if (found != m_shadows.end())
        return found->second;
    // Blurred at half size (a soft shadow loses nothing), drawn back scaled up.
    const double pad = kShadowBlur * 2;
    // The padding leaves room for the blur to fade out on every side. A 600 by 80 paragraph with a
    // pad of 12 needs 624 by 104, so the image is 312 by 52.
    const QSize size(int(std::ceil((m_layouts.width() + 2 * pad) / 2)),
                     int(std::ceil((m_layouts.height(paragraph) + 2 * pad) / 2)));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before
        // blurAlpha changes the pixels.
        QPainter p(&image);
        p.scale(0.5, 0.5);
        const QTextLayout &layout = m_layouts.layoutAt(paragraph);
        drawGlyphRuns(p, layout, QPointF(pad, pad), 0, layout.text().size(), Qt::black);
    }
    // The radius is halved along with the image, so it has its full size again once scaled up.
    blurAlpha(image, kShadowBlur / 2);
    // Map entries do not move when others are added, so the returned reference holds until update
    // clears the cache.
    return m_shadows.emplace(paragraph, std::move(image)).first->second;
}

void OutputTextContent::paint(QPainter &painter, const QPointF &origin, const QRectF &area, bool softShadow)
{
    if (m_records.isEmpty() || area.isEmpty())
        return;
    // The area in text coordinates, widened by what a character may draw around its box.
    const QRectF reach = area.translated(-origin).adjusted(-m_inkReach, -m_inkReach, m_inkReach, m_inkReach);
    // Kept at 1 or more because the line numbers below are found by dividing by it.
    const double pitch = std::max(1.0, m_layouts.linePitch());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Glyphs may stand out of their line boxes (a line height near 1): one line more each way.
    for (int i = m_layouts.firstParagraphReaching(reach.top() - pitch);
         i < m_layouts.count() && m_layouts.top(i) < reach.bottom() + pitch; ++i) {
        const ParagraphRecord &record = m_records[i];
        const QTextLayout &layout = m_layouts.layoutAt(i);
        if (record.end == record.start || layout.lineCount() == 0)
            continue;
        const double paragraphTop = m_layouts.top(i);
        const QPointF at = origin + QPointF(0, paragraphTop);
        if (softShadow) {
            const QImage &shadow = softShadowOf(i);
            const double pad = kShadowBlur * 2;
            painter.setOpacity(kShadowOpacity);
            // The image is drawn at twice its size to undo the half scale, and moved back by the
            // pad so that its glyphs sit under the real ones, apart from the shadow offset.
            painter.drawImage(QRectF(at + kShadowOffset - QPointF(pad, pad), QSizeF(shadow.size()) * 2), shadow);
            painter.setOpacity(1);
        }
        // The characters of the lines that meet the area; the others draw nothing there.
        const int lastLine = layout.lineCount() - 1;
        const int firstMet = std::clamp(int(std::floor((reach.top() - paragraphTop) / pitch)) - 1, 0, lastLine);
        const int lastMet = std::clamp(int(std::floor((reach.bottom() - paragraphTop) / pitch)) + 1, 0, lastLine);
        const qint64 metStart = layout.lineAt(firstMet).textStart();
        const QTextLine end = layout.lineAt(lastMet);
        const qint64 metEnd = end.textStart() + end.textLength();
        const auto meets = [&](qint64 from, qint64 to) {
            for (const QRectF &box : lineGlyphBoxes(layout, int(from), int(to), paragraphTop)) {
                if (box.intersects(reach))
                    return true;
            }
            return false;
        };
        // The glyphs of [from, to) that can reach the area, drawn in their colour after their
        // outline shadows.
        const auto draw = [&](qint64 from, qint64 to, const QColor &color, const QList<TextShadow> &shadows) {
            // The runs are fetched once and used for both outlines and fill. The area is moved up
            // by paragraphTop because glyph positions are relative to the paragraph's layout.
            const QList<QGlyphRun> runs = glyphRunsNear(layout, from, to, reach.translated(0, -paragraphTop));
            // Outlines go down before the fill, otherwise they would cover the glyphs they
            // surround. Shadows with a blur are not drawn here.
            for (const TextShadow &s : shadows) {
                if (s.blurRadius <= 0)
                    drawRuns(painter, runs, at + s.offset, s.color);
            }
            drawRuns(painter, runs, at, color);
        };
        const qint64 shift = m_renderedShift[i];
        const qint64 logicalStart = record.start - shift;
        // Spans are sliced in logical indexes and then made local to the paragraph. With
        // logicalStart 10, a span [15, 20) becomes [5, 10), and is then cut to the lines that meet
        // the area.
        for (const StyledSpan &span : sliceSpans(m_spans, logicalStart, record.end - shift)) {
            const qint64 from = std::max(span.start - logicalStart, metStart);
            const qint64 to = std::min(span.end - logicalStart, metEnd);
            if (from < to && meets(from, to))
                draw(from, to, span.style.color.isValid() ? span.style.color : unreadTextColor(), span.style.shadows);
        }
        // Without any spans the loop above draws nothing, so the visible lines are drawn here in
        // the unread colour.
        if (m_spans.isEmpty())
            draw(metStart, metEnd, unreadTextColor(), {});
    }
    painter.restore();
}
