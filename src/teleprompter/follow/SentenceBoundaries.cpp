/*
 * Finds a sentence start by scanning backwards for a separator, then stepping forward over
 * whitespace.
 */
#include "teleprompter/follow/SentenceBoundaries.h"

#include <algorithm>

namespace {
bool isSentenceWhitespace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A line feed or one of "。！？.!?，、；：,;:". A switch: this runs over long runs of text.
bool isSentenceSeparator(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'.':
    case u'!':
    case u'?':
    case u',':
    case u';':
    case u':':
    case u'\u3001': // 、
    case u'\u3002': // 。
    case u'\uFF01': // ！
    case u'\uFF0C': // ，
    case u'\uFF1A': // ：
    case u'\uFF1B': // ；
    case u'\uFF1F': // ？
        return true;
    default:
        return false;
    }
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
    // An index at or past the end counts as the last character.
    const qint64 i = std::clamp<qint64>(charIndex, 0, length - 1);
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    // In "Hi. Yes", index 5 scans back to the full stop at 2, then skips the space at 3 and
    // returns 4. An index on whitespace after a separator can give a start beyond itself.
    for (qint64 d = i - 1; d >= 0; --d) {
        if (isSentenceSeparator(chars[d]))
            return skipWhitespaceFrom(text, d + 1);
    }
    return 0;
}
