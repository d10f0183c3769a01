#pragma once
// A whole prompter text laid out as one painter over it would lay it out: one QTextLayout per
// paragraph (a line feed ends a paragraph), lines broken at the given width and stacked at the
// line pitch (size x factor x text scale, at least the strut's). The glyphs sit in each line box
// with the extra leading shared above and below in proportion to ascent and descent.
// Coordinates are relative to the top left of the text: y = 0 is the top of the first line.
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"

#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

// The line pitch of the style at the snapshot's text scale, at least the snapshot's strut.
double prompterLayoutPitch(const PrompterTextStyle &style, const ParagraphLayoutSnapshot &snapshot);
// Paragraph options: wrapping at words (anywhere when a word is too long), the snapshot's
// direction, the alignment.
QTextOption prompterTextOption(const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align);
// Lays out one paragraph's lines at the width, one per pitch, the glyphs placed in each line box
// as described above; returns the paragraph's height (at least one pitch).
double layoutPrompterLines(QTextLayout &layout, double width, double pitch);
// Tight boxes of the layout-local characters [from, to), one per line fragment, moved down by top.
QList<QRectF> lineGlyphBoxes(const QTextLayout &layout, int from, int to, double top);

class PrompterTextLayout
{
public:
    PrompterTextLayout() = default;
    PrompterTextLayout(PrompterTextLayout &&) noexcept = default;
    PrompterTextLayout &operator=(PrompterTextLayout &&) noexcept = default;

    void layout(const HighlightedText &root, double width, const ParagraphLayoutSnapshot &snapshot,
                PrompterTextAlign align = PrompterTextAlign::start);

    qint64 textLength() const { return m_textLength; }
    double linePitch() const { return m_pitch; }
    double height() const;
    int paragraphCount() const { return int(m_paragraphs.size()); }
    const QTextLayout &paragraphLayout(int index) const { return *m_paragraphs.at(size_t(index)).layout; }
    double paragraphTop(int index) const { return m_paragraphs.at(size_t(index)).top; }
    qint64 paragraphStart(int index) const { return m_paragraphs.at(size_t(index)).start; }
    qint64 paragraphEnd(int index) const { return m_paragraphs.at(size_t(index)).end; }

    // The paragraph whose [start, end] holds the index (the earlier one at a boundary), -1 when empty.
    int paragraphIndexAt(qint64 index) const;
    // The paragraph that holds the height y (the first for y above it, the last below it).
    int paragraphIndexAtY(double y) const;

    // Tight boxes of the characters [start, end), one per line fragment: the ink height of the
    // line (ascent + descent, no leading) and the advance of the characters.
    QList<QRectF> glyphBoxes(qint64 start, qint64 end) const;
    // The caret before the character at index (downstream: at a line break, the next line's
    // start): x, and the top of that line's glyphs.
    QPointF caretOffset(qint64 index) const;
    // The text position nearest to the point.
    qint64 positionAt(const QPointF &point) const;

private:
    struct Paragraph {
        qint64 start = 0;
        qint64 end = 0;
        double top = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    const Paragraph *paragraphAt(qint64 index) const;
    static QTextLine lineAt(const QTextLayout &layout, int position);

    std::vector<Paragraph> m_paragraphs;
    qint64 m_textLength = 0;
    double m_pitch = 0;
};
