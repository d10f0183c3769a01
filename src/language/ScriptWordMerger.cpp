/*
 * Rejoins neighbouring words in two passes. The first grows a word to the right while the single
 * character before the next word fits a separator rule, or while Latin letters touch, and then
 * takes in a percent sign. The second works on that result and joins runs of number words, Chinese
 * numerals or single letters. Joined text is cut from the source, so the separators come back with
 * it. Both passes expect words in text order and do not join across paragraphs.
 */
#include "language/ScriptWordMerger.h"

#include "core/CharacterClasses.h"
#include "language/NumberWordReader.h"
#include "language/TextRules.h"

#include <QStringList>

namespace ScriptWordMerger {

namespace {

bool hasDigit(const QString &text)
{
    for (QChar c : text) {
        if (isAsciiDigit(c))
            return true;
    }
    return false;
}

// ^\d{1,3}(,\d{3})*$
bool isGroupedNumber(const QString &text)
{
    // A plain number of one to three digits passes as a single group; 1234 fails on its first
    // group and 12,34 on its second.
    const QStringList groups = text.split(QLatin1Char(','));
    if (!isAsciiDigits(groups.first()) || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3 || !isAsciiDigits(groups.at(i)))
            return false;
    }
    return true;
}

// ^\d+-\d+$
bool isDigitsDashDigits(const QString &text)
{
    // The first dash is enough: a second one lands in the right-hand part and fails its digit
    // test.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    return dash > 0 && isAsciiDigits(text.left(dash)) && isAsciiDigits(text.mid(dash + 1));
}

bool isSingleAsciiLetter(const QString &text)
{
    if (text.size() != 1)
        return false;
    return isAsciiLetter(text.at(0));
}

// ^[A-Za-zÀ-ÖØ-öø-ÿŒœ]+$
bool isLatinLetters(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // The ranges skip 0xD7 and 0xF7, the multiplication and division signs that sit among the
        // accented letters.
        const bool letter = isAsciiLetter(c) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) ||
                            (c >= 0xF8 && c <= 0xFF) || c == 0x152 || c == 0x153;
        if (!letter)
            return false;
    }
    return true;
}

bool isChineseNumeralText(const QString &text)
{
    static const QString characters = QStringLiteral("零〇一幺二两三四五六七八九十百千万亿");
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!characters.contains(c))
            return false;
    }
    return true;
}

// Must hold before a word's offsets are used to index the text. An empty word fails too, as its
// start has to lie before its end.
bool isValid(const QString &text, const ScriptWord &word)
{
    return word.startCharIndex >= 0 && word.startCharIndex < word.endCharIndex && word.endCharIndex <= text.size() &&
           QStringView(text).mid(word.startCharIndex, word.endCharIndex - word.startCharIndex) == word.text;
}

// Keeps the first word's paragraph and word index, so word indexes can have gaps after a join.
ScriptWord spanning(const QString &text, const ScriptWord &first, int end)
{
    return ScriptWord{text.mid(first.startCharIndex, end - first.startCharIndex), first.startCharIndex, end,
                      first.paragraphIndex, first.wordIndex};
}

// The two characters before `start` are a digit and then `mark`.
bool followsDigitAnd(const QString &text, int start, const QString &marks)
{
    return start >= 2 && marks.contains(text.at(start - 1)) && isAsciiDigit(text.at(start - 2));
}

// Four or more digits become 1000, above both limits in isSimpleFraction, so a long digit string
// never overflows toInt.
int smallNumber(const QString &digits)
{
    return digits.size() <= 3 ? digits.toInt() : 1000;
}

} // namespace

