/*
 * Builds the English lexicon's value type and its text form for logs. The map constructor first
 * packs the map into a table and then joins the table constructor, so lexicons from either source
 * hold the same kind of data.
 */
#include "language/lexicon/EnglishLexicon.h"

EnglishLexicon::EnglishLexicon() : m_version(QString::fromLatin1(noneLexiconVersion)) {}

EnglishLexicon::EnglishLexicon(QString version, PronunciationTable entries)
    : m_version(std::move(version)), m_entries(std::move(entries))
{
}

EnglishLexicon::EnglishLexicon(QString version, const EnglishPronunciationMap &entries)
    : EnglishLexicon(std::move(version), PronunciationTable(entries))
{
}

QString EnglishLexicon::toString() const
{
    return QStringLiteral("EnglishLexicon(%1, %2 entries)").arg(m_version).arg(m_entries.size());
}

QDebug operator<<(QDebug debug, const EnglishLexicon &lexicon)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << lexicon.toString();
    return debug;
}
