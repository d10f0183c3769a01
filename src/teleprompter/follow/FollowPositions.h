#pragma once
// The text arithmetic of manual jumps: where a phrase starts, how far ahead the
// highlight predicts, where the next paragraph begins, and the initial lead.
#include "language/ScriptContent.h"

#include <QString>

// The index just after the nearest sentence, clause, newline or space mark before n
// (n itself when the mark is right before it); 0 for an empty text or n < 1.
qint64 phraseStartBefore(const QString &text, qint64 n);
// The first paragraph-break offset of the content greater than a, else the text length.
qint64 nextParagraphBreakAfter(const ScriptContent &content, qint64 a);
int scriptWordCount(const ScriptContent &content);
// About two or three seconds of speech ahead of a at the given rate (words per second),
// at least 48 characters for "en-US" speech and 20 otherwise, spilling at most 60
// (English) or 30 characters past the next paragraph break.
qint64 predictedIndexAfter(const ScriptContent &content, qint64 a, double wordsPerSecond, bool englishSpeech);
// About fifteen seconds of speech in characters: at the measured rate (4 words per second
// without one) and the script's characters per word (4 without words).
qint64 rewindDistance(qint64 textLength, int words, double wordsPerSecond);
// The predicted span of a freshly loaded or reset script.
qint64 initialPredictedLead(qint64 textLength, bool englishSpeech);
// round() with halves away from zero, as a whole number.
qint64 roundHalfAway(double value);
