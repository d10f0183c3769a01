#pragma once
// The script view's paragraphs laid out: one QTextLayout per paragraph record at the text
// column's width, in the base style's font (the reading states change only colours and shadows,
// never metrics), stacked at the line pitch. Lines sit in their boxes as in PrompterTextLayout.
// Coordinates: x from the column's left edge, y from the top of the first line.
//
// layout() lays out every paragraph at once. prepare() lays out none: a paragraph is laid out,
// with all before it (its top depends on them), the first time anything asks about it or about
// a height it reaches, so a long script shows without waiting for the paragraphs far below;
// layOutNext() lays out the rest a slice at a time. Every answer is the one a full layout gives.
//
// A paragraph keeps only its lines once laid out; its shaped glyphs (tens of bytes a character)
// are kept for the paragraphs last asked for through layoutAt(), glyphBoxes() or positionAt(),
// which is what a view draws, so a long script does not hold the glyphs of every paragraph.
#include "teleprompter/layout/ParagraphLayoutSnapshot.h"
#include "teleprompter/layout/PrompterLayoutParameters.h"
#include "teleprompter/layout/ScriptParagraphs.h"

#include <QFont>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>
#include <deque>
#include <memory>
#include <vector>

class ScriptParagraphLayouts
{
public:
    void layout(const QList<ParagraphRecord> &records, const PrompterTextStyle &style, double width,
                const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align);
    void prepare(const QList<ParagraphRecord> &records, const PrompterTextStyle &style, double width,
                 const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align);
    void clear();

    // Lays out the next paragraphs, at least one, until about `characters` more are laid out.
    void layOutNext(qint64 characters);
    // Lays out the paragraphs down to the first whose bottom is at or below y.
    void layOutReaching(double y) const { firstParagraphReaching(y); }
    bool isComplete() const { return m_paragraphs.size() == size_t(m_records.size()); }
    // The characters of the paragraphs not laid out yet.
    qint64 pendingCharacters() const { return m_characters - m_laidOutCharacters; }

    int count() const { return int(m_records.size()); }
    bool contains(int index) const { return index >= 0 && index < count(); }
    double linePitch() const { return m_pitch; }
    double width() const { return m_width; }
    // The whole column's height: lays out every paragraph.
    double contentHeight() const;
    // The column's height when complete; before that, the laid-out part's height and the rest
    // estimated from it (at least a line per paragraph).
    double estimatedContentHeight() const;
    double top(int index) const { return laidOut(index).top; }
    double height(int index) const { return laidOut(index).height; }
    qint64 start(int index) const { return m_records[index].start; }
    // The paragraph's layout, its glyphs kept while it is among the last paragraphs asked for.
    const QTextLayout &layoutAt(int index) const;

    // The first paragraph whose bottom is at or below y (binary search), count() when none.
    int firstParagraphReaching(double y) const;
    // Tight boxes of the paragraph-local characters [from, to): one per line fragment, glyph
    // ascent + descent high, in paragraph coordinates.
    QList<QRectF> glyphBoxes(int index, qint64 from, qint64 to) const;
    // The paragraph-local text position nearest to a point of the paragraph.
    qint64 positionAt(int index, const QPointF &point) const;

    // How many paragraphs keep their shaped glyphs: more than a screen shows at once.
    static constexpr int glyphKeepingParagraphs = 64;

private:
    struct Paragraph {
        double top = 0;
        double height = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    const Paragraph &laidOut(int index) const;
    void layOutOne() const;
    double laidOutHeight() const;
    void keepGlyphsOf(int index) const;

    QList<ParagraphRecord> m_records;
    QFont m_font;
    QTextOption m_option;
    double m_pitch = 0;
    double m_width = 0;
    qint64 m_characters = 0;
    // The laid-out paragraphs, always the first ones: filled on demand by the const queries.
    mutable std::vector<Paragraph> m_paragraphs;
    mutable qint64 m_laidOutCharacters = 0;
    // The paragraphs that keep their glyphs, the last one asked for first.
    mutable std::deque<int> m_glyphKeeping;
};
