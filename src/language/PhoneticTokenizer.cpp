/*
 * Scans text once from left to right and emits a key, its start offset and its source text for
 * each readable piece. Separators are skipped first, then runs of Latin units are taken whole, and
 * Chinese characters one at a time through the pinyin table. "Hi, 你" gives "hi" at 0 and "ni" at
 * 4.
 */
#include "language/PhoneticTokenizer.h"

#include "core/CharacterClasses.h"
#include "language/PinyinTable.h"
#include "language/TextRules.h"

bool isLatinWordUnit(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '\'';
}

bool isTokenPunctuation(char16_t c)
{
    static const QString set = QString::fromUtf16(u"，。！？；：、“”‘’（）【】《》,.!?;:()[]{}<>/-_=+~|#$%^&*\"@`…");
    return set.contains(QChar(c));
}

// One matching unit anywhere is enough; an empty text gives false.
bool PhoneticTokenizer::isLatinWordCharacter(const QString &text)
{
    for (QChar c : text) {
        if (isLatinWordUnit(c.unicode()))
            return true;
    }
    return false;
}

bool PhoneticTokenizer::isChineseIdeograph(const QString &text)
{
    for (QChar c : text) {
        if (isCjkUnifiedIdeograph(c.unicode()))
            return true;
    }
    return false;
}

QList<TokenizedWord> PhoneticTokenizer::tokenizeWordsAndPinyin(const QString &text) const
{
    QList<TokenizedWord> words;
    const qsizetype n = text.size();
    qsizetype j = 0;
    while (j < n) {
        const char16_t c = text.at(j).unicode();
        if (isPlatformWhiteSpace(c) || isTokenPunctuation(c)) {
            ++j;
            continue;
        }
        if (isLatinWordUnit(c)) {
            qsizetype end = j;
            while (end < n && isLatinWordUnit(text.at(end).unicode()))
                ++end;
            const QString run = text.mid(j, end - j);
            // The run is ASCII already, so lower-casing is all the key needs.
            const QString key = run.toLower();
            if (!key.isEmpty())
                words.append(TokenizedWord{key, int(j), run});
            j = end;
            continue;
        }
        if (isCjkUnifiedIdeograph(c)) {
            const QString key = QString::fromLatin1(pinyinSyllableFor(c)).toLower();
            // A character without a reading yields no word, so offsets may have gaps, but later
            // ones still point into the original text.
            if (!key.isEmpty())
                words.append(TokenizedWord{key, int(j), QString(QChar(c))});
            ++j;
            continue;
        }
        // Keeps the rare characters whose lower case is ASCII, such as the Kelvin sign.
        const QString key = QString(QChar(c)).toLower();
        if (isLatinWordCharacter(key))
            words.append(TokenizedWord{key, int(j), QString(QChar(c))});
        ++j;
    }
    return words;
}

// The tokenizer has no fields, so one instance can serve all callers.
const PhoneticTokenizer &PhoneticTokenizer::shared()
{
    static const PhoneticTokenizer tokenizer;
    return tokenizer;
}
