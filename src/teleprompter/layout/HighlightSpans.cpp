/*
 * Colours the script by reading position and prepares the result for text layout.
 * buildHighlightedText clamps the positions and calls buildHighlightSpans, which cuts the text
 * into styled spans using computeDisplayRanges. splitSpansIntoParagraphs deals those spans out to
 * paragraphs, and the layer functions restyle a paragraph for a base or a predicted layer.
 * paragraphFormatRanges finally converts to paragraph-local formats. Spans stay in text order with
 * script-wide offsets until that last step.
 */
#include "teleprompter/layout/HighlightSpans.h"

#include <algorithm>

QColor confirmedTextColor()
{
    return QColor(187, 222, 251, 199);
}

QColor predictedTextColor()
{
    return QColor(255, 245, 157, 255);
}

QColor unreadTextColor()
{
    return QColor(255, 255, 255, 209);
}

// Four unblurred copies, one pixel off in each direction, outline the glyphs; the fifth is a
// blurred shadow below. The list is built once and shared by reference.
const QList<TextShadow> &predictedTextShadows()
{
    static const QList<TextShadow> shadows{
        {QColor(0, 0, 0, 204), QPointF(0, 1), 0}, {QColor(0, 0, 0, 204), QPointF(0, -1), 0},
        {QColor(0, 0, 0, 204), QPointF(1, 0), 0}, {QColor(0, 0, 0, 204), QPointF(-1, 0), 0},
        {QColor(0, 0, 0, 170), QPointF(0, 2), 4},
    };
    return shadows;
}

// Confirmed and reading text look the same. Only the predicted case sets shadows; the others keep
// those of base, which matters to toBaseLayerSpan.
PrompterTextStyle styleForCharState(CharState state, const PrompterTextStyle &base)
{
    PrompterTextStyle style = base;
    style.weight = 600;
    switch (state) {
    case CharState::confirmed:
    case CharState::reading:
        style.color = confirmedTextColor();
        break;
    case CharState::predicted:
        style.color = predictedTextColor();
        style.shadows = predictedTextShadows();
        break;
    case CharState::unread:
        style.color = unreadTextColor();
        break;
    }
    return style;
}

// Fine cuts are made only from 50 characters before the reading start to 50 past the predicted
// end. With ranges 100, 100, 110 and 166 in 1000 characters, the spans are 0-50 and 50-100
// confirmed, 100-110 reading, 110-166 predicted, then 166-216 and 216-1000 unread.
QList<StyledSpan> buildHighlightSpans(const PrompterTextStyle &base, const ScriptContent &content,
                                      const VisualFocusState &focus, bool highlightsOn, const QString &speechLanguage)
{
    const QString &text = content.rawText;
    const qint64 n = text.size();
    QList<StyledSpan> spans;
    if (n == 0)
        return spans;
    const DisplayRanges r = computeDisplayRanges(focus, speechLanguage, text, n);
    const PrompterTextStyle unread = styleForCharState(CharState::unread, base);
    if (!highlightsOn) {
        spans.append({0, n, unread});
        return spans;
    }
    // confirmedEnd may lie past partialEnd after word snapping; the smaller value keeps the rest
    // of that word in the predicted colour.
    const qint64 d = std::min(r.confirmedEnd, r.partialEnd);
    qint64 ws = clampCharIndex(text, std::clamp<qint64>(r.readingStart - 50, 0, n));
    const qint64 we = clampCharIndex(text, std::clamp<qint64>(r.predictedEnd + 50, 0, n));
    const PrompterTextStyle confirmed = styleForCharState(CharState::confirmed, base);
    // readingStart exceeds neither confirmedEnd nor partialEnd, so everything before ws is
    // confirmed. Without such a stretch the window starts at 0, leaving no gap.
    if (d >= 1 && ws >= 1)
        spans.append({0, ws, confirmed});
    else
        ws = 0;

    qint64 tailStart = ws;
    if (ws < we) {
        qint64 cuts[] = {ws, d, r.readingStart, r.partialEnd, r.predictedEnd, we};
        for (qint64 &cut : cuts)
            cut = clampCharIndex(text, cut);
        // Positions often coincide, and removing duplicates after sorting prevents empty spans.
        std::sort(std::begin(cuts), std::end(cuts));
        const qint64 *cutsEnd = std::unique(std::begin(cuts), std::end(cuts));
        const PrompterTextStyle reading = styleForCharState(CharState::reading, base);
        const PrompterTextStyle predicted = styleForCharState(CharState::predicted, base);
        for (const qint64 *t = std::begin(cuts); t + 1 < cutsEnd; ++t) {
            const qint64 u = t[1];
            if (*t >= n)
                break;
            // No range boundary lies inside a piece, so its midpoint decides the style for the
            // whole of it. The tests run in order, so confirmed wins over reading.
            const qint64 w = (*t + u) / 2;
            const PrompterTextStyle *style = &unread;
            if (w < d)
                style = &confirmed;
            else if (r.readingStart <= w && w < r.partialEnd)
                style = &reading;
            else if (r.partialEnd <= w && w < r.predictedEnd)
                style = &predicted;
            spans.append({*t, std::min(u, n), *style});
        }
        tailStart = we;
    }
    if (tailStart < n)
        spans.append({tailStart, n, unread});
    return spans;
}

