#pragma once
// The Japanese pronunciation lexicon handed to the Japanese language pack:
// kana readings of words and of single kanji. Immutable; copies share the
// maps (Qt implicit sharing), so handing it around never copies the data.
#include <QDebug>
#include <QHash>
#include <QString>
#include <QStringList>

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
    JapaneseLexicon(QString version, JapaneseReadingMap words, JapaneseReadingMap kanji);

    static JapaneseLexicon none() { return JapaneseLexicon(); }

    const QString &version() const { return m_version; }
    // word -> its kana readings, most common first
    const JapaneseReadingMap &words() const { return m_words; }
    // single kanji -> its readings
    const JapaneseReadingMap &kanji() const { return m_kanji; }

    friend bool operator==(const JapaneseLexicon &, const JapaneseLexicon &) = default;
    QString toString() const;

private:
    QString m_version;
    JapaneseReadingMap m_words;
    JapaneseReadingMap m_kanji;
};

// Both maps empty: the lexicon matches nothing.
bool japaneseLexiconIsEmpty(const JapaneseLexicon &lexicon);

QDebug operator<<(QDebug debug, const JapaneseLexicon &lexicon);
