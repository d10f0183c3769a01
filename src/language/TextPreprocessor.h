#pragma once
// Turns a script as typed or imported into the display text, its located words
// and paragraph breaks, plus the blank-line record of each displayed line.
#include "language/ChineseWordSegmenter.h"
#include "language/LeveledLogger.h"
#include "language/ScriptContent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised when located word offsets do not match the display text.
class ScriptWordValidationError : public std::runtime_error
{
public:
    explicit ScriptWordValidationError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct LineInfo {
    QString text;
    bool isBlank = false;
};

class TextPreprocessor
{
public:
    explicit TextPreprocessor(ChineseWordSegmenter &segmenter);

    // Throws ScriptWordValidationError when the words do not match the text.
    PreprocessedScript preprocessScriptText(const QString &text) const;
    QList<ScriptWord> locateScriptWords(const QString &displayText) const;
    void validateScriptWords(const QString &displayText, const QList<ScriptWord> &words) const;

private:
    ChineseWordSegmenter &m_segmenter;
    LeveledLogger m_logger;
};

// The single preprocessor of the process, over the single segmenter.
TextPreprocessor &textPreprocessorProvider();

QString normalizeLineEndings(const QString &text);
QString removeSoftHyphens(const QString &text);
QList<LineInfo> buildLineInfos(const QString &text);
QString buildDisplayText(const QList<LineInfo> &lines);
LineSpacingInfo buildLineSpacing(const QList<LineInfo> &lines);
QStringList splitCodePoints(const QString &line);
