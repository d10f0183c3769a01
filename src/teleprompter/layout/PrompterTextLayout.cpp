/*
 * Lays out a text as one QTextLayout per paragraph, stacked from top to bottom on a fixed line
 * pitch, and answers position queries from the result. layout() rebuilds the paragraph list, the
 * text length and the pitch together, and the queries read all three, so it has to run first and
 * again after a change of text, width or style. Queries find the paragraph by binary search,
 * change to offsets relative to its start for QTextLayout, and add its top to get back to
 * whole-text coordinates.
 */
#include "teleprompter/layout/PrompterTextLayout.h"

#include <QTextOption>
#include <algorithm>

double prompterLayoutPitch(const PrompterTextStyle &style, const ParagraphLayoutSnapshot &snapshot)
{
    const double pitch = prompterLinePitch(style, snapshot.textScale);
    // The strut can raise the pitch but not lower it. A strut of 28 times 1.8 is 50.4, and at text
    // scale 1.5 it demands at least 75.6.
    return snapshot.strut ? std::max(pitch, snapshot.strut->pitch() * snapshot.textScale) : pitch;
}

QTextOption prompterTextOption(const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align)
{
    QTextOption option;
    // Breaks between words where possible and inside a word that is wider than the column, so no
    // line runs past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(snapshot.textDirection);
    // Without AlignAbsolute, left means the leading edge, so right-to-left text starts at the right.
    option.setAlignment(align == PrompterTextAlign::center ? Qt::AlignHCenter : Qt::AlignLeft);
    return option;
}

double layoutPrompterLines(QTextLayout &layout, double width, double pitch)
{
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const double ink = line.ascent() + line.descent();
        // Shares the space left by the glyphs in the ratio of ascent to descent: pitch 50 with
        // ascent 24 and descent 8 leaves 18, of which 13.5 goes above. When the glyphs are taller
        // than the pitch, the value is negative and the line moves up, so the pitch still holds. A
        // line without height would divide by zero.
        const double above = ink > 0 ? (pitch - ink) * line.ascent() / ink : 0;
        line.setPosition(QPointF(0, y + above));
        y += pitch;
    }
    layout.endLayout();
    // A paragraph takes up at least one pitch even if no line was created; height() applies the
    // same minimum.
    return std::max(y, pitch);
}

QList<QRectF> lineGlyphBoxes(const QTextLayout &layout, int from, int to, double top)
{
    QList<QRectF> boxes;
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        const int lineStart = line.textStart();
        // Cuts the range to this line: 5 to 20 on a line holding 10 to 18 leaves 10 to 18. Lines
        // outside the range end up with a >= b and are skipped.
        const int a = std::max(from, lineStart);
        const int b = std::min(to, lineStart + line.textLength());
        if (a >= b)
            continue;
        const double x1 = line.cursorToX(a);
        const double x2 = line.cursorToX(b);
        // In right-to-left text the later character has the smaller x, so the two are ordered to
        // keep the width from being negative.
        boxes.append(QRectF(QPointF(std::min(x1, x2), top + line.y()),
                            QPointF(std::max(x1, x2), top + line.y() + line.ascent() + line.descent())));
    }
    return boxes;
}

void PrompterTextLayout::layout(const HighlightedText &root, double width, const ParagraphLayoutSnapshot &snapshot,
                                PrompterTextAlign align)
{
    m_paragraphs.clear();
    const QString &text = root.text;
    m_textLength = text.size();
    // One pitch, taken from the base style, serves all paragraphs; height() and positionAt() rely
    // on that when they turn line counts into distances and back.
    m_pitch = prompterLayoutPitch(root.style, snapshot);
    const QFont font = prompterFont(root.style, snapshot.textScale);
    const QTextOption option = prompterTextOption(snapshot, align);
    const double lineWidth = std::max(0.0, width);

    // The spans as paragraphs, so each layout gets the formats of its own characters.
    QList<int> breaks;
    // Records the offset just after each line feed: "ab\ncd" gives 3.
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
        breaks.append(int(i + 1));
    const QList<StyledParagraph> paragraphs = splitSpansIntoParagraphs(ScriptContent{text, {}, breaks}, root.children);

    double top = 0;
    m_paragraphs.reserve(size_t(paragraphs.size()));
    for (const StyledParagraph &styled : paragraphs) {
        Paragraph paragraph;
        paragraph.start = styled.start;
        paragraph.end = styled.end;
        paragraph.top = top;
        // The layout holds only its own paragraph's characters, so its positions count from 0 and
        // not from the start of the text.
        paragraph.layout = std::make_unique<QTextLayout>(text.mid(styled.start, styled.end - styled.start), font);
        paragraph.layout->setTextOption(option);
        // Keeps the shaped text after endLayout, so the later cursor and box queries need not
        // shape it again.
        paragraph.layout->setCacheEnabled(true);
        if (!styled.spans.isEmpty())
            paragraph.layout->setFormats(paragraphFormatRanges(styled, snapshot.textScale));
        // Each top is the sum of the heights before it, which keeps the list in order for the
        // search by y.
        top += layoutPrompterLines(*paragraph.layout, lineWidth, m_pitch);
        m_paragraphs.push_back(std::move(paragraph));
    }
}

