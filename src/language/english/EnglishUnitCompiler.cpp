/*
 * Adapts the script's word list to English before the language pack compiles it, and adds ordinal
 * readings for days afterwards. englishJoinedWords merges words that belong together, such as a
 * handle with its "@" or the labels of a host name, and the joined list goes to compileUnitsBase.
 * addDateOrdinalReadings then matches the resulting units to those same joined words by start
 * position, so it must get the list the units were compiled from. Positions are indexes into the
 * raw text, with the end exclusive.
 */
#include "language/english/EnglishUnitCompiler.h"

#include "core/CharacterClasses.h"
#include "language/TextRules.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/english/EnglishReadings.h"
#include "language/english/EnglishSpokenVariants.h"

#include <QHash>
#include <QSet>

namespace {

bool isLoneCurrencySign(const QString &text)
{
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).unicode();
    return c == '$' || c == 0x20AC || c == 0xA3 || c == 0xA5 || c == 0xFFE5;
}

// Everything but the range and the text is copied from the given word, including its paragraph.
// The text is cut afresh from the raw text, so it also contains characters that belonged to no
// word, such as a period between two labels.
ScriptWord spanning(const QString &rawText, const ScriptWord &first, int start, int end)
{
    ScriptWord word = first;
    word.startCharIndex = start;
    word.endCharIndex = end;
    word.text = rawText.mid(start, end - start);
    return word;
}

const QSet<QString> &monthNames()
{
    // Names are stored in lower case and without periods; the caller brings "Sept." into that form
    // before asking.
    static const QSet<QString> set = [] {
        QSet<QString> result;
        for (const char *name : {"january",   "february", "march",    "april",    "may",  "june", "july", "august",
                                 "september", "october",  "november", "december", "jan",  "feb",  "mar",  "apr",
                                 "jun",       "jul",      "aug",      "sep",      "sept", "oct",  "nov",  "dec"})
            result.insert(QString::fromLatin1(name));
        return result;
    }();
    return set;
}

} // namespace

QString stripHandlePrefix(const QString &text)
{
    if (text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1Char('/')))
        return text.mid(1);
    return text;
}

// The index is that of the prefix itself, and the character before it is tested. An index equal to
// the text length is therefore still valid.
bool isPrefixBoundary(const QString &rawText, int index)
{
    if (index == 0)
        return true;
    if (index < 0 || index > rawText.size())
        return false;
    const QChar before = rawText.at(index - 1);
    const char16_t c = before.unicode();
    return isLineWhiteSpace(c) || c == 0x85 || c == '"' || c == '\'' || c == '(' || c == '[' || c == '<';
}

std::optional<int> handlePrefixStart(const QString &rawText, const ScriptWord &word)
{
    const int a = word.startCharIndex;
    // A word at the very start has no room for a prefix, and a negative start is turned away by
    // the same test.
    if (a <= 0 || a > rawText.size())
        return std::nullopt;
    const QChar c = rawText.at(a - 1);
    if (c == QLatin1Char('@'))
        return a - 1;
    // The slash needs a boundary in front of it, so "/home" after a space is a path while "and/or"
    // keeps its words apart. The "@" above is accepted after any character.
    if (c == QLatin1Char('/') && isPrefixBoundary(rawText, a - 1))
        return a - 1;
    return std::nullopt;
}

// Follows words that are separated by exactly one period, starting at word j, and returns the
// longest chain that ends in a known suffix. For the words "docs", "python", "org" in
// "docs.python.org" the count is 3. Only the first word may carry a prefix.
std::optional<DottedHostMatch> findDottedHost(const QString &rawText, const QList<ScriptWord> &words, int j)
{
    if (j < 0 || j >= words.size())
        return std::nullopt;
    const ScriptWord &first = words.at(j);
    if (first.startCharIndex < 0 || !isEnglishLabel(stripHandlePrefix(first.text)))
        return std::nullopt;
    std::optional<DottedHostMatch> match;
    int previousEnd = first.endCharIndex;
    for (int k = j + 1; k < words.size(); ++k) {
        const ScriptWord &next = words.at(k);
        // The range checks on previousEnd come before the character access in the same condition,
        // so their order must be kept.
        if (next.paragraphIndex != first.paragraphIndex || next.endCharIndex > rawText.size() ||
            next.startCharIndex != previousEnd + 1 || previousEnd < 0 || previousEnd >= rawText.size() ||
            rawText.at(previousEnd) != QLatin1Char('.') || !isEnglishLabel(next.text))
            break;
        // The chain may run on past a suffix without losing it: in "site.com.Then" the word "Then"
        // extends the chain, but the match still ends after "com".
        if (isHostSuffix(next.text.toLower()))
            match = DottedHostMatch{next.endCharIndex, k - j + 1};
        previousEnd = next.endCharIndex;
    }
    return match;
}

