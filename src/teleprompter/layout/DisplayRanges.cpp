/*
 * Turns the locked and recognised positions into the ranges to draw and the character to scroll
 * to. computeDisplayRanges clamps the positions, then passes them through the snapping helpers,
 * which build on clampCharIndex to keep surrogate pairs whole. The functions hold no state, so
 * equal input gives equal ranges.
 */
#include "teleprompter/layout/DisplayRanges.h"

#include <algorithm>

QString DisplayRanges::toString() const
{
    return QStringLiteral("DisplayRanges(confirmedEnd: %1, readingStart: %2, partialEnd: %3, predictedEnd: %4, "
                          "scrollAnchor: %5)")
        .arg(confirmedEnd)
        .arg(readingStart)
        .arg(partialEnd)
        .arg(predictedEnd)
        .arg(scrollAnchor);
}

QString toString(CharState state)
{
    switch (state) {
    case CharState::confirmed:
        return QStringLiteral("CharState.confirmed");
    case CharState::reading:
        return QStringLiteral("CharState.reading");
    case CharState::predicted:
        return QStringLiteral("CharState.predicted");
    case CharState::unread:
        return QStringLiteral("CharState.unread");
    }
    return QString();
}

qint64 predictedLeadChars(const QString &speechLanguage)
{
    // Tests the lower-cased prefix, so "EN" and "en-US" both get 56; an empty language gets 36.
    return speechLanguage.toLower().startsWith(QLatin1String("en")) ? 56 : 36;
}

qint64 clampCharIndex(const QString &text, qint64 i)
{
    const qint64 length = text.size();
    const qint64 j = std::clamp<qint64>(i, 0, length);
    if (j > 0 && j < length && text.at(j - 1).isHighSurrogate() && text.at(j).isLowSurrogate())
        return j - 1;
    return j;
}

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '\'';
}

bool isInsideAsciiWord(const QString &text, qint64 i)
{
    return i > 0 && i < text.size() && isAsciiWordChar(text.at(i - 1)) && isAsciiWordChar(text.at(i));
}

// Moves only an index with word characters on both sides: in "hello world", 2 becomes 5, while 5
// stays.
qint64 snapToWordEnd(const QString &text, qint64 i)
{
    qint64 j = clampCharIndex(text, i);
    if (!isInsideAsciiWord(text, j))
        return j;
    while (j < text.size() && isAsciiWordChar(text.at(j)))
        ++j;
    return j;
}

// Mirror of snapToWordEnd: in "hello world", 8 becomes 6, while 6 stays.
qint64 snapToWordStart(const QString &text, qint64 i)
{
    qint64 j = clampCharIndex(text, i);
    if (!isInsideAsciiWord(text, j))
        return j;
    while (j > 0 && isAsciiWordChar(text.at(j - 1)))
        --j;
    return j;
}

DisplayRanges computeDisplayRanges(const VisualFocusState &focus, const QString &speechLanguage, const QString &text,
                                   qint64 total)
{
    total = std::max<qint64>(total, 0);
    const qint64 lead = predictedLeadChars(speechLanguage);
    DisplayRanges r;
    const qint64 c = std::clamp<qint64>(focus.lockedCharIndex, 0, total);
    // Snapping forward can carry this past partialEnd: with both positions at 3 in "hello",
    // confirmedEnd is 5 and partialEnd 3. Users of the ranges must allow for that.
    r.confirmedEnd = snapToWordEnd(text, c);
    r.partialEnd = clampCharIndex(text, std::clamp<qint64>(focus.partialEndIndex, c, total));
    const qint64 m = clampCharIndex(text, std::clamp<qint64>(r.partialEnd + lead, r.partialEnd, total));
    r.predictedEnd = std::max(r.partialEnd, m);
    // Looks back six characters while script remains; once the locked position reaches the total,
    // there is no look-back.
    const qint64 back =
        focus.lockedCharIndex < total ? std::clamp<qint64>(r.partialEnd - 6, 0, r.partialEnd) : r.partialEnd;
    r.readingStart = std::min(r.confirmedEnd, snapToWordStart(text, back));
    // Seven tenths of the way into the predicted span, in integer arithmetic: partialEnd 110 and m
    // 166 give 110 + 392 / 10 = 149, then back to the word start.
    const qint64 s = r.partialEnd + (m - r.partialEnd) * 7 / 10;
    r.scrollAnchor = snapToWordStart(text, std::clamp<qint64>(s, 0, total));
    return r;
}
