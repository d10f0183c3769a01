#include "language/japanese/JapaneseTokenizer.h"

#include "language/TextRules.h"
#include "language/japanese/JapaneseKana.h"

#include <QMutex>
#include <QMutexLocker>
#include <vector>

namespace {

// The first reading of a lexicon entry; an entry without readings counts as absent.
const QString *firstReading(const JapaneseReadingMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    if (found == map.cend() || found->isEmpty())
        return nullptr;
    return &found->first();
}

std::shared_ptr<const JapaneseTokenizer::LexiconIndex> buildLexiconIndex(const JapaneseReadingMap &words)
{
    auto index = std::make_shared<JapaneseTokenizer::LexiconIndex>();
    index->words = words;
    index->readingSet.reserve(words.size());
    int longest = 0;
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        longest = std::max(longest, int(it.key().size()));
        for (const QString &reading : it.value()) {
            if (reading.size() >= 2) {
                index->readingSet.insert(reading);
                longest = std::max(longest, int(reading.size()));
            }
        }
    }
    index->longestKey = std::min(longest, japaneseLongestMatch);
    return index;
}

// Indexes by the identity of their words map's data, held weakly.
std::shared_ptr<const JapaneseTokenizer::LexiconIndex> sharedLexiconIndex(const JapaneseReadingMap &words)
{
    static QMutex mutex;
    static std::vector<std::weak_ptr<const JapaneseTokenizer::LexiconIndex>> cache;
    {
        QMutexLocker lock(&mutex);
        std::erase_if(cache, [](const auto &entry) { return entry.expired(); });
        for (const auto &entry : cache) {
            if (auto index = entry.lock(); index && index->words.isSharedWith(words))
                return index;
        }
    }
    // Built outside the lock: another thread may build its own meanwhile, which only costs time.
    std::shared_ptr<const JapaneseTokenizer::LexiconIndex> index = buildLexiconIndex(words);
    QMutexLocker lock(&mutex);
    cache.push_back(index);
    return index;
}

qsizetype codePointLength(const QString &text, qsizetype p)
{
    if (isHighSurrogate(text.at(p).unicode()) && p + 1 < text.size() && isLowSurrogate(text.at(p + 1).unicode()))
        return 2;
    return 1;
}

} // namespace

JapaneseTokenizer::JapaneseTokenizer(std::optional<JapaneseLexicon> lexicon)
    : m_lexicon(std::move(lexicon)), m_lexiconMatches(m_lexicon && !japaneseLexiconIsEmpty(*m_lexicon))
{
}

const JapaneseTokenizer &JapaneseTokenizer::withoutLexicon()
{
    static const JapaneseTokenizer tokenizer;
    return tokenizer;
}

const JapaneseTokenizer::LexiconIndex &JapaneseTokenizer::index() const
{
    std::call_once(m_indexOnce, [this] {
        m_index = m_lexicon ? sharedLexiconIndex(m_lexicon->words()) : std::make_shared<const LexiconIndex>();
    });
    return *m_index;
}

const QSet<QString> &JapaneseTokenizer::lexiconReadingSet() const
{
    return index().readingSet;
}

QList<TokenizedWord> JapaneseTokenizer::tokenizeJapaneseText(const QString &text) const
{
    QList<TokenizedWord> tokens;
    const qsizetype n = text.size();
    const LexiconIndex *lexiconIndex = m_lexiconMatches ? &index() : nullptr;
    qsizetype p = 0;
    while (p < n) {
        const char16_t c = text.at(p).unicode();
        if (isPlatformWhiteSpace(c) || isTokenPunctuation(c)) {
            ++p;
            continue;
        }
        if (isLatinWordUnit(c)) {
            qsizetype end = p;
            while (end < n && isLatinWordUnit(text.at(end).unicode()))
                ++end;
            const QString run = text.mid(p, end - p);
            tokens.append(TokenizedWord{run.toLower(), int(p), run});
            p = end;
            continue;
        }
        const qsizetype single = codePointLength(text, p);
        if (lexiconIndex) {
            const JapaneseReadingMap &words = m_lexicon->words();
            const QString *reading = nullptr;
            qsizetype length = 0;
            for (qsizetype k = std::min<qsizetype>(lexiconIndex->longestKey, n - p); k >= 2 && !reading; --k) {
                // Never cut a surrogate pair.
                if (!isCodePointBoundary(text, p + k))
                    continue;
                const QString candidate = QString::fromRawData(text.constData() + p, k);
                if ((reading = firstReading(words, candidate))) {
                    length = k;
                } else {
                    const auto found = lexiconIndex->readingSet.constFind(candidate);
                    if (found != lexiconIndex->readingSet.cend()) {
                        reading = &*found;
                        length = k;
                    }
                }
            }
            if (!reading) {
                // The single character, a whole code point so that kanji beyond the BMP are found too.
                const QString candidate = QString::fromRawData(text.constData() + p, single);
                reading = firstReading(words, candidate);
                if (!reading)
                    reading = firstReading(m_lexicon->kanji(), candidate);
                length = single;
            }
            if (reading && !reading->isEmpty()) {
                tokens.append(TokenizedWord{*reading, int(p), text.mid(p, length)});
                p += length;
                continue;
            }
        }
        const QString character = text.mid(p, single);
        QString key = japaneseCharacterKey(character);
        if (!key.isEmpty())
            tokens.append(TokenizedWord{std::move(key), int(p), character});
        p += single;
    }
    return tokens;
}

QList<TokenizedWord> tokenizeJapaneseText(const JapaneseTokenizer &tokenizer, const QString &text)
{
    return tokenizer.tokenizeJapaneseText(text);
}