QList<ScriptWord> englishJoinedWords(const QString &rawText, const QList<ScriptWord> &words)
{
    // Prefix pass. A prefix the segmenter left as a word of its own is taken
    // over, so words never overlap.
    QList<ScriptWord> prefixed;
    prefixed.reserve(words.size());
    for (const ScriptWord &word : words) {
        const std::optional<int> start = handlePrefixStart(rawText, word);
        if (!start) {
            prefixed.append(word);
            continue;
        }
        if (!prefixed.isEmpty() && prefixed.last().endCharIndex > *start) {
            const ScriptWord &previous = prefixed.last();
            // Only a previous word that consists of exactly the prefix is merged. If it holds more
            // than that, as in "foo@", the current word stays without the prefix, because taking
            // it would make the two overlap.
            if (previous.startCharIndex != *start || previous.endCharIndex != word.startCharIndex) {
                prefixed.append(word);
                continue;
            }
            const ScriptWord joined = spanning(rawText, previous, *start, word.endCharIndex);
            prefixed.last() = joined;
            continue;
        }
        prefixed.append(spanning(rawText, word, *start, word.endCharIndex));
    }

    QList<ScriptWord> joined;
    joined.reserve(prefixed.size());
    const int length = int(rawText.size());
    int j = 0;
    while (j < prefixed.size()) {
        const ScriptWord &word = prefixed.at(j);
        const bool hasNext = j + 1 < prefixed.size();
        if (hasNext) {
            // The host test comes first, so a word that opens a dotted name is consumed with all
            // its labels before the period rules can see it.
            if (const auto host = findDottedHost(rawText, prefixed, j)) {
                joined.append(spanning(rawText, word, word.startCharIndex, host->endChar));
                j += host->wordCount;
                continue;
            }
            const ScriptWord &next = prefixed.at(j + 1);
            // A lone currency sign, one space and a decimal become a single word, so "$ 5" is
            // compiled as one amount. Both words are consumed.
            if (next.paragraphIndex == word.paragraphIndex && next.startCharIndex == word.endCharIndex + 1 &&
                word.endCharIndex >= 0 && word.endCharIndex < length &&
                rawText.at(word.endCharIndex) == QLatin1Char(' ') && isLoneCurrencySign(word.text) &&
                isEnglishDecimal(next.text) && word.startCharIndex >= 0 && next.endCharIndex <= length) {
                joined.append(spanning(rawText, word, word.startCharIndex, next.endCharIndex));
                j += 2;
                continue;
            }
        }
        const bool period =
            word.endCharIndex >= 0 && word.endCharIndex < length && rawText.at(word.endCharIndex) == QLatin1Char('.');
        bool extend = false;
        if (period && word.startCharIndex >= 0) {
            const QString lower = word.text.toLower();
            // "No" takes the period only in this spelling and before a word that starts with a
            // digit: "No. 5" gives "No.", while a sentence ending in "No." keeps the bare word.
            // With the period, the word finds its "number" entry in abbreviationVariants.
            if (word.text == QLatin1String("No")) {
                extend = hasNext && prefixed.at(j + 1).paragraphIndex == word.paragraphIndex &&
                         !prefixed.at(j + 1).text.isEmpty() && isAsciiDigit(prefixed.at(j + 1).text.at(0));
            } else if (lower == QLatin1String("in")) {
                // "in" is taken for inches only after a number in the same paragraph, as in "5
                // in.", so the end of "come in." is left alone.
                extend = !joined.isEmpty() && joined.last().paragraphIndex == word.paragraphIndex &&
                         isEnglishDecimal(joined.last().text);
            } else {
                // A word that already ends in a period must not take a second one.
                extend = !word.text.endsWith(QLatin1Char('.')) && isPeriodOnlyAbbreviation(lower);
            }
        }
        // The period must not belong to the next word already.
        if (extend && hasNext && prefixed.at(j + 1).startCharIndex <= word.endCharIndex)
            extend = false;
        joined.append(extend ? spanning(rawText, word, word.startCharIndex, word.endCharIndex + 1) : word);
        ++j;
    }
    return joined;
}

