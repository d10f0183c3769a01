/*
 * Picks the version text for each language's pack: a lexicon that is present answers for itself,
 * and a null pointer selects the fallback, which differs per language.
 */
#include "language/lexicon/LexiconVersion.h"

#include "language/lexicon/EnglishLexicon.h"
#include "language/lexicon/JapaneseLexicon.h"

std::optional<QString> englishPackLexiconVersion(const EnglishLexicon *lexicon,
                                                 const std::optional<QString> &pronouncerVersion)
{
    if (lexicon)
        return lexicon->version();
    return pronouncerVersion;
}

QString japanesePackLexiconVersion(const JapaneseLexicon *lexicon)
{
    if (lexicon)
        return lexicon->version();
    return QString::fromLatin1(japaneseDictVersion);
}
