#pragma once
// The Japanese pronunciation lexicon handed to the Japanese language pack:
// kana readings of words and of single kanji. Immutable; copies share the
// tables, so handing it around never copies the data.
#include <QDebug>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "language/lexicon/LexiconTable.h"

using JapaneseReadingMap = QHash<QString, QStringList>;

// The version the Japanese dictionary reports, also the Japanese pack's
// lexicon version when it has no lexicon.
inline constexpr char japaneseDictVersion[] = "unidic-lite-ja-1.0+kanjidic2-2026-10";
// Version of an empty lexicon (nothing loaded, or the load failed).
inline constexpr char noneLexiconVersion[] = "none";

class JapaneseLexicon
{
public:
    // The empty lexicon: version "none", no words, no kanji.
    JapaneseLexicon();
    JapaneseLexicon(QString version, const JapaneseReadingMap &words, const JapaneseReadingMap &kanji);
    JapaneseLexicon(QString version, ReadingTable words, ReadingTable kanji);
    // With the word readings already collected (wordReadingsOf(words)), as the generated file holds them.
    JapaneseLexicon(QString version, ReadingTable words, ReadingTable kanji, LexiconTextSet wordReadings);

    static JapaneseLexicon none() { return JapaneseLexicon(); }

    const QString &version() const { return m_version; }
    // word -> its kana readings, most common first
    const ReadingTable &words() const { return m_tables->words; }
    // single kanji -> its readings
    const ReadingTable &kanji() const { return m_tables->kanji; }
    // Every reading of two or more units of the words; copies of one lexicon share it.
    const LexiconTextSet &wordReadings() const { return m_tables->wordReadings; }
    // UTF-16 length of the longest word or word reading.
    int longestEntry() const { return m_tables->longestEntry; }

    friend bool operator==(const JapaneseLexicon &a, const JapaneseLexicon &b)
    {
        return a.m_version == b.m_version && a.words() == b.words() && a.kanji() == b.kanji();
    }
    QString toString() const;

private:
    struct Tables {
        ReadingTable words;
        ReadingTable kanji;
        LexiconTextSet wordReadings;
        int longestEntry = 0;
    };
    QString m_version;
    std::shared_ptr<const Tables> m_tables;
};

// The readings of two or more UTF-16 units among the words' readings.
LexiconTextSet wordReadingsOf(const ReadingTable &words);

// Both maps empty: the lexicon matches nothing.
bool japaneseLexiconIsEmpty(const JapaneseLexicon &lexicon);

QDebug operator<<(QDebug debug, const JapaneseLexicon &lexicon);
