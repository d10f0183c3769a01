#pragma once
// The lexicon version a language pack reports; it is part of the compiled
// script's cache key, so a pack built with other dictionary data never reuses
// an index built with the old one.
#include <QString>
#include <optional>

class EnglishLexicon;
class JapaneseLexicon;

// English pack: its lexicon's version, else its pronouncer's (none when the
// pack was built without a lexicon).
std::optional<QString> englishPackLexiconVersion(const EnglishLexicon *lexicon,
                                                 const std::optional<QString> &pronouncerVersion);

// Japanese pack: its lexicon's version, else the dictionary's own version.
QString japanesePackLexiconVersion(const JapaneseLexicon *lexicon);
