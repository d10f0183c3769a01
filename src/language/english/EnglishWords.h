#pragma once
// English words and how they sound: splitting text into words (contractions
// expanded, Latin-1 letters folded), a pronunciation key per word, and the
// price of a near miss between a script reading and a heard token.
//
// A key is the lexicon's ARPAbet pronunciation ("HH AH0 L OW1") when the
// lexicon has the word, else a spelling key "phonetic|soundex|skeleton"
// ("nat|n300|nt" for knight); only spelling keys contain "|".
#include "language/CompiledScript.h"
#include "language/lexicon/LexiconTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AlignmentLanguagePack;

struct EnglishWordSpan {
    QString text;
    int startChar = 0;
    int endChar = 0;

    bool operator==(const EnglishWordSpan &other) const = default;
};

// Matches of [A-Za-z0-9'’À-ÖØ-öø-ÿŒœ]+, each expanded into its words.
class EnglishWordSplitter
{
public:
    QList<EnglishWordSpan> split(const QString &text) const;
    static bool isWordCharacter(char16_t c);
};

// Word -> key. Copies share the entry table.
class EnglishPronouncer
{
public:
    EnglishPronouncer() = default;
    EnglishPronouncer(PronunciationTable entries, std::optional<QString> version);
    EnglishPronouncer(const QHash<QString, QString> &entries, std::optional<QString> version)
        : EnglishPronouncer(PronunciationTable(entries), std::move(version))
    {
    }

    const PronunciationTable &entries() const { return m_entries; }
    bool hasEntries() const { return m_hasEntries; }
    const std::optional<QString> &version() const { return m_version; }
    const EnglishWordSplitter &splitter() const { return m_splitter; }

private:
    PronunciationTable m_entries;
    bool m_hasEntries = false;
    std::optional<QString> m_version;
    EnglishWordSplitter m_splitter;
};

QList<EnglishWordSpan> splitEnglishWords(const QString &text);
QStringList expandContractions(const QString &word);
QString foldLatin1(const QString &text);

QList<TokenizedWord> pronounceEnglishWords(const EnglishPronouncer &pronouncer, const QString &text);
// The key, or the empty text when the word has no letters or digits.
QString pronounceEnglishWord(const EnglishPronouncer &pronouncer, const QString &word);

QString englishPhoneticKey(const QString &word);
QString soundexCode(const QString &text);
QString consonantSkeleton(const QString &text);

bool isConfusablePhonePair(const QString &a, const QString &b);
int editDistance(const QStringList &a, const QStringList &b);
QString stripStressDigits(const QString &phone);

// The English confusionCost; reads nearSoundCost from the pack's configuration.
std::optional<double> englishConfusionCost(const AlignmentLanguagePack &pack, const ReadingToken &reading,
                                           const AlignmentToken &heard);