// Accepts 3/4 and 99/64; rejects 0/5, 5/1, 100/3 and, for its leading zero, 03/4. The narrow
// ranges keep a year such as 2024/12 from passing as a fraction.
bool isSimpleFraction(const QString &numerator, const QString &denominator)
{
    for (const QString &part : {numerator, denominator}) {
        if (!isAsciiDigits(part) || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return false;
    }
    const int n = smallNumber(numerator);
    const int d = smallNumber(denominator);
    return n >= 1 && n <= 99 && d >= 2 && d <= 64;
}

// The first rule that returns decides; a rule whose conditions fail leaves the pair to the later
// ones. The word after next is consulted only to see whether a longer chain follows, and may be
// absent at the end of the list.
bool canJoinAcrossSeparator(const QString &text, const ScriptWord &current, QChar s, const ScriptWord &next,
                            const std::optional<ScriptWord> &after)
{
    const QString &p = current.text;
    const QString pBare = (!p.isEmpty() && isCurrencySign(p.at(0))) ? p.mid(1) : p;
    const QString &n = next.text;
    // These flags look behind the current word and continuesWith looks ahead. For 1.2.3 the look
    // ahead stops the join at 1 and chained stops it at 2, so all three numbers stay apart.
    const bool chained = followsDigitAnd(text, current.startCharIndex, QStringLiteral(".:"));
    const bool afterSlash = followsDigitAnd(text, current.startCharIndex, QStringLiteral("/"));
    auto continuesWith = [&](QChar c) {
        return after && after->startCharIndex == next.endCharIndex + 1 && next.endCharIndex < text.size() &&
               text.at(next.endCharIndex) == c && isAsciiDigits(after->text);
    };

    // The currency sign is set aside for the test only: $3, a dot and 50 give $3.50. Grouped
    // numbers pass as well, so 1,234 joined earlier can still take .50.
    if (s == QLatin1Char('.') && !chained && (isAsciiDigits(pBare) || isGroupedNumber(pBare)) && isAsciiDigits(n))
        return !continuesWith(QLatin1Char('.'));
    if (s == QLatin1Char(',') && isGroupedNumber(pBare) && n.size() == 3 && isAsciiDigits(n))
        return true;
    // Joins 12:30 but not 25:10 or 12:75, and leaves 12:30:45 as three words.
    if (s == QLatin1Char(':') && !chained && isAsciiDigits(p) && p.size() <= 2 && n.size() == 2 && isAsciiDigits(n))
        return p.toInt() <= 24 && n.toInt() <= 59 && !continuesWith(QLatin1Char(':'));
    // Joins a whole number to the numerator of a fraction. For 2-3/4 this yields 2-3, and the
    // slash rule then adds the 4 on the next step. The join is refused when another slash and
    // digit follow, as in 2-3/4/5.
    if (s == QLatin1Char('-') && !chained && !afterSlash && isAsciiDigits(p) && isAsciiDigits(n) && after &&
        after->startCharIndex == next.endCharIndex + 1 && next.endCharIndex < text.size() &&
        text.at(next.endCharIndex) == QLatin1Char('/') && isSimpleFraction(n, after->text)) {
        const int afterEnd = after->endCharIndex;
        const bool slashDigitFollows =
            afterEnd + 1 < text.size() && text.at(afterEnd) == QLatin1Char('/') && isAsciiDigit(text.at(afterEnd + 1));
        if (afterEnd >= text.size() || !slashDigitFollows)
            return true;
    }
    // A date such as 1/2/2024 stays apart: continuesWith stops the first slash and afterSlash the
    // second.
    if (s == QLatin1Char('/') && !afterSlash && !continuesWith(QLatin1Char('/')) && isAsciiDigits(n)) {
        if (isDigitsDashDigits(p))
            return isSimpleFraction(p.mid(p.indexOf(QLatin1Char('-')) + 1), n);
        // A numerator that still has a digit and dash before it was refused by the dash rule, so
        // its fraction is not joined on its own either.
        const bool afterDash = followsDigitAnd(text, current.startCharIndex, QStringLiteral("-"));
        if (!afterDash && isSimpleFraction(p, n))
            return true;
    }
    if ((s == QLatin1Char(' ') || s == QLatin1Char('-')) && p.toLower() == QLatin1String("per") &&
        n.toLower() == QLatin1String("cent"))
        return true;
    // Joins we and ll, or don and t; a t needs an n before it. A joined contraction holds an
    // apostrophe, so it fails the letter test and takes no second ending.
    if ((s == QLatin1Char('\'') || s == QChar(0x2019)) && isLatinLetters(p)) {
        static const QStringList endings{"t", "s", "re", "ve", "ll", "d", "m"};
        const QString ending = n.toLower();
        if (endings.contains(ending))
            return ending != QLatin1String("t") || p.toLower().endsWith(QLatin1Char('n'));
    }
    return false;
}

// Extends 50 to 50% for the ASCII or the full-width sign. Text with anything but digits, dots and
// commas, such as 3/4, is returned unchanged, and so is a word that ends the text.
ScriptWord attachPercentSign(const QString &text, const ScriptWord &word)
{
    if (word.endCharIndex < 0 || word.endCharIndex >= text.size())
        return word;
    const QChar next = text.at(word.endCharIndex);
    if (next != QLatin1Char('%') && next != QChar(0xFF05))
        return word;
    if (!hasDigit(word.text))
        return word;
    for (QChar c : word.text) {
        if (!isAsciiDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(','))
            return word;
    }
    ScriptWord extended = word;
    extended.endCharIndex += 1;
    extended.text = text.mid(extended.startCharIndex, extended.endCharIndex - extended.startCharIndex);
    return extended;
}

QList<ScriptWord> mergeScriptWords(const QString &text, const QList<ScriptWord> &words)
{
    QList<ScriptWord> firstPass;
    firstPass.reserve(words.size());
    qsizetype i = 0;
    while (i < words.size()) {
        const ScriptWord &word = words.at(i);
        if (!isValid(text, word)) {
            firstPass.append(word);
            ++i;
            continue;
        }
        ScriptWord current = word;
        qsizetype k = i + 1;
        // Each join replaces current, so the next test sees the merged text: 1 and 234 become
        // 1,234 before the decimal part is tried.
        for (; k < words.size(); ++k) {
            const ScriptWord &next = words.at(k);
            if (!isValid(text, next) || next.paragraphIndex != current.paragraphIndex)
                break;
            const int gap = next.startCharIndex - current.endCharIndex;
            bool join = false;
            // Touching words join only when both are Latin letters; with a gap of one, the
            // character between them decides. Overlaps and wider gaps end the run.
            if (gap == 0) {
                join = isLatinLetters(current.text) && isLatinLetters(next.text);
            } else if (gap == 1) {
                const std::optional<ScriptWord> after =
                    k + 1 < words.size() ? std::optional<ScriptWord>(words.at(k + 1)) : std::nullopt;
                join = canJoinAcrossSeparator(text, current, text.at(current.endCharIndex), next, after);
            }
            if (!join)
                break;
            current = spanning(text, current, next.endCharIndex);
        }
        firstPass.append(attachPercentSign(text, current));
        // Word k did not join, so it starts the next run and no word is lost or used twice.
        i = k;
    }
    return mergeNumberRuns(text, firstPass);
}

// Chinese numerals must touch. English number words need one space or hyphen between them, and
// single letters one dot or hyphen, as in U.S or A-B.
bool canJoinInRun(const QString &text, const ScriptWord &previous, const ScriptWord &next)
{
    if (isChineseNumeralText(previous.text) && isChineseNumeralText(next.text))
        return next.startCharIndex == previous.endCharIndex;
    if (next.startCharIndex - previous.endCharIndex != 1 || previous.endCharIndex < 0 ||
        previous.endCharIndex >= text.size())
        return false;
    const QChar gap = text.at(previous.endCharIndex);
    if (NumberWordReader::isEnglishNumberWord(previous.text) && NumberWordReader::isEnglishNumberWord(next.text))
        return gap == QLatin1Char(' ') || gap == QLatin1Char('-');
    return (gap == QLatin1Char('.') || gap == QLatin1Char('-')) && isSingleAsciiLetter(previous.text) &&
           isSingleAsciiLetter(next.text);
}

// The first word picks the test. Chinese numerals must parse once joined, letters must be single
// throughout, and other runs must read as an English number.
bool isMergeableRun(const QList<ScriptWord> &run)
{
    if (run.isEmpty())
        return false;
    if (isChineseNumeralText(run.first().text)) {
        QString joined;
        for (const ScriptWord &word : run)
            joined += word.text;
        return NumberWordReader::parseChineseNumeral(joined).has_value();
    }
    if (isSingleAsciiLetter(run.first().text)) {
        for (const ScriptWord &word : run) {
            if (!isSingleAsciiLetter(word.text))
                return false;
        }
        return true;
    }
    QStringList texts;
    for (const ScriptWord &word : run)
        texts << word.text;
    return NumberWordReader::readEnglishNumberWords(texts).has_value();
}

QList<ScriptWord> mergeNumberRuns(const QString &text, const QList<ScriptWord> &words)
{
    QList<ScriptWord> result;
    result.reserve(words.size());
    qsizetype i = 0;
    while (i < words.size()) {
        const ScriptWord &first = words.at(i);
        if (!isValid(text, first)) {
            result.append(first);
            ++i;
            continue;
        }
        // Holds the end of the longest run that reads so far. A shorter run that does not read is
        // no reason to stop, because a longer one may; only a pair that cannot join ends the
        // search. Runs are capped at 12 words, which bounds the repeated parsing.
        qsizetype best = -1;
        for (qsizetype k = i + 1; k < words.size() && k - i < 12; ++k) {
            const ScriptWord &next = words.at(k);
            if (!isValid(text, next) || next.paragraphIndex != first.paragraphIndex ||
                !canJoinInRun(text, words.at(k - 1), next))
                break;
            if (isMergeableRun(words.mid(i, k - i + 1)))
                best = k;
        }
        // Moves on by one word only, so the next word can still begin a run of its own.
        if (best < 0) {
            result.append(first);
            ++i;
            continue;
        }
        result.append(spanning(text, first, words.at(best).endCharIndex));
        i = best + 1;
    }
    return result;
}

} // namespace ScriptWordMerger
