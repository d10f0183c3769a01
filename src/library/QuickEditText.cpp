/*
 * Finds a caret position by scanning back from an index to the nearest sentence end, then forward
 * over blanks.
 */
#include "library/QuickEditText.h"

#include <algorithm>

namespace {
bool isDelimiter(char16_t c)
{
    switch (c) {
    case u'.':
    case u'!':
    case u'?':
    case u';':
    case u'\u3002': // 。
    case u'\uFF01': // ！
    case u'\uFF1F': // ？
    case u'\uFF1B': // ；
    case u'\n':
        return true;
    default:
        return false;
    }
}

bool isSkipped(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}
} // namespace

qint64 QuickEdit::sentenceStartBefore(qint64 index, const QString &text)
{
    const qint64 length = text.size();
    if (length == 0)
        return 0;
    qint64 j = std::clamp<qint64>(index, 0, length);
    for (qint64 k = j - 1; k >= 0; --k) {
        if (isDelimiter(text.at(k).unicode())) {
            j = k + 1;
            break;
        }
    }
    // In "Hi. Yes" with index 6, the scan stops at the full stop (2), j becomes 3 and this loop
    // moves it to 4. Index 3 also gives 4, past the index itself.
    while (j < length && isSkipped(text.at(j).unicode()))
        ++j;
    return std::clamp<qint64>(j, 0, length);
}