QList<ScriptUnit> englishCompileUnits(const EnglishLanguagePack &pack, const ScriptContent &content)
{
    // Without words there is nothing to join or to match dates against, so the content goes to the
    // base compiler untouched.
    if (content.words.isEmpty())
        return pack.compileUnitsBase(content);
    const QList<ScriptWord> words = englishJoinedWords(content.rawText, content.words);
    const ScriptContent joined{content.rawText, words, content.paragraphBreaks};
    return addDateOrdinalReadings(pack.pronouncer(), pack.compileUnitsBase(joined), words);
}

QList<ScriptUnit> addDateOrdinalReadings(const EnglishPronouncer &pronouncer, const QList<ScriptUnit> &units,
                                         const QList<ScriptWord> &words)
{
    if (units.isEmpty() || words.size() < 2)
        return units;
    // Units carry no word position, so their start index is looked up here to find the word before
    // them.
    QHash<int, int> positionByStart;
    for (int p = 0; p < words.size(); ++p)
        positionByStart.insert(words.at(p).startCharIndex, p);
    QList<ScriptUnit> result = units;
    for (ScriptUnit &unit : result) {
        const auto found = positionByStart.constFind(unit.start);
        // The first word has no predecessor that could be a month, and a unit that starts at no
        // word's start is passed over.
        if (found == positionByStart.cend() || *found < 1)
            continue;
        const int e = *found;
        const QString &source = unit.source;
        if (source.isEmpty() || source.size() > 2 || !isAsciiDigits(source))
            continue;
        const ScriptWord &month = words.at(e - 1);
        if (month.paragraphIndex != words.at(e).paragraphIndex)
            continue;
        QString monthKey = month.text.toLower();
        monthKey.remove(QLatin1Char('.'));
        if (!monthNames().contains(monthKey))
            continue;
        const int day = source.toInt();
        if (day < 1 || day > 31)
            continue;
        const char *suffix = "th";
        // The numbers 11 to 13 keep "th" despite their last digit: 12 gives "12th", while 21, 22
        // and 23 give "21st", "22nd" and "23rd".
        if (day % 100 < 11 || day % 100 > 13) {
            if (day % 10 == 1)
                suffix = "st";
            else if (day % 10 == 2)
                suffix = "nd";
            else if (day % 10 == 3)
                suffix = "rd";
        }
        // The existing alternatives come first and so keep their rank. For "May 5" the readings of
        // "5th" and of the spelled ordinal are then added behind them.
        QList<Reading> candidates = unit.alternatives;
        candidates.append(englishPlainReading(pronouncer, source + QLatin1String(suffix)));
        candidates.append(
            englishWordsReading(pronouncer, spellEnglishOrdinal(day).value_or(QStringList()), false, true));
        QList<Reading> kept;
        QSet<QString> seen;
        for (const Reading &candidate : candidates) {
            // Candidates without tokens or above the token limit are dropped, and this applies to
            // the existing alternatives as well.
            if (candidate.isEmpty() || candidate.size() > maxReadingTokens)
                continue;
            const QString key = spokenReadingKey(candidate);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            kept.append(candidate);
        }
        if (kept.size() == unit.alternatives.size())
            continue;
        // At most ten readings remain. As the ordinal ones stand at the end, they are the first to
        // be cut.
        unit.alternatives = kept.mid(0, 10);
    }
    return result;
}
