#pragma once
// The Chinese-to-pinyin table, generated at build time from the Unihan
// readings (tools/pinyin-gen): one toneless syllable per character, "v" for ü.

// The default reading of a code unit in U+4E00..U+9FFF (or U+3007), lower case
// and without tones; "" when the table has none.
const char *pinyinSyllableFor(char16_t unit);

// Names the data the table was generated from, e.g. "unihan-15.0.0".
const char *pinyinTableVersion();
