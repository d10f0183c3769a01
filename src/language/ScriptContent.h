#pragma once
// The preprocessed script: display text, located words and paragraph breaks.
#include <QDebug>
#include <QHashFunctions>
#include <QList>
#include <QString>

struct ScriptWord {
    QString text;
    int startCharIndex = 0;
    int endCharIndex = 0;
    int paragraphIndex = 0;
    int wordIndex = 0;

    bool operator==(const ScriptWord &other) const = default;
    QString toString() const;
};
// A script's word list grows by moving its memory, not each word (100k words on opening).
Q_DECLARE_TYPEINFO(ScriptWord, Q_RELOCATABLE_TYPE);

size_t qHash(const ScriptWord &word, size_t seed = 0);
QDebug operator<<(QDebug debug, const ScriptWord &word);

struct ScriptContent {
    QString rawText;
    QList<ScriptWord> words;
    QList<int> paragraphBreaks;

    bool operator==(const ScriptContent &other) const = default;
    QString toString() const;
};

size_t qHash(const ScriptContent &content, size_t seed = 0);
QDebug operator<<(QDebug debug, const ScriptContent &content);

struct LineSpacing {
    int lineOrdinal = 0;
    int blankLinesBefore = 0;
    bool operator==(const LineSpacing &other) const = default;
};

struct LineSpacingInfo {
    QList<LineSpacing> lines;
    bool operator==(const LineSpacingInfo &other) const = default;
};

struct PreprocessedScript {
    ScriptContent content;
    LineSpacingInfo lineSpacing;
};
