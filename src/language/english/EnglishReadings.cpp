/*
 * Turns one script word into the token sequences a speaker might produce for it. A rule first
 * checks the shape of the word and gives none when it does not fit; otherwise it works out number
 * words or digits and hands them to the reading builders, which make letter names, pronunciation
 * keys or number keys. The functions share no changing state, only tables and patterns built on
 * first use. Within a rule the likelier cut-off matters: later variants are the ones a unit drops.
 */
#include "language/english/EnglishReadings.h"

#include "core/CharacterClasses.h"
#include "language/ChineseLanguagePack.h"
#include "language/NumberWordReader.h"
#include "language/TextRules.h"
#include "language/english/EnglishSpokenVariants.h"
#include "language/english/EnglishTokenizer.h"

#include <QHash>
#include <QRegularExpression>

namespace {

constexpr std::int64_t kSaturated = 1'000'000'000'000'000LL;

// Digits as an integer, saturating far above every number the speller reads.
std::int64_t saturatingValue(QStringView digits)
{
    // Expects ASCII digits only, as nothing is checked here. An empty view gives 0, which the
    // range checks in fractionRuleVariants then turn away.
    std::int64_t value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        // Testing after each digit keeps the value below 10^15 before the next multiplication, so
        // the product stays below 10^16 and cannot overflow 64 bits however long the text is.
        if (value >= kSaturated)
            return kSaturated;
    }
    return value;
}

QString decimal(std::int64_t value)
{
    return QString::number(value);
}

bool isLetterOtherThanAI(const QString &lower)
{
    // "a" and "i" are left out because they are also ordinary words, so a lone one is pronounced
    // as a word unless the caller asks for spelling.
    if (lower.size() != 1)
        return false;
    const char16_t c = lower.at(0).unicode();
    return c >= 'a' && c <= 'z' && c != 'a' && c != 'i';
}

AlignmentTokenKind kindOfKey(const QString &key)
{
    // A bar in the key marks it as text; any other key is compared as a pronunciation.
    return key.contains(QLatin1Char('|')) ? AlignmentTokenKind::text : AlignmentTokenKind::phonetic;
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *w : list)
        result.append(QString::fromLatin1(w));
    return result;
}

} // namespace

SpokenVariant spokenVariant(const char *tag, Reading reading)
{
    return SpokenVariant{tag ? std::optional<QString>(QString::fromLatin1(tag)) : std::nullopt, std::move(reading)};
}

qsizetype matchEnglishDecimalAt(QStringView text, qsizetype start)
{
    const qsizetype n = text.size();
    qsizetype i = start;
    while (i < n && isAsciiDigit(text.at(i)))
        ++i;
    // At least one digit is required, so empty text or a start on another character gives -1,
    // which can never equal a text size in isEnglishDecimal.
    if (i == start)
        return -1;
    // A comma is taken only with three digits behind it. "1,00" therefore ends at 1, and "1,0000"
    // ends at 5 with one digit left over, so neither counts as a whole number.
    while (i + 3 < n && text.at(i) == QLatin1Char(',') && isAsciiDigit(text.at(i + 1)) &&
           isAsciiDigit(text.at(i + 2)) && isAsciiDigit(text.at(i + 3)))
        i += 4;
    // The point needs a digit after it, so the full stop in "5." stays outside the match.
    if (i + 1 < n && text.at(i) == QLatin1Char('.') && isAsciiDigit(text.at(i + 1))) {
        i += 1;
        while (i < n && isAsciiDigit(text.at(i)))
            ++i;
    }
    return i;
}

bool isEnglishDecimal(QStringView text)
{
    return matchEnglishDecimalAt(text, 0) == text.size();
}

