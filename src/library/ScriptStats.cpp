/*
 * Turns a script's text into the figures shown for it. One pass over the UTF-16 text counts words
 * and, apart from them, Han, kana and Hangul; the estimate divides each count by its own rate and
 * adds the results; the formatters split the seconds into minutes and a rest. No state is kept
 * between calls, so a changed text is scanned again from the start.
 */
#include "library/ScriptStats.h"

#include "core/CharacterClasses.h"

#include <QCoreApplication>
#include <cmath>

namespace {
bool isHangul(char16_t c)
{
    return c >= 0xAC00 && c <= 0xD7AF;
}
bool isJoiner(char16_t c)
{
    return c == u'\'' || c == u'\u2019' || c == u'-';
}

// The code point at i (a surrogate pair read as one), its length in code units, and
// whether it counts as a letter or digit of a word. Han, kana and Hangul never do: they
// are counted apart and separate words.
struct CodePoint {
    bool wordChar;
    int length;
};
// Needs i below the text's size. A surrogate without its partner falls through to the last return
// as one unit that is no letter, so a scan still moves on.
CodePoint codePointAt(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
        return {QChar::isLetterOrNumber(u), 2};
    }
    if (c < 0x80)
        return {isAsciiLetter(c) || isAsciiDigit(c), 1};
    if (isBmpHanIdeograph(c) || isKana(c) || isHangul(c))
        return {false, 1};
    return {QChar::isLetterOrNumber(char32_t(c)), 1};
}
} // namespace

// A word is counted at its first character, and inWord holds back further counts until something
// ends it. "don't 中文 x-" gives two words and two Han characters: the apostrophe has a letter after
// it, the last hyphen has nothing.
ReadingUnitCounts countReadingUnits(const QString &text)
{
    ReadingUnitCounts counts;
    const qsizetype size = text.size();
    bool inWord = false;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = text.at(i).unicode();
        if (isBmpHanIdeograph(c))
            ++counts.hanChars;
        else if (isKana(c))
            ++counts.kanaChars;
        else if (isHangul(c))
            ++counts.hangulSyllables;
        const CodePoint point = codePointAt(text, i);
        if (point.wordChar) {
            if (!inWord)
                ++counts.wordMatches;
            inWord = true;
        } else if (inWord && isJoiner(c) && i + 1 < size && codePointAt(text, i + 1).wordChar) {
            // A joiner between two runs keeps the word going.
        } else {
            // A joiner without a word character after it lands here too: in "a--b" the first
            // hyphen ends the word, so b starts a second one.
            inWord = false;
        }
        // A surrogate pair moves on by two, so its low half is not read again as a character of
        // its own.
        i += point.length;
    }
    return counts;
}

// Ten words and six Han characters give 4 + 1.5 = 5.5, so 6 seconds; a single word gives 0.4, so
// 0.
qint64 estimateReadingTime(const QString &text)
{
    const ReadingUnitCounts counts = countReadingUnits(text);
    const double seconds = double(counts.wordMatches) / 2.5 + double(counts.hanChars) / 4.0 +
                           double(counts.kanaChars) / 6.0 + double(counts.hangulSyllables) / 5.0;
    return qint64(std::round(seconds));
}

// 125 seconds become "2m 5s" in English, and 3725 become "62m 5s".
QString formatReadingTime(qint64 seconds, AppUiLanguage language)
{
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    switch (language) {
    case AppUiLanguage::simplifiedChinese:
    case AppUiLanguage::traditionalChinese:
        return minutes == 0 ? QStringLiteral("%1秒").arg(rest) : QStringLiteral("%1分%2秒").arg(minutes).arg(rest);
    case AppUiLanguage::japanese:
        return minutes == 0 ? QStringLiteral("%1秒").arg(rest) : QStringLiteral("%1分 %2秒").arg(minutes).arg(rest);
    case AppUiLanguage::english:
        break;
    }
    return minutes == 0 ? QStringLiteral("%1s").arg(rest) : QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}

QString formatCardReadingTime(qint64 seconds, AppUiLanguage language)
{
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    switch (language) {
    case AppUiLanguage::simplifiedChinese:
    case AppUiLanguage::traditionalChinese:
        return QStringLiteral("%1分%2秒").arg(minutes).arg(rest);
    case AppUiLanguage::japanese:
        return QStringLiteral("%1分 %2秒").arg(minutes).arg(rest);
    case AppUiLanguage::english:
        break;
    }
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}

// A final line feed opens one more line: "a\n" counts as two.
qint64 countEditorLines(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1;
}

// The language given here shapes only the time; the labels follow the translators installed at the
// time of the call.
QList<ScriptStatItem> editorStatItems(const QString &content, AppUiLanguage language)
{
    return {
        {QCoreApplication::translate("ScriptStats", "Characters"), QString::number(content.size()), std::nullopt},
        {QCoreApplication::translate("ScriptStats", "Lines"), QString::number(countEditorLines(content)), std::nullopt},
        {QCoreApplication::translate("ScriptStats", "Est. Time"),
         formatReadingTime(estimateReadingTime(content), language), std::nullopt},
    };
}
