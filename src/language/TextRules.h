#pragma once
// Character classes and small text helpers shared by the language code. Several
// different white-space sets are in use on purpose; each has its own predicate.
#include <QChar>
#include <QString>

// Trimming and blank-line test of preprocessing: U+0009-000D, U+0020, U+00A0,
// U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF (not U+0085).
bool isLineWhiteSpace(char16_t unit);

// The platform trim set: the line set plus U+0085.
bool isPlatformWhiteSpace(char16_t unit);

// Gap classification of structural spans: U+0009, 000A, 000D, 0020, 00A0, 2000-200A, 3000.
bool isProjectionWhiteSpace(char16_t unit);

// Blank code units of isPunctuationOnly: 9, 10, 13, 32, 160, 0x3000.
bool isPunctuationBlank(char16_t unit);

// Trims the platform set at both ends (QString::trimmed would keep U+FEFF).
QString platformTrim(const QString &text);

// Lower-cases code point by code point with the simple one-to-one mapping, so
// positions in the result are positions in the input (full lower-casing turns
// "İ" into two code units).
QString lowerKeepingLength(const QString &text);

// A same-length copy with every lone surrogate replaced by U+FFFD: PCRE2 refuses
// a UTF-16 subject holding one.
QString regexSafe(const QString &text);

bool isHighSurrogate(char16_t unit);
bool isLowSurrogate(char16_t unit);

// True unless p falls between the two halves of a surrogate pair.
bool isCodePointBoundary(const QString &text, qsizetype p);
// The UTF-16 length of the code point at p: 2 for a surrogate pair, else 1.
qsizetype codePointLength(const QString &text, qsizetype p);

// $ € £ ¥ and the fullwidth ￥.
bool isCurrencySign(QChar c);

// The ECMAScript white-space class for use inside regular expression text.
inline constexpr char16_t kEcmaSpaceClassBody[] =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
