#include "teleprompter/layout/ScriptParagraphLayouts.h"

#include "teleprompter/layout/PrompterTextLayout.h"

#include <algorithm>

void ScriptParagraphLayouts::layout(const QList<ParagraphRecord> &records, const PrompterTextStyle &style, double width,
                                    const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align)
{
    m_paragraphs.clear();
    m_width = std::max(0.0, width);
    m_pitch = prompterLayoutPitch(style, snapshot);
    const QFont font = prompterFont(style, snapshot.textScale);
    const QTextOption option = prompterTextOption(snapshot, align);
    double top = 0;
    m_paragraphs.reserve(size_t(records.size()));
    for (const ParagraphRecord &record : records) {
        Paragraph paragraph;
        paragraph.start = record.start;
        paragraph.top = top;
        paragraph.layout = std::make_unique<QTextLayout>(record.text, font);
        paragraph.layout->setTextOption(option);
        paragraph.layout->setCacheEnabled(true);
        paragraph.height = layoutPrompterLines(*paragraph.layout, m_width, m_pitch);
        top += paragraph.height;
        m_paragraphs.push_back(std::move(paragraph));
    }
}

void ScriptParagraphLayouts::clear()
{
    m_paragraphs.clear();
}

double ScriptParagraphLayouts::contentHeight() const
{
    return m_paragraphs.empty() ? 0.0 : m_paragraphs.back().top + m_paragraphs.back().height;
}

int ScriptParagraphLayouts::firstParagraphReaching(double y) const
{
    auto it = std::lower_bound(m_paragraphs.begin(), m_paragraphs.end(), y,
                               [](const Paragraph &p, double value) { return p.top + p.height < value; });
    return int(it - m_paragraphs.begin());
}

QList<QRectF> ScriptParagraphLayouts::glyphBoxes(int index, qint64 from, qint64 to) const
{
    if (!isLaidOut(index) || from >= to)
        return {};
    return lineGlyphBoxes(layoutAt(index), int(from), int(to), 0);
}

qint64 ScriptParagraphLayouts::positionAt(int index, const QPointF &point) const
{
    if (!isLaidOut(index))
        return 0;
    const QTextLayout &layout = layoutAt(index);
    if (layout.lineCount() == 0)
        return 0;
    const int lineIndex = std::clamp(int(point.y() / std::max(1.0, m_pitch)), 0, layout.lineCount() - 1);
    return layout.lineAt(lineIndex).xToCursor(point.x());
}