double PrompterTextLayout::height() const
{
    if (m_paragraphs.empty())
        return 0;
    const Paragraph &last = m_paragraphs.back();
    return last.top + std::max(1, last.layout->lineCount()) * m_pitch;
}

int PrompterTextLayout::paragraphIndexAt(qint64 index) const
{
    if (m_paragraphs.empty())
        return -1;
    // The first paragraph whose end is at or after the index.
    auto it = std::lower_bound(m_paragraphs.begin(), m_paragraphs.end(), index,
                               [](const Paragraph &p, qint64 i) { return p.end < i; });
    if (it == m_paragraphs.end())
        return int(m_paragraphs.size()) - 1;
    return int(it - m_paragraphs.begin());
}

int PrompterTextLayout::paragraphIndexAtY(double y) const
{
    if (m_paragraphs.empty())
        return -1;
    // Finds the first paragraph that starts below y and steps back one; a y above the text gives
    // the first paragraph.
    auto it = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), y,
                               [](double value, const Paragraph &p) { return value < p.top; });
    return it == m_paragraphs.begin() ? 0 : int(it - m_paragraphs.begin()) - 1;
}

const PrompterTextLayout::Paragraph *PrompterTextLayout::paragraphAt(qint64 index) const
{
    const int i = paragraphIndexAt(index);
    // The pointer is valid only until the next layout(), which clears the list.
    return i < 0 ? nullptr : &m_paragraphs.at(size_t(i));
}

QTextLine PrompterTextLayout::lineAt(const QTextLayout &layout, int position)
{
    // Downstream: a position at a line's end belongs to the next line when there is one.
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        // Rounding up is needed because low = mid would otherwise repeat forever once only two
        // lines remain. The layout must have at least one line, which caretOffset checks before
        // calling.
        const int mid = (low + high + 1) / 2;
        if (layout.lineAt(mid).textStart() <= position)
            low = mid;
        else
            high = mid - 1;
    }
    return layout.lineAt(low);
}

QList<QRectF> PrompterTextLayout::glyphBoxes(qint64 start, qint64 end) const
{
    QList<QRectF> boxes;
    start = std::clamp<qint64>(start, 0, m_textLength);
    end = std::clamp<qint64>(end, start, m_textLength);
    if (start >= end)
        return boxes;
    int index = paragraphIndexAt(start);
    // A range that starts on a line feed has nothing to show in that paragraph: in "ab\ncd", 2 to
    // 4 begins with the second one and boxes just the "c".
    if (index >= 0 && m_paragraphs.at(size_t(index)).end <= start)
        ++index;
    for (; index >= 0 && index < paragraphCount(); ++index) {
        const Paragraph &paragraph = m_paragraphs.at(size_t(index));
        if (paragraph.start >= end)
            break;
        const int from = int(std::max(start, paragraph.start) - paragraph.start);
        const int to = int(std::min(end, paragraph.end) - paragraph.start);
        // An empty paragraph inside the range contributes no box.
        if (from >= to)
            continue;
        boxes += lineGlyphBoxes(*paragraph.layout, from, to, paragraph.top);
    }
    return boxes;
}

QPointF PrompterTextLayout::caretOffset(qint64 index) const
{
    const Paragraph *paragraph = paragraphAt(std::clamp<qint64>(index, 0, m_textLength));
    if (!paragraph || paragraph->layout->lineCount() == 0)
        return QPointF();
    // An index beyond the text has selected the last paragraph, and this clamp puts the caret at
    // its end.
    const int position = int(std::clamp<qint64>(index - paragraph->start, 0, paragraph->end - paragraph->start));
    const QTextLine line = lineAt(*paragraph->layout, position);
    return QPointF(line.cursorToX(position), paragraph->top + line.y());
}

qint64 PrompterTextLayout::positionAt(const QPointF &point) const
{
    const int index = paragraphIndexAtY(point.y());
    if (index < 0)
        return 0;
    const Paragraph &paragraph = m_paragraphs.at(size_t(index));
    const QTextLayout &layout = *paragraph.layout;
    if (layout.lineCount() == 0)
        return paragraph.start;
    const int lineIndex = std::clamp(int((point.y() - paragraph.top) / m_pitch), 0, layout.lineCount() - 1);
    const int position = layout.lineAt(lineIndex).xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    return std::clamp<qint64>(paragraph.start + position, 0, m_textLength);
}