qsizetype matchEnglishNumberAt(QStringView text, qsizetype start)
{
    const qsizetype n = text.size();
    qsizetype i = matchEnglishDecimalAt(text, start);
    if (i < 0)
        return -1;
    // A clock time's minutes only after a whole number.
    const bool decimal = text.mid(start, i - start).contains(QLatin1Char('.'));
    // "9:30" matches to its end, while "1.5:30" stops before the colon. Only the two minute digits
    // are taken; their range is not checked here.
    if (!decimal && i + 2 < n && text.at(i) == QLatin1Char(':') && isAsciiDigit(text.at(i + 1)) &&
        isAsciiDigit(text.at(i + 2)))
        i += 3;
    if (i < n && (text.at(i) == QLatin1Char('%') || text.at(i).unicode() == 0xFF05))
        ++i;
    return i;
}

bool isSeparatedEnglishNumber(QStringView text)
{
    // The separators count only once the whole text has matched as a number. Plain "12" matches
    // too but gives false, which lets englishPlainReading give it one key per digit.
    if (matchEnglishNumberAt(text, 0) != text.size())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '.' || u == ',' || u == ':' || u == '%' || u == 0xFF05)
            return true;
    }
    return false;
}

QString englishDigitName(QChar digit)
{
    static const char *const names[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (!isAsciiDigit(digit))
        return {};
    return QString::fromLatin1(names[digit.unicode() - '0']);
}

std::optional<int> englishNumberWordValue(const QString &word)
{
    // Built once, on the first call. The keys are lower case and the lookup is exact, so "Twenty"
    // finds nothing. The index in the tens list starts at twenty, hence (i + 2) * 10.
    static const QHash<QString, int> values = [] {
        static const char *const ones[] = {"zero",    "one",     "two",       "three",    "four",
                                           "five",    "six",     "seven",     "eight",    "nine",
                                           "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                           "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
        static const char *const tens[] = {"twenty", "thirty",  "forty",  "fifty",
                                           "sixty",  "seventy", "eighty", "ninety"};
        QHash<QString, int> table;
        for (int i = 0; i < 20; ++i)
            table.insert(QString::fromLatin1(ones[i]), i);
        for (int i = 0; i < 8; ++i)
            table.insert(QString::fromLatin1(tens[i]), (i + 2) * 10);
        table.insert(QStringLiteral("oh"), 0);
        return table;
    }();
    const auto it = values.constFind(word);
    if (it == values.cend())
        return std::nullopt;
    return *it;
}

Reading englishWordsReading(const EnglishPronouncer &pronouncer, const QStringList &phrase, bool spelled,
                            bool generated)
{
    Reading reading;
    for (const QString &word : phrase) {
        // Generated words do not occur in the script, so their tokens carry no source; otherwise
        // each token names the phrase word it came from.
        const std::optional<QString> source = generated ? std::nullopt : std::optional<QString>(word);
        const QString lower = word.toLower();
        if ((spelled || isLetterOtherThanAI(lower)) && lower.size() == 1) {
            const QString name = englishLetterName(lower.at(0));
            if (!name.isEmpty()) {
                reading.append(ReadingToken{name, AlignmentTokenKind::phonetic, source});
                continue;
            }
        }
        // One word may give several tokens, so the reading can be longer than the phrase.
        for (const TokenizedWord &pronounced : pronounceEnglishWords(pronouncer, word))
            reading.append(ReadingToken{pronounced.key, kindOfKey(pronounced.key), source});
    }
    return reading;
}

Reading englishPlainReading(const EnglishPronouncer &pronouncer, const QString &word)
{
    // Informal forms are expanded before any test, so the branches below judge the expanded,
    // trimmed text. The number branches still record the original word as the source.
    const QString w = platformTrim(expandInformalForms(word));
    if (isLetterOtherThanAI(w.toLower()))
        return englishWordsReading(pronouncer, {w});
    if (isSeparatedEnglishNumber(w))
        return numberKeyTokens(w, word);
    // Leading zeros survive because digits are never turned into a value: "007" gives NUM_0,
    // NUM_0, NUM_7.
    if (isAsciiDigits(w)) {
        Reading reading;
        reading.reserve(w.size());
        for (QChar digit : w)
            reading.append(ReadingToken{QStringLiteral("NUM_") + digit, AlignmentTokenKind::number, word});
        return reading;
    }
    Reading reading;
    for (const TokenizedWord &pronounced : pronounceEnglishWords(pronouncer, w))
        reading.append(ReadingToken{pronounced.key, kindOfKey(pronounced.key), pronounced.surface});
    return reading;
}

Reading numberKeyTokens(const QString &text, const QString &sourceText)
{
    Reading reading;
    for (const QString &key : englishNumberKeys(text))
        reading.append(ReadingToken{key, AlignmentTokenKind::number, sourceText});
    return reading;
}

Reading looseDigitTokens(const QString &text, const QString &sourceText)
{
    Reading reading;
    reading.reserve(text.size());
    // One token per character, without any check, so callers must strip signs and separators
    // first; clockTimeVariants passes "930" for 9:30.
    for (QChar c : text)
        reading.append(ReadingToken{QStringLiteral("NUMX_") + c, AlignmentTokenKind::number, sourceText});
    return reading;
}

std::optional<QStringList> spellEnglishOrdinal(std::int64_t n)
{
    // Zero has no ordinal here, and a number the speller cannot read gives none as well.
    if (n == 0)
        return std::nullopt;
    auto cardinal = NumberWordReader::spellEnglishNumber(n);
    if (!cardinal || cardinal->isEmpty())
        return std::nullopt;
    QStringList result = *cardinal;
    // Only the last word changes. The irregular table is tried first, so "twelve" becomes
    // "twelfth"; then a final y turns into "ieth", as in "twenty" to "twentieth"; anything else
    // takes "th", as in "hundredth". The reference edits the list in place, so result must not be
    // changed in between.
    QString &last = result.last();
    const std::optional<int> value = englishNumberWordValue(last);
    static const QHash<int, QString> irregular{
        {1, QStringLiteral("first")},  {2, QStringLiteral("second")},   {3, QStringLiteral("third")},
        {4, QStringLiteral("fourth")}, {5, QStringLiteral("fifth")},    {8, QStringLiteral("eighth")},
        {9, QStringLiteral("ninth")},  {12, QStringLiteral("twelfth")},
    };
    if (value && irregular.contains(*value))
        last = irregular.value(*value);
    else if (last.endsWith(QLatin1Char('y')))
        last = last.chopped(1) + QStringLiteral("ieth");
    else
        last += QStringLiteral("th");
    return result;
}

std::optional<QStringList> fractionDenominatorWords(std::int64_t denominator, bool plural, bool ordinalQuarter)
{
    // Two must be caught before the ordinal, which would give "second". Four is "quarter" unless
    // the caller asks for "fourth"; other denominators use the ordinal, with an s on the last word
    // for the plural: 3 gives "thirds".
    if (denominator == 2)
        return QStringList{plural ? QStringLiteral("halves") : QStringLiteral("half")};
    if (denominator == 4 && !ordinalQuarter)
        return QStringList{plural ? QStringLiteral("quarters") : QStringLiteral("quarter")};
    auto ordinal = spellEnglishOrdinal(denominator);
    if (!ordinal)
        return std::nullopt;
    if (plural)
        ordinal->last() += QLatin1Char('s');
    return ordinal;
}

std::optional<int> romanNumeralValue(const QString &word)
{
    // Two letters at least, so a lone I, V or X is not taken for a numeral. Seven is the longest
    // form the pattern allows, XXXVIII for 38.
    if (word.size() < 2 || word.size() > 7)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(?:X{0,3})(?:IX|IV|V?I{0,3})$"));
    // Only capitals pass, so a lower-case word never counts. This loop also keeps out a final line
    // break, which the $ of the pattern would let through.
    for (QChar c : word) {
        if (c != QLatin1Char('I') && c != QLatin1Char('V') && c != QLatin1Char('X'))
            return std::nullopt;
    }
    // The pattern demands the standard order of letters, so IIX and VX fail although the sum below
    // would give them a value.
    if (!pattern.match(word).hasMatch())
        return std::nullopt;
    auto letterValue = [](QChar c) { return c == QLatin1Char('I') ? 1 : c == QLatin1Char('V') ? 5 : 10; };
    int value = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const int v = letterValue(word.at(i));
        // A letter before a larger one is subtracted: XIV is 10, then -1 before the V, then 5,
        // which makes 14.
        if (i + 1 < word.size() && letterValue(word.at(i + 1)) > v)
            value -= v;
        else
            value += v;
    }
    if (value < 2 || value > 39)
        return std::nullopt;
    return value;
}

QString twoDigitFractionText(std::int64_t hundredths)
{
    // The zero padding keeps 5 hundredths apart from 50: the first must read as .05, the second as
    // .5. Meant for 1 to 99, the part left after whole units are taken off.
    if (hundredths % 10 != 0)
        return QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
    return decimal(hundredths / 10);
}

bool isOrdinalSuffixWord(const QString &word)
{
    const qsizetype n = word.size();
    if (n < 3 || !isAsciiDigit(word.at(0)))
        return false;
    // The suffix is compared without regard to case and need not suit the number, so "1ST" and
    // "21th" both pass. The three-character minimum leaves at least one digit in front.
    const QString suffix = word.right(2).toLower();
    if (suffix != QLatin1String("st") && suffix != QLatin1String("nd") && suffix != QLatin1String("rd") &&
        suffix != QLatin1String("th"))
        return false;
    return isAsciiDigits(QStringView(word).left(n - 2));
}

std::optional<SpokenVariants> ordinalSuffixVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    // Cuts two characters off unchecked, so the word must have passed isOrdinalSuffixWord. For
    // "21st" the digits are "21", and the last variant is NUMX_2, NUMX_1.
    const QString digits = word.left(word.size() - 2);
    const std::optional<std::int64_t> value = parseGroupedInteger(digits);
    if (!value)
        return std::nullopt;
    const auto ordinal = spellEnglishOrdinal(*value);
    if (!ordinal)
        return std::nullopt;
    return SpokenVariants{
        spokenVariant(nullptr, englishPlainReading(pronouncer, word)),
        spokenVariant("ordinal_suffix", englishWordsReading(pronouncer, *ordinal, false, true)),
        spokenVariant("ordinal_suffix", looseDigitTokens(digits, word)),
    };
}

