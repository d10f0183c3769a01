#pragma once
// Splits text into pronunciation keys: one lower-case key per run of Latin
// letters, digits and apostrophes, one toneless pinyin syllable per Chinese
// character. The Japanese tokenizer builds on it.
#include "language/CompiledScript.h"

#include <QList>
#include <QString>

class PhoneticTokenizer
{
public:
    virtual ~PhoneticTokenizer() = default;

    virtual QList<TokenizedWord> tokenizeWordsAndPinyin(const QString &text) const;
    static bool isLatinWordCharacter(const QString &text);
    static bool isChineseIdeograph(const QString &text);

    static const PhoneticTokenizer &shared();
};

// The 48 characters the tokenisers skip (the ASCII apostrophe is not one).
bool isTokenPunctuation(char16_t unit);
// [A-Za-z0-9']
bool isLatinWordUnit(char16_t unit);
