#pragma once
// The script text cut into styled spans by reading state (confirmed, reading, predicted,
// unread). Only a window of about fifty characters around the reading point is cut finely:
// before it one confirmed span, after it one unread span, so a long script costs a handful of
// spans per update. All functions are pure except those that read or write the engine's
// current text-style values.
#include "alignment/VisualFocusState.h"
#include "language/ScriptContent.h"
#include "teleprompter/layout/DisplayRanges.h"
#include "teleprompter/layout/PrompterTextStyle.h"

#include <QList>
#include <QTextLayout>

// Characters [start, end) of the text in one style. A span list never holds an empty span.
struct StyledSpan {
    qint64 start = 0;
    qint64 end = 0;
    PrompterTextStyle style;

    qint64 length() const { return end - start; }
    friend bool operator==(const StyledSpan &, const StyledSpan &) = default;
};

// One paragraph [start, end) of the text (its ending line feed excluded) and its spans.
struct StyledParagraph {
    qint64 start = 0;
    qint64 end = 0;
    QList<StyledSpan> spans;

    friend bool operator==(const StyledParagraph &, const StyledParagraph &) = default;
};

// A whole text with its base style and its spans (the root span of a prompter text).
struct HighlightedText {
    QString text;
    PrompterTextStyle style;
    QList<StyledSpan> children;

    friend bool operator==(const HighlightedText &, const HighlightedText &) = default;
};

// Shared style constants of the states.
QColor confirmedTextColor();
QColor predictedTextColor();
QColor unreadTextColor();
const QList<TextShadow> &predictedTextShadows();

PrompterTextStyle styleForCharState(CharState state, const PrompterTextStyle &base);

QList<StyledSpan> buildHighlightSpans(const PrompterTextStyle &base, const ScriptContent &content,
                                      const VisualFocusState &focus, bool highlightsOn, const QString &speechLanguage);

// The overlay prompter's entry: sets the engine's current font size and factor, clears its
// letter spacing, and highlights the whole text as one paragraph.
HighlightedText buildHighlightedText(PrompterTextStyleState &current, bool highlightsActivated, bool listening,
                                     qint64 locked, qint64 partial, qint64 predicted, const QString &text,
                                     double fontSize, double heightFactor, const QString &speechLanguage);

// The parts of the spans that lie inside [start, end), in order, with their styles.
QList<StyledSpan> sliceSpans(const QList<StyledSpan> &spans, qint64 start, qint64 end);
QList<StyledParagraph> splitSpansIntoParagraphs(const ScriptContent &content, const QList<StyledSpan> &spans);

// The base layer never shows predicted text (it shows as unread); the highlight layer shows
// everything predicted.
bool isPredictedStyle(const PrompterTextStyle &style);
StyledParagraph toBaseLayerSpan(const StyledParagraph &paragraph);
StyledParagraph toPredictedLayerSpan(const StyledParagraph &paragraph);

// The paragraph's spans as format ranges relative to the paragraph's start, for QTextLayout.
QList<QTextLayout::FormatRange> paragraphFormatRanges(const StyledParagraph &paragraph, double textScale = 1.0);