std::optional<SpokenVariants> clockTimeVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const qsizetype colon = word.indexOf(QLatin1Char(':'));
    // One or two hour digits and exactly two minute digits: "9:05" has its colon at 1 and size 4.
    // A missing colon gives -1 and fails the first test.
    if (colon < 1 || colon > 2 || word.size() != colon + 3)
        return std::nullopt;
    const QStringView hoursText = QStringView(word).left(colon);
    const QStringView minutesText = QStringView(word).mid(colon + 1);
    if (!isAsciiDigits(hoursText) || !isAsciiDigits(minutesText))
        return std::nullopt;
    const int hours = hoursText.toInt();
    const int minutes = minutesText.toInt();
    const QStringList hourWords = NumberWordReader::spellEnglishNumber(hours).value_or(QStringList());
    QStringList minuteWords;
    // 9:00 is "nine o'clock", 9:05 is "nine oh five" and 9:30 is "nine thirty". The "oh" is needed
    // because "nine five" would lose the tens place.
    if (minutes == 0)
        minuteWords = QStringList{QStringLiteral("o'clock")};
    else if (minutes < 10)
        minuteWords = QStringList{QStringLiteral("oh"), englishDigitName(QChar(char16_t('0' + minutes)))};
    else
        minuteWords = NumberWordReader::spellEnglishNumber(minutes).value_or(QStringList());
    SpokenVariants variants{
        spokenVariant(nullptr, englishPlainReading(pronouncer, word)),
        spokenVariant("clock_time", englishWordsReading(pronouncer, hourWords + minuteWords, false, true)),
    };
    // A full hour may also be spoken without "o'clock", so the bare hour is offered too.
    if (minutes == 0)
        variants.append(spokenVariant("clock_time", englishWordsReading(pronouncer, hourWords, false, true)));
    variants.append(spokenVariant("clock_time", looseDigitTokens(hoursText.toString() + minutesText.toString(), word)));
    return variants;
}

