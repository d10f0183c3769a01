#pragma once
// The English pronunciation lexicon handed to the English language pack:
// lower-case word -> ARPAbet pronunciation ("HH AH0 L OW1"). Immutable;
// copies share the table.
#include <QDebug>
#include <QHash>
#include <QString>

#include "language/lexicon/JapaneseLexicon.h" // noneLexiconVersion
#include "language/lexicon/LexiconTable.h"

using EnglishPronunciationMap = QHash<QString, QString>;

// The version the CMU dictionary reports.
inline constexpr char cmuDictVersion[] = "cmudict-0.7b";

class EnglishLexicon
{
public:
    // The empty lexicon: version "none", no entries.
    EnglishLexicon();
    EnglishLexicon(QString version, PronunciationTable entries);
    EnglishLexicon(QString version, const EnglishPronunciationMap &entries);

    static EnglishLexicon none() { return EnglishLexicon(); }

    const QString &version() const { return m_version; }
    const PronunciationTable &entries() const { return m_entries; }

    friend bool operator==(const EnglishLexicon &, const EnglishLexicon &) = default;
    QString toString() const;

private:
    QString m_version;
    PronunciationTable m_entries;
};

QDebug operator<<(QDebug debug, const EnglishLexicon &lexicon);
