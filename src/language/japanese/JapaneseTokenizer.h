#pragma once
// Splits Japanese text into kana keys. With a lexicon, lexicon words and kana
// spellings that are themselves lexicon readings become one token each
// (longest match, at most 16 UTF-16 units), and a single kanji takes its first
// reading; without one, every character is its own token (katakana folded to
// hiragana, kanji as written). Latin letter and digit runs are one token each.
#include "language/PhoneticTokenizer.h"
#include "language/lexicon/JapaneseLexicon.h"

#include <QSet>
#include <memory>
#include <mutex>
#include <optional>

inline constexpr int japaneseLongestMatch = 16;

class JapaneseTokenizer : public PhoneticTokenizer
{
public:
    explicit JapaneseTokenizer(std::optional<JapaneseLexicon> lexicon = std::nullopt);

    const std::optional<JapaneseLexicon> &lexicon() const { return m_lexicon; }
    QList<TokenizedWord> tokenizeJapaneseText(const QString &text) const;

    // Every reading of the lexicon's words of two or more units; empty without
    // a lexicon. Built on first use and shared by every tokeniser over the same
    // lexicon data (copies of one lexicon share their maps), so loading scripts
    // again with the app's dictionary does not rebuild it; dropped with the last
    // tokeniser that uses it.
    const QSet<QString> &lexiconReadingSet() const;

    // The one tokeniser without a lexicon.
    static const JapaneseTokenizer &withoutLexicon();

    struct LexiconIndex {
        // Holds the words map so that its data, the cache's key, stays alive with the index.
        JapaneseReadingMap words;
        QSet<QString> readingSet;
        // Longest candidate worth looking up (at most japaneseLongestMatch).
        int longestKey = 0;
    };

private:
    const LexiconIndex &index() const;

    std::optional<JapaneseLexicon> m_lexicon;
    bool m_lexiconMatches = false;
    mutable std::once_flag m_indexOnce;
    mutable std::shared_ptr<const LexiconIndex> m_index;
};

QList<TokenizedWord> tokenizeJapaneseText(const JapaneseTokenizer &tokenizer, const QString &text);
