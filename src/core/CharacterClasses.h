#pragma once
// What kind of character a code point is: ASCII letters and digits, and the Han and kana
// classes, each named after the Unicode blocks it covers. Every area asks here, so a count, a
// language guess and a tokeniser agree on what a Han character is.
#include <QString>
#include <QStringView>

// A closed range of code points.
struct CodePointRange {
    char32_t first;
    char32_t last;

    constexpr bool contains(char32_t c) const { return c >= first && c <= last; }
};

// The blocks the classes below are made of (Unicode's Blocks.txt).
inline constexpr CodePointRange cjkUnifiedIdeographsBlock{0x4E00, 0x9FFF};
inline constexpr CodePointRange cjkExtensionABlock{0x3400, 0x4DBF};
inline constexpr CodePointRange cjkCompatibilityIdeographsBlock{0xF900, 0xFAFF};
inline constexpr CodePointRange cjkCompatibilityIdeographsSupplementBlock{0x2F800, 0x2FA1F};
// The CJK blocks of plane 2 (the unified ideographs' extensions and the compatibility
// supplement), up to the last of them.
inline constexpr CodePointRange supplementaryIdeographsRange{0x20000, 0x2FA1F};
// Planes 2 and 3, the Supplementary and Tertiary Ideographic Planes: East Asian wide as a whole.
inline constexpr CodePointRange ideographicPlanesRange{0x20000, 0x3FFFD};
inline constexpr CodePointRange hiraganaBlock{0x3040, 0x309F};
inline constexpr CodePointRange katakanaBlock{0x30A0, 0x30FF};
inline constexpr CodePointRange katakanaPhoneticExtensionsBlock{0x31F0, 0x31FF};
// The unified ideographs of Unicode 1.1 to 4.0 (the Unified Repertoire and Ordering): the range
// the Chinese word list and the speaker-label patterns are written for.
inline constexpr CodePointRange unifiedRepertoireIdeographs{0x4E00, 0x9FA5};

constexpr bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}
constexpr bool isAsciiUpper(char32_t c)
{
    return c >= U'A' && c <= U'Z';
}
constexpr bool isAsciiLower(char32_t c)
{
    return c >= U'a' && c <= U'z';
}
constexpr bool isAsciiLetter(char32_t c)
{
    return isAsciiUpper(c) || isAsciiLower(c);
}
constexpr bool isAsciiDigit(QChar c)
{
    return isAsciiDigit(char32_t(c.unicode()));
}
constexpr bool isAsciiUpper(QChar c)
{
    return isAsciiUpper(char32_t(c.unicode()));
}
constexpr bool isAsciiLower(QChar c)
{
    return isAsciiLower(char32_t(c.unicode()));
}
constexpr bool isAsciiLetter(QChar c)
{
    return isAsciiLetter(char32_t(c.unicode()));
}
// A non-empty text of ASCII digits only.
bool isAsciiDigits(QStringView text);

// Han of the Basic Multilingual Plane: CJK Unified Ideographs, Extension A and the
// Compatibility Ideographs. The class counts, language guesses and kanji keys use.
constexpr bool isBmpHanIdeograph(char32_t c)
{
    return cjkExtensionABlock.contains(c) || cjkUnifiedIdeographsBlock.contains(c) ||
           cjkCompatibilityIdeographsBlock.contains(c);
}
// The CJK Unified Ideographs block alone (U+4E00..U+9FFF).
constexpr bool isCjkUnifiedIdeograph(char32_t c)
{
    return cjkUnifiedIdeographsBlock.contains(c);
}
// Han outside the Basic Multilingual Plane (plane 2's blocks).
constexpr bool isSupplementaryHanIdeograph(char32_t c)
{
    return supplementaryIdeographsRange.contains(c);
}
// Kana: the Hiragana, Katakana and Katakana Phonetic Extensions blocks.
constexpr bool isKana(char32_t c)
{
    return hiraganaBlock.contains(c) || katakanaBlock.contains(c) || katakanaPhoneticExtensionsBlock.contains(c);
}
// The Hiragana and Katakana blocks, without the phonetic extensions.
constexpr bool isHiraganaOrKatakanaBlock(char32_t c)
{
    return hiraganaBlock.contains(c) || katakanaBlock.contains(c);
}

// The range as it goes inside a QRegularExpression character class: "\x{4E00}-\x{9FA5}".
QString regexClassRange(CodePointRange range);
