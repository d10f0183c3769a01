/*
 * Classifies single UTF-16 units and offers helpers that trim, lower-case or repair text. The two
 * helpers that rewrite characters keep the length, so an offset found in their result can be used
 * directly on the input. Surrogate pairs are treated as one character throughout these helpers,
 * and a lone surrogate is handled as a single unit.
 */
#include "language/TextRules.h"

bool isLineWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isPlatformWhiteSpace(char16_t c)
{
    return c == 0x85 || isLineWhiteSpace(c);
}

bool isProjectionWhiteSpace(char16_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

bool isPunctuationBlank(char16_t c)
{
    return c == 9 || c == 10 || c == 13 || c == 32 || c == 160 || c == 0x3000;
}

// Text made up wholly of white space gives an empty string, because the second loop stops at
// start.
QString platformTrim(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPlatformWhiteSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isPlatformWhiteSpace(text.at(end - 1).unicode()))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

QString lowerKeepingLength(const QString &text)
{
    // Most words are lower case already (the segmenter's are): the text is copied only once a unit
    // changes. Units are read from the text, written to the copy.
    QString result = text;
    const char16_t *source = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *data = nullptr;
    const auto write = [&](qsizetype i, char16_t unit) {
        // The copy shares its buffer with the input until data() detaches it, so the source
        // pointer goes on reading the unchanged text.
        if (!data)
            data = reinterpret_cast<char16_t *>(result.data());
        data[i] = unit;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = source[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                write(i, c + 32);
            continue;
        }
        if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(source[i + 1])) {
            const char32_t code = QChar::surrogateToUcs4(c, source[i + 1]);
            const char32_t lowered = QChar::toLower(code);
            // A mapping that left the surrogate range would need one unit instead of two and shift
            // later positions, so such a character is left as it is.
            if (lowered != code && QChar::requiresSurrogates(lowered)) {
                write(i, QChar::highSurrogate(lowered));
                write(i + 1, QChar::lowSurrogate(lowered));
            }
            ++i;
            continue;
        }
        // A lone surrogate has no case and stays unchanged.
        if (QChar::isSurrogate(c))
            continue;
        const char32_t lowered = QChar::toLower(char32_t(c));
        // The reverse guard: a result needing two units does not fit in this one slot.
        if (lowered != c && !QChar::requiresSurrogates(lowered))
            write(i, char16_t(lowered));
    }
    return result;
}

// The first pass only looks for a lone surrogate, so well-formed text is returned without copying
// its characters. The second pass runs over the copy when one was found.
QString regexSafe(const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (!QChar::isSurrogate(data[i]))
            continue;
        if (isHighSurrogate(data[i]) && i + 1 < n && isLowSurrogate(data[i + 1])) {
            ++i;
            continue;
        }
        // Leaving early keeps i below n, which is how the test below knows that a repair is
        // needed.
        break;
    }
    if (i == n)
        return text;
    QString copy = text;
    char16_t *out = reinterpret_cast<char16_t *>(copy.data());
    for (i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(out[i]))
            continue;
        if (isHighSurrogate(out[i]) && i + 1 < n && isLowSurrogate(out[i + 1])) {
            ++i;
            continue;
        }
        // One unit replaces one unit, so match positions stay valid in the original text.
        out[i] = 0xFFFD;
    }
    return copy;
}

// Both ends of the text, and positions outside it, count as boundaries. For a pair at 0 and 1,
// only position 1 is not one.
bool isCodePointBoundary(const QString &text, qsizetype p)
{
    if (p <= 0 || p >= text.size())
        return true;
    return !(isHighSurrogate(text.at(p - 1).unicode()) && isLowSurrogate(text.at(p).unicode()));
}

// The position must lie inside the text, as the unit there is read without a check.
qsizetype codePointLength(const QString &text, qsizetype p)
{
    if (isHighSurrogate(text.at(p).unicode()) && p + 1 < text.size() && isLowSurrogate(text.at(p + 1).unicode()))
        return 2;
    return 1;
}

bool isCurrencySign(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'$' || u == u'€' || u == u'£' || u == u'¥' || u == u'￥';
}