std::optional<SpokenVariants> fractionRuleVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const qsizetype slash = word.indexOf(QLatin1Char('/'));
    // Covers a missing slash as well as a leading one. A second slash ends up in the denominator
    // text and fails its digit test.
    if (slash < 1 || !isAsciiDigit(word.at(0)))
        return std::nullopt;
    const QStringView left = QStringView(word).left(slash);
    const QStringView denominatorText = QStringView(word).mid(slash + 1);
    if (!isAsciiDigits(denominatorText))
        return std::nullopt;
    std::optional<std::int64_t> whole;
    QStringView numeratorText = left;
    const qsizetype dash = left.indexOf(QLatin1Char('-'));
    // The dash parts a whole number from the fraction: "1-3/4" gives whole 1, numerator 3 and
    // denominator 4. The word starts with a digit, so the part before the dash is never empty.
    if (dash >= 0) {
        if (!isAsciiDigits(left.left(dash)))
            return std::nullopt;
        whole = saturatingValue(left.left(dash));
        numeratorText = left.mid(dash + 1);
    }
    if (!isAsciiDigits(numeratorText))
        return std::nullopt;
    const std::int64_t numerator = saturatingValue(numeratorText);
    const std::int64_t denominator = saturatingValue(denominatorText);
    // Oversized denominators arrive saturated and fail the limit of 64. With a whole part the
    // fraction must be below one, so "1-5/4" is refused while "5/4" alone is accepted.
    if (denominator < 2 || denominator > 64 || numerator < 1 || (whole && numerator >= denominator))
        return std::nullopt;
    return fractionVariants(pronouncer, word, denominator, numerator, whole);
}

