#pragma once
// The script view's paragraphs laid out: one QTextLayout per paragraph record at the text
// column's width, in the base style's font (the reading states change only colours and shadows,
// never metrics), stacked at the line pitch. Lines sit in their boxes as in PrompterTextLayout.
// Coordinates: x from the column's left edge, y from the top of the first line.
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"
#include "teleprompter/layout/ScriptParagraphs.h"

#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <vector>

class ScriptParagraphLayouts
{
public:
    void layout(const QList<ParagraphRecord> &records, const PrompterTextStyle &style, double width,
                const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align);
    void clear();

    int count() const { return int(m_paragraphs.size()); }
    bool isLaidOut(int index) const { return index >= 0 && index < count(); }
    double linePitch() const { return m_pitch; }
    double width() const { return m_width; }
    double contentHeight() const;
    double top(int index) const { return m_paragraphs[size_t(index)].top; }
    double height(int index) const { return m_paragraphs[size_t(index)].height; }
    qint64 start(int index) const { return m_paragraphs[size_t(index)].start; }
    const QTextLayout &layoutAt(int index) const { return *m_paragraphs[size_t(index)].layout; }

    // The first paragraph whose bottom is at or below y (binary search), count() when none.
    int firstParagraphReaching(double y) const;
    // Tight boxes of the paragraph-local characters [from, to): one per line fragment, glyph
    // ascent + descent high, in paragraph coordinates.
    QList<QRectF> glyphBoxes(int index, qint64 from, qint64 to) const;
    // The paragraph-local text position nearest to a point of the paragraph.
    qint64 positionAt(int index, const QPointF &point) const;

private:
    struct Paragraph {
        qint64 start = 0;
        double top = 0;
        double height = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    std::vector<Paragraph> m_paragraphs;
    double m_pitch = 0;
    double m_width = 0;
};
