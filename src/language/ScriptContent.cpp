/*
 * Gives script words and whole scripts a readable text form, a hash and debug output. The script's
 * forms build on the word's: its text joins the text of its words, and its hash folds in theirs.
 */
#include "language/ScriptContent.h"

#include <QStringList>

QString ScriptWord::toString() const
{
    // The arg calls bind to the second literal alone, so a %1 inside the word's own text is
    // printed as it stands.
    return QStringLiteral("ScriptWord(text: ") + text +
           QStringLiteral(", startCharIndex: %1, endCharIndex: %2, paragraphIndex: %3, wordIndex: %4)")
               .arg(startCharIndex)
               .arg(endCharIndex)
               .arg(paragraphIndex)
               .arg(wordIndex);
}

size_t qHash(const ScriptWord &word, size_t seed)
{
    return qHashMulti(seed, QStringLiteral("ScriptWord"), word.text, word.startCharIndex, word.endCharIndex,
                      word.paragraphIndex, word.wordIndex);
}

QDebug operator<<(QDebug debug, const ScriptWord &word)
{
    // Restores the caller's quoting on return; without it noquote would stay on for later output.
    QDebugStateSaver saver(debug);
    debug.noquote() << word.toString();
    return debug;
}

QString ScriptContent::toString() const
{
    QStringList wordTexts;
    for (const ScriptWord &word : words)
        wordTexts << word.toString();
    QStringList breakTexts;
    for (int offset : paragraphBreaks)
        breakTexts << QString::number(offset);
    return QStringLiteral("ScriptContent(rawText: ") + rawText + QStringLiteral(", words: [") +
           wordTexts.join(QStringLiteral(", ")) + QStringLiteral("], paragraphBreaks: [") +
           breakTexts.join(QStringLiteral(", ")) + QStringLiteral("])");
}

size_t qHash(const ScriptContent &content, size_t seed)
{
    // Covers the same fields as the defaulted equality, so equal scripts hash alike; each result
    // seeds the next step.
    seed = qHashMulti(seed, QStringLiteral("ScriptContent"), content.rawText);
    seed = qHashRange(content.words.cbegin(), content.words.cend(), seed);
    return qHashRange(content.paragraphBreaks.cbegin(), content.paragraphBreaks.cend(), seed);
}

QDebug operator<<(QDebug debug, const ScriptContent &content)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << content.toString();
    return debug;
}