SpokenVariants fractionVariants(const EnglishPronouncer &pronouncer, const QString &word, std::int64_t d,
                                std::int64_t n, std::optional<std::int64_t> w)
{
    // These helpers fix the arguments that stay the same below. Generated phrases have no source
    // word, whereas number keys and loose digits point back to the script word.
    const auto plain = [&] { return spokenVariant(nullptr, englishPlainReading(pronouncer, word)); };
    const auto generated = [&](const QStringList &phrase) {
        return englishWordsReading(pronouncer, phrase, false, true);
    };
    const auto keys = [&](const QString &text) { return numberKeyTokens(text, word); };
    const auto loose = [&](const QString &text) { return looseDigitTokens(text, word); };

    std::optional<QStringList> wholeWords;
    if (w) {
        wholeWords = NumberWordReader::spellEnglishNumber(*w);
        // Without words for the whole part or the numerator no phrase can be built, so only the
        // plain reading is left.
        if (!wholeWords)
            return {plain()};
    }
    const auto numeratorWords = NumberWordReader::spellEnglishNumber(n);
    if (!numeratorWords)
        return {plain()};
    const QStringList denominatorWords = fractionDenominatorWords(d, n > 1).value_or(QStringList());
    // Decimal forms are offered only when the denominator divides 100, so the division below is
    // exact: 3/4 gives h = 75, while 1/3 gets no decimal. The numerator is at most 10^15 when it
    // comes from fractionRuleVariants, so n * 100 fits.
    const bool hundredths = 100 % d == 0;
    const std::int64_t h = n * 100 / d;

    SpokenVariants variants;
    if (!w) {
        variants.append(spokenVariant("fraction_simple", generated(*numeratorWords + denominatorWords)));
        // A single part may drop its number: 1/2 is "one half", "a half" or just "half".
        if (n == 1) {
            variants.append(
                spokenVariant("fraction_simple", generated(QStringList{QStringLiteral("a")} + denominatorWords)));
            variants.append(spokenVariant("fraction_simple", generated(denominatorWords)));
        }
        // Covers a numerator heard as a digit with the denominator heard as a word.
        variants.append(spokenVariant("fraction_simple", keys(decimal(n)) + generated(denominatorWords)));
        if (d == 4) {
            const QStringList fourths = fractionDenominatorWords(4, n > 1, true).value_or(QStringList());
            variants.append(spokenVariant("fraction_simple", generated(*numeratorWords + fourths)));
        }
        if (hundredths) {
            // A fraction of one or more (5/4) keeps its whole part: 1.25.
            const QString decimalText = h < 100 ? QStringLiteral("0.") + twoDigitFractionText(h)
                                        : h % 100 == 0
                                            ? decimal(h / 100)
                                            : decimal(h / 100) + QLatin1Char('.') + twoDigitFractionText(h % 100);
            variants.append(spokenVariant("fraction_decimal_equivalent", keys(decimalText)));
        }
        variants.append(plain());
        return variants;
    }
    const QString wholeDigits = decimal(*w);
    // A whole and a half has looser spoken forms than other fractions, so it gets its own list and
    // returns without a plain reading. For "2-1/2" these run from "two and a half" to "two half",
    // the key text "2.5", "two point five" and the loose digits 2 and 5.
    if (n == 1 && d == 2) {
        const QStringList andAHalf = words({"and", "a", "half"});
        variants.append(spokenVariant("fraction_mixed", generated(*wholeWords + andAHalf)));
        variants.append(spokenVariant("fraction_mixed", keys(wholeDigits) + generated(andAHalf)));
        variants.append(spokenVariant("fraction_mixed", generated(*wholeWords + words({"and", "half"}))));
        variants.append(spokenVariant("fraction_mixed", generated(*wholeWords + words({"half"}))));
        variants.append(spokenVariant("fraction_decimal_equivalent", keys(wholeDigits + QStringLiteral(".5"))));
        variants.append(
            spokenVariant("fraction_decimal_equivalent", generated(*wholeWords + words({"point", "five"}))));
        variants.append(spokenVariant("fraction_decimal_equivalent", loose(wholeDigits + QStringLiteral("5"))));
        return variants;
    }
    const QStringList andWord{QStringLiteral("and")};
    variants.append(
        spokenVariant("fraction_mixed", generated(*wholeWords + andWord + *numeratorWords + denominatorWords)));
    variants.append(
        spokenVariant("fraction_mixed", keys(wholeDigits) + generated(andWord + *numeratorWords + denominatorWords)));
    // "One and a quarter" beside "one and one quarter"; a larger numerator cannot be replaced by
    // "a".
    if (n == 1)
        variants.append(
            spokenVariant("fraction_mixed", generated(*wholeWords + words({"and", "a"}) + denominatorWords)));
    // The whole part is written in front of the point, which is right only while the numerator is
    // below the denominator, as fractionRuleVariants ensures. "1-3/4" gives "1.75" and the loose
    // digits 1, 7, 5.
    if (hundredths) {
        variants.append(spokenVariant("fraction_decimal_equivalent",
                                      keys(wholeDigits + QLatin1Char('.') + twoDigitFractionText(h))));
        variants.append(spokenVariant("fraction_decimal_equivalent", loose(wholeDigits + twoDigitFractionText(h))));
    }
    variants.append(plain());
    return variants;
}

