#pragma once
// The reading position of the teleprompter: the end of the confirmed text, the end of
// the text the latest recognition result reached, a short way ahead of that, and the
// script length. Offsets are UTF-16 code units of the prepared script text.
#include <QDebug>
#include <QHashFunctions>
#include <QString>

struct VisualFocusState {
    qint64 lockedCharIndex = 0;
    qint64 partialEndIndex = 0;
    qint64 predictedCharIndex = 0;
    qint64 totalChars = 0;

    friend bool operator==(const VisualFocusState &, const VisualFocusState &) = default;
    QString toString() const;
};

size_t qHash(const VisualFocusState &state, size_t seed = 0);
QDebug operator<<(QDebug debug, const VisualFocusState &state);
