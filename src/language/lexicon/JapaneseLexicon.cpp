/*
 * Gathers the words, the kanji and the derived word readings into one immutable block that copies
 * of a lexicon share. The constructors funnel into the last one, which also measures the longest
 * entry.
 */
#include "language/lexicon/JapaneseLexicon.h"

JapaneseLexicon::JapaneseLexicon()
    : JapaneseLexicon(QString::fromLatin1(noneLexiconVersion), ReadingTable(), ReadingTable())
{
}

JapaneseLexicon::JapaneseLexicon(QString version, const JapaneseReadingMap &words, const JapaneseReadingMap &kanji)
    : JapaneseLexicon(std::move(version), ReadingTable(words), ReadingTable(kanji))
{
}

// The words are copied here, not moved: the order in which arguments are evaluated is not fixed,
// so a move could empty the table before wordReadingsOf reads it.
JapaneseLexicon::JapaneseLexicon(QString version, ReadingTable words, ReadingTable kanji)
    : JapaneseLexicon(std::move(version), words, std::move(kanji), wordReadingsOf(words))
{
}

JapaneseLexicon::JapaneseLexicon(QString version, ReadingTable words, ReadingTable kanji, LexiconTextSet wordReadings)
    : m_version(std::move(version))
{
    // Both scans must run before the tables are moved into the shared block below. A longest word
    // of 2 units with a longest reading of 5 gives 5; kanji keys do not count.
    int longest = 0;
    for (qsizetype k = 0; k < words.size(); ++k)
        longest = std::max(longest, int(words.keyAt(k).size()));
    for (qsizetype k = 0; k < wordReadings.size(); ++k)
        longest = std::max(longest, int(wordReadings.keyAt(k).size()));
    m_tables =
        std::make_shared<const Tables>(Tables{std::move(words), std::move(kanji), std::move(wordReadings), longest});
}

LexiconTextSet wordReadingsOf(const ReadingTable &words)
{
    // The set folds together readings that several words share.
    QSet<QString> readings;
    for (qsizetype k = 0; k < words.size(); ++k) {
        for (qsizetype j = 0; j < words.valueCount(k); ++j) {
            const QStringView reading = words.valueAt(k, j);
            if (reading.size() >= 2)
                readings.insert(reading.toString());
        }
    }
    return LexiconTextSet(readings);
}

QString JapaneseLexicon::toString() const
{
    return QStringLiteral("JapaneseLexicon(%1, %2 words, %3 kanji)")
        .arg(m_version)
        .arg(words().size())
        .arg(kanji().size());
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