std::optional<SpokenVariants> perCentVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const QString lower = word.toLower();
    if (lower != QLatin1String("per cent") && lower != QLatin1String("per-cent"))
        return std::nullopt;
    // The word may be heard as "percent", as the sign's number key, or as two words. Only the sign
    // token has the script word as its source; the others name the words they are built from.
    return SpokenVariants{
        spokenVariant("per_cent", englishWordsReading(pronouncer, {QStringLiteral("percent")})),
        spokenVariant("per_cent",
                      Reading{ReadingToken{QStringLiteral("SYM_PERCENT"), AlignmentTokenKind::number, word}}),
        spokenVariant("per_cent", englishWordsReading(pronouncer, words({"per", "cent"}))),
    };
}

std::optional<SpokenVariants> degreeVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    if (word.isEmpty() || word.back() != QChar(0xB0) || !isAsciiDigit(word.at(0)))
        return std::nullopt;
    // Blanks may stand between number and sign, but comma groups are not accepted. The sign is
    // left out of the captured number.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d+)?)[") +
                                            QString::fromUtf16(kEcmaSpaceClassBody) + QStringLiteral("]*°$"));
    const auto match = pattern.match(word);
    if (!match.hasMatch())
        return std::nullopt;
    const QString number = match.captured(1);
    // The number runs through the rule chain by itself, so its own variants carry over. If none
    // come back, its number keys serve as the single base reading.
    SpokenVariants inner = englishRuleVariants(pronouncer, number).value_or(SpokenVariants());
    if (inner.isEmpty())
        inner.append(spokenVariant(nullptr, numberKeyTokens(number, number)));
    SpokenVariants variants;
    const Reading degree = englishWordsReading(pronouncer, {QStringLiteral("degree")}, false, true);
    const Reading degrees = englishWordsReading(pronouncer, {QStringLiteral("degrees")}, false, true);
    // Forms with "degree" or "degrees" come before the bare numbers because of the ten-variant
    // limit. Four base readings give eight forms with the word and then four without, of which
    // only two are kept.
    for (const SpokenVariant &v : inner) {
        if (v.reading.isEmpty())
            continue;
        variants.append(spokenVariant("degree_symbol", v.reading + degree));
        variants.append(spokenVariant("degree_symbol", v.reading + degrees));
    }
    for (const SpokenVariant &v : inner) {
        if (!v.reading.isEmpty())
            variants.append(spokenVariant("degree_symbol", v.reading));
    }
    return variants;
}

