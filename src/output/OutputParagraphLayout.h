#pragma once
// Where the output window's text gets blank lines: the frame's paragraph breaks, cleaned, each
// with the blank lines the paragraph spacing puts after it, and the mapping between positions
// of the frame's text ("logical") and of the text as displayed with those lines ("rendered").
#include "teleprompter/layout/PrompterLayoutParameters.h"

#include <QList>
#include <QString>

struct OutputParagraphLayout {
    // Strictly increasing, the last one the text length.
    QList<qint64> breaks;
    // One per break, the last 0.
    QList<qint64> extraNewlines;
    qint64 textLength = 0;

    friend bool operator==(const OutputParagraphLayout &, const OutputParagraphLayout &) = default;

    // The rendered text's length: the text and every extra line.
    qint64 renderedLength() const;
    // Clamped to 0..length; plus the lines inserted at every break before it.
    qint64 logicalToRendered(qint64 index) const;
    // Clamped to 0..renderedLength; a position inside inserted lines gives their break.
    qint64 renderedToLogical(qint64 index) const;
    // The text with the extra line feeds inserted at the breaks.
    QString renderedText(const QString &text) const;

    // Extra lines before entry j (prefix sums), filled by computeOutputParagraphLayout.
    QList<qint64> extraBefore;
};

OutputParagraphLayout computeOutputParagraphLayout(const QList<qint64> &paragraphBreaks,
                                                   const QList<qint64> &paragraphSpacing, ScriptParagraphSpacing policy,
                                                   qint64 textLength);
