/*
 * Finds where the sentence or clause around an index begins, by scanning back to a separator and
 * then forward over whitespace.
 */
#include "teleprompter/SentenceBoundaries.h"

#include <algorithm>

namespace {
bool isSentenceWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isSentenceSeparator(QChar c)
{
    static const QString separators = QStringLiteral("。！？.!?，、；：,;:");
    return c == u'\n' || separators.contains(c);
}
} // namespace

qint64 skipWhitespaceFrom(const QString &text, qint64 j)
{
    const qint64 length = text.size();
    j = std::clamp<qint64>(j, 0, length);
    while (j < length && isSentenceWhitespace(text.at(j)))
        ++j;
    return j;
}

qint64 sentenceStartBefore(const QString &text, qint64 charIndex)
{
    const qint64 length = text.size();
    if (length == 0)
        return 0;
    // A separator at the index itself is not considered, as the scan starts one before it. The
    // result may lie past the index: in "Hi. Yes", index 5 gives 4, and so does index 3.
    const qint64 i = std::clamp<qint64>(charIndex, 0, length - 1);
    for (qint64 d = i - 1; d >= 0; --d) {
        if (isSentenceSeparator(text.at(d)))
            return skipWhitespaceFrom(text, d + 1);
    }
    return 0;
}
