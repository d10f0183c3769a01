#pragma once
// Splits Japanese text into kana keys. With a lexicon, lexicon words and kana
// spellings that are themselves lexicon readings become one token each
// (longest match, at most 16 UTF-16 units), and a single kanji takes its first
// reading; without one, every character is its own token (katakana folded to
// hiragana, kanji as written). Latin letter and digit runs are one token each.
#include "language/PhoneticTokenizer.h"
#include "language/lexicon/JapaneseLexicon.h"

#include <optional>

inline constexpr int japaneseLongestMatch = 16;

class JapaneseTokenizer : public PhoneticTokenizer
{
public:
    explicit JapaneseTokenizer(std::optional<JapaneseLexicon> lexicon = std::nullopt);

    const std::optional<JapaneseLexicon> &lexicon() const { return m_lexicon; }
    QList<TokenizedWord> tokenizeJapaneseText(const QString &text) const;

    // Every reading of the lexicon's words of two or more units; empty without
    // a lexicon. The lexicon holds it, so every tokeniser over copies of one
    // lexicon shares it.
    const LexiconTextSet &lexiconReadingSet() const;

    // The one tokeniser without a lexicon.
    static const JapaneseTokenizer &withoutLexicon();

private:
    std::optional<JapaneseLexicon> m_lexicon;
    bool m_lexiconMatches = false;
    // Longest candidate worth looking up (at most japaneseLongestMatch).
    int m_longestKey = 0;
};

QList<TokenizedWord> tokenizeJapaneseText(const JapaneseTokenizer &tokenizer, const QString &text);
