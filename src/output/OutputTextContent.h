#pragma once
// The output window's text as laid out and highlighted. The layout is built once per content
// (text, breaks, spacing and policy, font size, line height, letter spacing, width, alignment,
// paragraph parameters); the reading states differ only in colour and shadows, so a frame with
// new indexes only rebuilds the few highlight spans and never lays the text out again.
// Coordinates: x from the text column's left edge, y from the top of the first line.
#include "output/OutputParagraphLayout.h"
#include "output/PrompterOutputRecords.h"
#include "teleprompter/layout/HighlightSpans.h"
#include "teleprompter/layout/ScriptParagraphLayouts.h"

#include <QImage>
#include <QPainter>
#include <map>

class OutputTextContent
{
public:
    // Lays the text out when the content changed; true when it did. style: prompterTextStyle of
    // the frame (its shadows are not drawn from here: see paint).
    bool update(const PrompterOutputFrameState &frame, const PrompterTextStyle &style, double width,
                const ParagraphLayoutSnapshot &snapshot);
    // The reading states of the frame's indexes, as spans of its text.
    void setHighlights(const PrompterOutputFrameState &frame, const PrompterTextStyle &style);
    // Boxes (text coordinates) around the pixels that the last setHighlights changed: the ink of
    // the glyphs whose colour or outline changed, one box per glyph run on a line (a band of whole
    // lines when the change spans many paragraphs); empty when it changed none. Meaningful when
    // the text was not laid out anew.
    const QList<QRectF> &changedHighlightBoxes() const { return m_changedBoxes; }

    bool isEmpty() const { return m_records.isEmpty(); }
    int relayoutCount() const { return m_relayouts; }
    const OutputParagraphLayout &paragraphLayout() const { return m_paragraphLayout; }
    const ScriptParagraphLayouts &layouts() const { return m_layouts; }
    const QString &renderedText() const { return m_rendered; }
    const QList<StyledSpan> &spans() const { return m_spans; }
    double height() const { return m_layouts.contentHeight(); }
    double linePitch() const { return m_layouts.linePitch(); }

    // The paragraph holding the rendered index (the earlier at a boundary).
    int paragraphOf(qint64 renderedIndex) const;
    // The middle of the line box that holds the caret before the rendered index (downstream).
    double caretCenterY(qint64 renderedIndex) const;
    // The top of that line box.
    double lineTop(qint64 renderedIndex) const;
    // The rendered index nearest to a point of the text (clamped into the text's box).
    qint64 renderedPositionAt(const QPointF &point) const;

    // Draws what falls into area (painter coordinates) with origin at the text's top left: every
    // glyph and shadow that can reach it, in the order a whole frame draws them, so pixels drawn
    // piece by piece equal the whole frame's. The caller clips to area.
    // softShadow: every glyph gets one black shadow (60 %, offset (0, 1), blur 6), rendered once
    // per paragraph and kept with the layout.
    void paint(QPainter &painter, const QPointF &origin, const QRectF &area, bool softShadow);

private:
    struct Key {
        QString text;
        QList<qint64> breaks;
        QList<qint64> spacing;
        ScriptParagraphSpacing policy;
        double fontSize, lineHeight, letterSpacing, width;
        PrompterTextAlign align;
        ParagraphLayoutSnapshot snapshot;
        friend bool operator==(const Key &, const Key &) = default;
    };
    const QImage &softShadowOf(int paragraph);
    // Adds the boxes of the changed rendered characters [first, end).
    void addChangedBoxes(qint64 first, qint64 end);

    std::optional<Key> m_key;
    OutputParagraphLayout m_paragraphLayout;
    QString m_rendered;
    QList<ParagraphRecord> m_records;
    // Per paragraph: its rendered start minus its logical start.
    QList<qint64> m_renderedShift;
    ScriptParagraphLayouts m_layouts;
    QList<StyledSpan> m_spans;
    QList<QRectF> m_changedBoxes;
    // How far a glyph's drawing (with its outline) may stand out of its box.
    double m_inkReach = 0;
    std::map<int, QImage> m_shadows;
    int m_relayouts = 0;
};
