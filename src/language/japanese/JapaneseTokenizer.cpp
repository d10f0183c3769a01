/*
 * Cuts text into tokens that carry a key for comparison, a position and the surface as written. A
 * single left-to-right scan skips separators, takes Latin runs whole, and offers the rest to the
 * lexicon before falling back to the key of one character. The lexicon is set at construction and
 * the scan keeps its progress in locals, so one call does not affect the next.
 */
#include "language/japanese/JapaneseTokenizer.h"

#include "language/TextRules.h"
#include "language/japanese/JapaneseKana.h"

namespace {

// The first reading of a lexicon entry; an entry without readings counts as absent.
std::optional<QStringView> firstReading(const ReadingTable &table, QStringView key)
{
    const qsizetype found = table.indexOf(key);
    if (found < 0 || table.valueCount(found) == 0)
        return std::nullopt;
    return table.valueAt(found, 0);
}

} // namespace

// The later initialisers read the member, since the parameter has been moved from, so m_lexicon
// must stay declared first. An empty lexicon turns lookups off but is still returned by lexicon().
JapaneseTokenizer::JapaneseTokenizer(std::optional<JapaneseLexicon> lexicon)
    : m_lexicon(std::move(lexicon)), m_lexiconMatches(m_lexicon && !japaneseLexiconIsEmpty(*m_lexicon)),
      m_longestKey(m_lexicon ? std::min(m_lexicon->longestEntry(), japaneseLongestMatch) : 0)
{
}

const JapaneseTokenizer &JapaneseTokenizer::withoutLexicon()
{
    static const JapaneseTokenizer tokenizer;
    return tokenizer;
}

const LexiconTextSet &JapaneseTokenizer::lexiconReadingSet() const
{
    static const LexiconTextSet none;
    return m_lexicon ? m_lexicon->wordReadings() : none;
}

QList<TokenizedWord> JapaneseTokenizer::tokenizeJapaneseText(const QString &text) const
{
    QList<TokenizedWord> tokens;
    const qsizetype n = text.size();
    const JapaneseLexicon *lexicon = m_lexiconMatches ? &*m_lexicon : nullptr;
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
        if (lexicon) {
            const ReadingTable &words = lexicon->words();
            std::optional<QStringView> reading;
            qsizetype length = 0;
            // Starts at the longest candidate that fits the remaining text and stops at the first
            // hit; single characters are left to the step below.
            for (qsizetype k = std::min<qsizetype>(m_longestKey, n - p); k >= 2 && !reading; --k) {
                // Never cut a surrogate pair.
                if (!isCodePointBoundary(text, p + k))
                    continue;
                const QStringView candidate(text.constData() + p, k);
                if ((reading = firstReading(words, candidate))) {
                    length = k;
                } else if (lexicon->wordReadings().contains(candidate)) {
                    // Text that already spells a known reading is its own key, so a written にほん
                    // gets the same key as 日本 when that is the word's first reading.
                    reading = candidate;
                    length = k;
                }
            }
            if (!reading) {
                // The single character, a whole code point so that kanji beyond the BMP are found too.
                const QStringView candidate(text.constData() + p, single);
                reading = firstReading(words, candidate);
                if (!reading)
                    reading = firstReading(lexicon->kanji(), candidate);
                length = single;
            }
            // An empty reading counts as no match, and the scan then moves on by one code point
            // only.
            if (reading && !reading->isEmpty()) {
                tokens.append(TokenizedWord{reading->toString(), int(p), text.mid(p, length)});
                p += length;
                continue;
            }
        }
        const QString character = text.mid(p, single);
        QString key = japaneseCharacterKey(character);
        // A character without a key yields no token but is still stepped over.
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
