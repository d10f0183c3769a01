#pragma once
// Where the quick editor puts its caret: the start of the sentence a reading position lies in.
// Its sentences end only at ".!?;" and their full-width forms, "。" and line feeds (commas do
// not end one), unlike the prompter's own sentence rule (teleprompter/follow/SentenceBoundaries.h).
#include <QString>

namespace QuickEdit {
// After the last delimiter before index (index clamped to the text), past spaces, tabs and line
// breaks; index itself when no delimiter lies before it.
qint64 sentenceStartBefore(qint64 index, const QString &text);
} // namespace QuickEdit
