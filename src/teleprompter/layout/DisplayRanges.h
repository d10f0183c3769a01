#pragma once
// The reading position turned into what is drawn: the confirmed end snapped to whole words, a
// short reading span behind the recognised end, a predicted span of fixed lead ahead of it, and
// the character that follow scrolling keeps at the anchor line. Indices are UTF-16 offsets of
// the script text; none falls inside a surrogate pair.
#include "alignment/VisualFocusState.h"

#include <QString>

struct DisplayRanges {
    qint64 confirmedEnd = 0;
    qint64 readingStart = 0;
    qint64 partialEnd = 0;
    qint64 predictedEnd = 0;
    qint64 scrollAnchor = 0;

    friend bool operator==(const DisplayRanges &, const DisplayRanges &) = default;
    QString toString() const;
};

enum class CharState { confirmed, reading, predicted, unread };
QString toString(CharState state);

// How far ahead of the recognised end the highlight reaches: 56 for English, else 36.
qint64 predictedLeadChars(const QString &speechLanguage);

// i clamped to 0..length, moved one back when it would split a surrogate pair.
qint64 clampCharIndex(const QString &text, qint64 i);
// Letters a-z/A-Z, digits and the apostrophe; everything else is a word boundary.
bool isAsciiWordChar(QChar c);
bool isInsideAsciiWord(const QString &text, qint64 i);
qint64 snapToWordEnd(const QString &text, qint64 i);
qint64 snapToWordStart(const QString &text, qint64 i);

DisplayRanges computeDisplayRanges(const VisualFocusState &focus, const QString &speechLanguage, const QString &text,
                                   qint64 total);
