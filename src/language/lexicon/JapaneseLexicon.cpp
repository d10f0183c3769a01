#include "language/lexicon/JapaneseLexicon.h"

JapaneseLexicon::JapaneseLexicon() : m_version(QString::fromLatin1(noneLexiconVersion)) {}

JapaneseLexicon::JapaneseLexicon(QString version, JapaneseReadingMap words, JapaneseReadingMap kanji)
    : m_version(std::move(version)), m_words(std::move(words)), m_kanji(std::move(kanji))
{
}

QString JapaneseLexicon::toString() const
{
    return QStringLiteral("JapaneseLexicon(%1, %2 words, %3 kanji)")
        .arg(m_version)
        .arg(m_words.size())
        .arg(m_kanji.size());
}

bool japaneseLexiconIsEmpty(const JapaneseLexicon &lexicon)
{
    return lexicon.words().isEmpty() && lexicon.kanji().isEmpty();
}

QDebug operator<<(QDebug debug, const JapaneseLexicon &lexicon)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << lexicon.toString();
    return debug;
}
