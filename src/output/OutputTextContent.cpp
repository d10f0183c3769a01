#include "output/OutputTextContent.h"

#include "teleprompter/layout/GlyphPainting.h"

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
// The characters [first, last) whose style differs between two span lists of one text, or
// nothing. A list without spans draws every character unread.
std::optional<std::pair<qint64, qint64>> changedCharacters(const QList<StyledSpan> &before,
                                                           const QList<StyledSpan> &after, qint64 length)
{
    if (before.isEmpty() != after.isEmpty())
        return std::pair<qint64, qint64>(0, length);
    std::optional<std::pair<qint64, qint64>> changed;
    qsizetype i = 0, j = 0;
    qint64 position = 0;
    while (i < before.size() && j < after.size()) {
        const qint64 end = std::min(before[i].end, after[j].end);
        if (end > position && !(before[i].style == after[j].style)) {
            if (!changed)
                changed.emplace(position, end);
            changed->second = end;
        }
        position = end;
        if (before[i].end == end)
            ++i;
        if (after[j].end == end)
            ++j;
    }
    return changed;
}
} // namespace

bool OutputTextContent::update(const PrompterOutputFrameState &frame, const PrompterTextStyle &style, double width,
                               const ParagraphLayoutSnapshot &snapshot)
{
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
    for (const ParagraphRecord &record : m_records)
        m_renderedShift.append(record.start - m_paragraphLayout.renderedToLogical(record.start));
    m_layouts.layout(m_records, style, width, snapshot, frame.textAlign);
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
    const bool active =
        frame.isListening || frame.highlightsActivated || frame.lockedCharIndex > 0 || frame.partialEndIndex > 0;
    QList<StyledSpan> spans = buildHighlightSpans(style, content, focus, active, frame.speechLanguage);
    m_changedBand = QRectF();
    if (const auto changed = changedCharacters(m_spans, spans, length); changed && !m_records.isEmpty()) {
        const qint64 first = m_paragraphLayout.logicalToRendered(changed->first);
        const qint64 last = std::max(first, m_paragraphLayout.logicalToRendered(changed->second) - 1);
        const double top = lineTop(first);
        m_changedBand = QRectF(0, top, m_layouts.width(), lineTop(last) + m_layouts.linePitch() - top);
    }
    m_spans = std::move(spans);
}

int OutputTextContent::paragraphOf(qint64 renderedIndex) const
{
    if (m_records.isEmpty())
        return -1;
    // The last paragraph starting at or before the index.
    auto it = std::upper_bound(m_records.begin(), m_records.end(), renderedIndex,
                               [](qint64 value, const ParagraphRecord &r) { return value < r.start; });
    return std::max(0, int(it - m_records.begin()) - 1);
}

double OutputTextContent::caretCenterY(qint64 renderedIndex) const
{
    return lineTop(renderedIndex) + 0.5 * m_layouts.linePitch();
}

double OutputTextContent::lineTop(qint64 renderedIndex) const
{
    const int i = paragraphOf(renderedIndex);
    if (i < 0 || !m_layouts.isLaidOut(i))
        return -0.5 * m_layouts.linePitch();
    const QTextLayout &layout = m_layouts.layoutAt(i);
    const int local =
        int(std::clamp<qint64>(renderedIndex - m_records[i].start, 0, m_records[i].end - m_records[i].start));
    int line = 0;
    for (int l = 0; l < layout.lineCount(); ++l) {
        if (layout.lineAt(l).textStart() <= local)
            line = l;
    }
    return m_layouts.top(i) + line * m_layouts.linePitch();
}

qint64 OutputTextContent::renderedPositionAt(const QPointF &point) const
{
    if (m_records.isEmpty())
        return 0;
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
    const QSize size(int(std::ceil((m_layouts.width() + 2 * pad) / 2)),
                     int(std::ceil((m_layouts.height(paragraph) + 2 * pad) / 2)));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(0.5, 0.5);
        const QTextLayout &layout = m_layouts.layoutAt(paragraph);
        drawGlyphRuns(p, layout, QPointF(pad, pad), 0, layout.text().size(), Qt::black);
    }
    blurAlpha(image, kShadowBlur / 2);
    return m_shadows.emplace(paragraph, std::move(image)).first->second;
}

void OutputTextContent::paint(QPainter &painter, const QPointF &origin, double top, double bottom, bool softShadow)
{
    if (m_records.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = m_layouts.firstParagraphReaching(top); i < m_layouts.count() && m_layouts.top(i) < bottom; ++i) {
        const ParagraphRecord &record = m_records[i];
        if (record.end == record.start)
            continue;
        const QPointF at = origin + QPointF(0, m_layouts.top(i));
        const QTextLayout &layout = m_layouts.layoutAt(i);
        if (softShadow) {
            const QImage &shadow = softShadowOf(i);
            const double pad = kShadowBlur * 2;
            painter.setOpacity(kShadowOpacity);
            painter.drawImage(QRectF(at + kShadowOffset - QPointF(pad, pad), QSizeF(shadow.size()) * 2), shadow);
            painter.setOpacity(1);
        }
        const qint64 shift = m_renderedShift[i];
        const qint64 logicalStart = record.start - shift;
        for (const StyledSpan &span : sliceSpans(m_spans, logicalStart, record.end - shift)) {
            const qint64 from = span.start - logicalStart;
            for (const TextShadow &s : span.style.shadows) {
                if (s.blurRadius <= 0)
                    drawGlyphRuns(painter, layout, at + s.offset, from, span.length(), s.color);
            }
            drawGlyphRuns(painter, layout, at, from, span.length(),
                          span.style.color.isValid() ? span.style.color : unreadTextColor());
        }
        if (m_spans.isEmpty())
            drawGlyphRuns(painter, layout, at, 0, record.end - record.start, unreadTextColor());
    }
    painter.restore();
}