std::optional<SpokenVariants> numberWordsVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    QStringList parts;
    QString current;
    bool inSeparator = false;
    for (QChar c : word) {
        const bool separator = c == QLatin1Char('-') || isLineWhiteSpace(c.unicode());
        if (separator) {
            // A run of hyphens and blanks counts as one separator, so "twenty - one" gives two
            // parts. A separator at either end leaves an empty part, which is tested like the
            // others.
            if (!inSeparator) {
                parts.append(current);
                current.clear();
            }
            inSeparator = true;
            continue;
        }
        inSeparator = false;
        current.append(c);
    }
    parts.append(current);
    // One part that is no number word rejects the whole word. Even when all pass, the reader may
    // still find no number in their sequence, and the rule gives none.
    for (const QString &part : parts) {
        if (!NumberWordReader::isEnglishNumberWord(part))
            return std::nullopt;
    }
    const auto digits = NumberWordReader::readEnglishNumberWords(parts);
    if (!digits)
        return std::nullopt;
    return SpokenVariants{
        spokenVariant(nullptr, englishPlainReading(pronouncer, word)),
        spokenVariant("number_words_to_digits", numberKeyTokens(*digits, *digits)),
    };
}

std::optional<SpokenVariants> romanNumeralVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const auto value = romanNumeralValue(word);
    if (!value)
        return std::nullopt;
    const QStringList cardinal = NumberWordReader::spellEnglishNumber(*value).value_or(QStringList());
    const QStringList ordinal = spellEnglishOrdinal(*value).value_or(QStringList());
    QStringList letters;
    for (QChar c : word)
        letters.append(QString(c));
    // XIV may be "fourteen", the number key, "fourteenth", "the fourteenth" or its three letters.
    // The plain reading comes last, as the fallback for a word that only looks like a numeral.
    return SpokenVariants{
        spokenVariant("roman_numeral", englishWordsReading(pronouncer, cardinal, false, true)),
        spokenVariant("roman_numeral", numberKeyTokens(decimal(*value), word)),
        spokenVariant("roman_numeral", englishWordsReading(pronouncer, ordinal, false, true)),
        spokenVariant("roman_numeral",
                      englishWordsReading(pronouncer, QStringList{QStringLiteral("the")} + ordinal, false, true)),
        spokenVariant("roman_numeral", englishWordsReading(pronouncer, letters, true, false)),
        spokenVariant(nullptr, englishPlainReading(pronouncer, word)),
    };
}
