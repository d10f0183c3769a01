#pragma once
// Where the sentence around a character starts: after the last line feed or sentence/clause
// separator before it, with the following whitespace skipped. Indices are UTF-16 offsets.
#include <QString>

// j clamped to 0..length, then moved past spaces, tabs, carriage returns and line feeds.
qint64 skipWhitespaceFrom(const QString &text, qint64 j);
// The start of the sentence that holds charIndex; the character at charIndex itself never ends
// a sentence, so an index on a full stop gives the start of the sentence it ends.
qint64 sentenceStartBefore(const QString &text, qint64 charIndex);