// Also changes the caller's style state: size and line height are stored and letter spacing is
// cleared, even for empty text, which returns without spans.
HighlightedText buildHighlightedText(PrompterTextStyleState &current, bool highlightsActivated, bool listening,
                                     qint64 locked, qint64 partial, qint64 predicted, const QString &text,
                                     double fontSize, double heightFactor, const QString &speechLanguage)
{
    current.currentPrompterFontSize = fontSize;
    current.currentPrompterLineHeight = heightFactor;
    current.currentPrompterLetterSpacing.reset();
    HighlightedText result{text, prompterTextStyle(current), {}};
    const qint64 n = text.size();
    if (n == 0)
        return result;
    const qint64 l = std::clamp<qint64>(locked, 0, n);
    // Each position is raised to at least the one before: locked 40 and partial 30 in 100
    // characters give 40 for both.
    const qint64 p = std::clamp<qint64>(partial, l, n);
    const qint64 q = std::clamp<qint64>(predicted, p, n);
    // A position past the start keeps the highlight on even when neither flag is set.
    const bool highlightsOn = highlightsActivated || listening || l >= 1 || p >= 1;
    result.children = buildHighlightSpans(result.style, ScriptContent{text, {}, {}}, VisualFocusState{l, p, q, n},
                                          highlightsOn, speechLanguage);
    return result;
}

namespace {
// Walks the spans from index `first`; returns the index where a later, further range may go on.
qsizetype appendSlice(const QList<StyledSpan> &spans, qsizetype first, qint64 start, qint64 end, QList<StyledSpan> &out)
{
    while (first < spans.size() && spans.at(first).end <= start)
        ++first;
    for (qsizetype i = first; i < spans.size(); ++i) {
        const StyledSpan &span = spans.at(i);
        const qint64 from = std::max(span.start, start);
        const qint64 to = std::min(span.end, end);
        if (from < to)
            out.append({from, to, span.style});
        if (span.end >= end)
            break;
    }
    // Gives back the first span that reaches beyond start, not the last one used, because a long
    // span may go on into the next paragraph.
    return first;
}
} // namespace

QList<StyledSpan> sliceSpans(const QList<StyledSpan> &spans, qint64 start, qint64 end)
{
    QList<StyledSpan> out;
    appendSlice(spans, 0, start, end, out);
    return out;
}

// Paragraphs leave out the newline that ends them: "ab\ncd" with a break at 3 gives 0-2 and 3-5.
// Text after the last break forms a final paragraph.
QList<StyledParagraph> splitSpansIntoParagraphs(const ScriptContent &content, const QList<StyledSpan> &spans)
{
    const QString &text = content.rawText;
    const qint64 n = text.size();
    QList<StyledParagraph> paragraphs;
    if (n == 0)
        return paragraphs;
    // The spans are in text order, so each paragraph goes on where the previous one stopped.
    qsizetype first = 0;
    auto paragraphOf = [&](qint64 start, qint64 end) {
        StyledParagraph paragraph{start, end, {}};
        first = appendSlice(spans, first, start, end, paragraph.spans);
        return paragraph;
    };
    qint64 previous = 0;
    for (int rawBreak : content.paragraphBreaks) {
        // Breaks that are out of order or too large are clamped, so paragraphs never overlap; a
        // repeated break gives an empty paragraph.
        const qint64 b = std::clamp<qint64>(rawBreak, previous, n);
        const qint64 end = (b > previous && text.at(b - 1) == QLatin1Char('\n')) ? b - 1 : b;
        paragraphs.append(paragraphOf(previous, end));
        previous = b;
    }
    if (previous < n)
        paragraphs.append(paragraphOf(previous, n));
    return paragraphs;
}

bool isPredictedStyle(const PrompterTextStyle &style)
{
    return style.color == predictedTextColor() && !style.shadows.isEmpty();
}

// Shows predicted spans as unread text and leaves the others untouched.
StyledParagraph toBaseLayerSpan(const StyledParagraph &paragraph)
{
    StyledParagraph out = paragraph;
    for (StyledSpan &span : out.spans) {
        if (isPredictedStyle(span.style)) {
            PrompterTextStyle base = span.style;
            // Needed because styleForCharState keeps the base shadows for unread text, so the
            // outline would otherwise remain.
            base.shadows.clear();
            span.style = styleForCharState(CharState::unread, base);
        }
    }
    return out;
}

// Restyles every span, not just the predicted ones, so the whole paragraph takes the predicted
// look.
StyledParagraph toPredictedLayerSpan(const StyledParagraph &paragraph)
{
    StyledParagraph out = paragraph;
    for (StyledSpan &span : out.spans)
        span.style = styleForCharState(CharState::predicted, span.style);
    return out;
}

QList<QTextLayout::FormatRange> paragraphFormatRanges(const StyledParagraph &paragraph, double textScale)
{
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(paragraph.spans.size());
    for (const StyledSpan &span : paragraph.spans)
        ranges.append(
            {int(span.start - paragraph.start), int(span.length()), prompterCharFormat(span.style, textScale)});
    return ranges;
}
