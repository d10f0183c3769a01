#pragma once
// Joins script words that preprocessing cut apart back into one word: numbers
// with separators, amounts, clock times, fractions, contractions, spelled
// letters, English number phrases and Chinese numerals. Never fails; words
// whose offsets do not match the text pass through unchanged.
#include "language/ScriptContent.h"

#include <QList>
#include <QString>
#include <optional>

namespace ScriptWordMerger {

QList<ScriptWord> mergeScriptWords(const QString &text, const QList<ScriptWord> &words);
QList<ScriptWord> mergeNumberRuns(const QString &text, const QList<ScriptWord> &words);
bool canJoinAcrossSeparator(const QString &text, const ScriptWord &current, QChar separator, const ScriptWord &next,
                            const std::optional<ScriptWord> &afterNext);
ScriptWord attachPercentSign(const QString &text, const ScriptWord &word);
bool canJoinInRun(const QString &text, const ScriptWord &previous, const ScriptWord &next);
bool isMergeableRun(const QList<ScriptWord> &run);
bool isSimpleFraction(const QString &numerator, const QString &denominator);

} // namespace ScriptWordMerger
