/*
 * Lists the ways a written amount such as "$9.75", "50%" or "2,500,000" may be spoken.
 * amountRuleVariants tests the shape of the word and splits it into currency, number and suffix;
 * amountVariants then builds the readings from those parts. It hands whole numbers from 1000 up to
 * largeScaledVariants and two-digit dollar fractions to centsVariants, and both append to the same
 * list. The written form is appended first and the main spoken form second, followed by the looser
 * alternatives.
 */
#include "language/english/EnglishAmountVariants.h"

#include "language/ChineseLanguagePack.h"
#include "language/NumberWordReader.h"
#include "language/TextRules.h"
#include "language/english/EnglishMeasureWords.h"
#include "language/english/EnglishTokenizer.h"

#include <QRegularExpression>

namespace {

QStringList wordsOf(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *w : list)
        result.append(QString::fromLatin1(w));
    return result;
}

QString withoutCommas(QString text)
{
    text.remove(QLatin1Char(','));
    return text;
}

} // namespace

// "$9.75" is said "nine dollars and seventy five cents" or "nine seventy five"; only the
// dollar has a minor-unit name here, so other signs keep just their decimal readings.
static void centsVariants(const EnglishPronouncer &pronouncer, SpokenVariants &variants, const EnglishCountNames &names,
                          std::int64_t whole, const QStringList &integerWords, const QString &fraction)
{
    const auto generated = [&](const QStringList &phrase) {
        return englishWordsReading(pronouncer, phrase, false, true);
    };
    // The caller passes exactly two fraction digits, so this is 0 to 99.
    const int cents = fraction.toInt();
    const QStringList centWords = NumberWordReader::spellEnglishNumber(cents).value_or(QStringList());
    const QStringList currencyWord{whole == 1 ? names.singular : names.plural};
    const QStringList centName{cents == 1 ? QStringLiteral("cent") : QStringLiteral("cents")};
    // Tested before whole == 0, so "$0.00" is read with the currency word and without cents.
    // "$5.00" becomes "five dollars".
    if (cents == 0) {
        variants.append(spokenVariant("currency_amount", generated(integerWords + currencyWord)));
        return;
    }
    // With no whole dollars only the cents are said: "$0.50" is "fifty cents".
    if (whole == 0) {
        variants.append(spokenVariant("currency_amount", generated(centWords + centName)));
        return;
    }
    variants.append(spokenVariant(
        "currency_amount",
        generated(integerWords + currencyWord + QStringList{QStringLiteral("and")} + centWords + centName)));
    // A leading zero in the cents is said "oh": "$9.05" is "nine oh five".
    const QStringList shortCents = cents < 10 ? QStringList{QStringLiteral("oh")} + centWords : centWords;
    variants.append(spokenVariant("currency_amount", generated(integerWords + shortCents)));
}

// One word for each character, so the input must already be free of commas and points.
QStringList digitWords(const QString &digits)
{
    QStringList result;
    result.reserve(digits.size());
    for (QChar c : digits)
        result.append(englishDigitName(c));
    return result;
}

// Adds "and" after a "hundred" that is followed by more words of the same group: "two hundred
// thirty" becomes "two hundred and thirty". "two hundred thousand" stays as it is, since a scale
// word follows. A number with several such groups gets several. The result is empty when nothing
// was inserted, which spares callers a duplicate of the plain reading.
std::optional<QStringList> insertHundredAnd(const QStringList &cardinalWords)
{
    QStringList result;
    bool inserted = false;
    for (qsizetype i = 0; i < cardinalWords.size(); ++i) {
        result.append(cardinalWords.at(i));
        if (cardinalWords.at(i) != QLatin1String("hundred") || i + 1 >= cardinalWords.size())
            continue;
        const QString &next = cardinalWords.at(i + 1);
        if (next == QLatin1String("thousand") || next == QLatin1String("million") || next == QLatin1String("billion"))
            continue;
        result.append(QStringLiteral("and"));
        inserted = true;
    }
    if (!inserted)
        return std::nullopt;
    return result;
}

// An empty result means that the word does not have the shape of an amount, and a cheap test of
// the first character rejects most other words before the pattern runs.
std::optional<SpokenVariants> amountRuleVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    if (word.isEmpty())
        return std::nullopt;
    const QChar first = word.at(0);
    const bool signFirst = isCurrencySign(first);
    if (!signFirst && !(first.unicode() >= '0' && first.unicode() <= '9'))
        return std::nullopt;
    QString candidate = word;
    // White space after the sign is dropped for matching only, and only when a digit follows: "$
    // 5" is matched as "$5". The readings are still built with the original word.
    if (signFirst && word.size() > 1 && isLineWhiteSpace(word.at(1).unicode())) {
        qsizetype i = 1;
        while (i < word.size() && isLineWhiteSpace(word.at(i).unicode()))
            ++i;
        if (i < word.size() && word.at(i).unicode() >= '0' && word.at(i).unicode() <= '9')
            candidate = QString(first) + word.mid(i);
    }
    // Commas must be followed by groups of three digits, so "1,250.50" matches and "12,34" does
    // not. The suffix is a percent sign or one to three letters. The pattern is compiled once, on
    // first use.
    static const QRegularExpression pattern(
        QString::fromUtf16(u"^([$€£¥￥])?(\\d+(?:,\\d{3})*(?:\\.\\d+)?)([%％]|[A-Za-z]{1,3})?$"));
    const auto match = pattern.match(regexSafe(candidate));
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QChar> currency = match.hasCaptured(1) && !match.captured(1).isEmpty()
                                              ? std::optional<QChar>(match.captured(1).at(0))
                                              : std::nullopt;
    const std::optional<QString> suffix =
        match.hasCaptured(3) && !match.captured(3).isEmpty() ? std::optional<QString>(match.captured(3)) : std::nullopt;
    return amountVariants(pronouncer, word, currency, match.captured(2), suffix);
}

// Expects parts already split by the pattern: numberText may hold commas and one point, and suffix
// is absent rather than empty. The tokens are built against word, which may still hold the white
// space that was dropped for matching.
SpokenVariants amountVariants(const EnglishPronouncer &pronouncer, const QString &word, std::optional<QChar> currency,
                              const QString &numberText, const std::optional<QString> &suffix)
{
    const auto generated = [&](const QStringList &phrase) {
        return englishWordsReading(pronouncer, phrase, false, true);
    };
    const auto sourced = [&](const QStringList &phrase) { return englishWordsReading(pronouncer, phrase); };
    const auto keys = [&](const QString &text) { return numberKeyTokens(text, word); };
    const auto loose = [&](const QString &text) { return looseDigitTokens(text, word); };

    // "1,250.5" splits into "1,250" and "5"; without a point there is no fraction at all, which
    // later tests rely on.
    const qsizetype point = numberText.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? numberText : numberText.left(point);
    const std::optional<QString> fraction =
        point < 0 ? std::nullopt : std::optional<QString>(numberText.mid(point + 1));

    const std::optional<std::int64_t> value = parseGroupedInteger(integerPart);
    QStringList integerWords;
    // An integer part that cannot be turned into a value is read digit by digit, so there is still
    // something to say.
    if (value)
        integerWords = NumberWordReader::spellEnglishNumber(*value).value_or(QStringList());
    else
        integerWords = digitWords(withoutCommas(integerPart));
    QStringList spoken = integerWords;
    // Fraction digits are named one at a time: "3.14" is "three point one four".
    if (fraction)
        spoken += QStringList{QStringLiteral("point")} + digitWords(*fraction);

    // Only a plain 1 takes the singular; "1.0" has a fraction and takes the plural.
    const bool singular = !fraction && value && *value == 1;
    const bool percent = suffix && (*suffix == QLatin1String("%") || *suffix == QString(QChar(0xFF05)));
    // The unit is looked up in lower case, so "KG" and "kg" are treated alike.
    const std::optional<EnglishCountNames> unit =
        suffix && !percent ? englishMeasureUnitNames(suffix->toLower()) : std::nullopt;
    const std::optional<EnglishCountNames> currencyNames =
        currency ? englishCurrencyNames(QString(*currency)) : std::nullopt;

    QStringList suffixWords;
    bool letterSuffix = false;
    // A suffix wins over the currency name, which is spoken only when there is no suffix. Letters
    // that name no known unit are spelled one by one, and a currency without a known name adds no
    // words.
    if (percent) {
        suffixWords = QStringList{QStringLiteral("percent")};
    } else if (unit) {
        suffixWords = QStringList{singular ? unit->singular : unit->plural};
    } else if (!suffix) {
        if (currencyNames)
            suffixWords = QStringList{singular ? currencyNames->singular : currencyNames->plural};
    } else {
        for (QChar c : *suffix)
            suffixWords.append(QString(c));
        letterSuffix = true;
    }
    const Reading suffixTokens = englishWordsReading(pronouncer, suffixWords, letterSuffix, false);

    // The order of the tests mirrors the choice of suffix words above, so the tag names the part
    // that decided the ending.
    const char *mainTag = percent        ? "percent_symbol"
                          : unit         ? "measure_unit"
                          : letterSuffix ? "spec_digit_letter_suffix"
                          : currency     ? "currency_amount"
                                         : "number_spoken_cardinal";

    // Both commas and the point are dropped: "1,250.5" gives "12505".
    QString digits;
    for (QChar c : numberText) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digits.append(c);
    }
    // With a fraction the digits have lost their point and no longer spell the written number, so
    // they are added as loose tokens; a whole number keeps its exact key.
    const Reading exact = fraction ? loose(digits) : keys(digits);

    SpokenVariants variants;
    // The written form keeps the point but not the commas, and a fullwidth percent sign becomes
    // "%": "1,250.5％" gives "1250.5%". Words with a unit or letter suffix take the plain reading
    // instead.
    if (!suffix || percent) {
        Reading reading;
        if (currency)
            reading.append(ReadingToken{currencySymbolKey(*currency), AlignmentTokenKind::number, word});
        reading += keys(withoutCommas(numberText) + (percent ? QStringLiteral("%") : QString()));
        variants.append(spokenVariant(currency  ? "currency_symbol_amount"
                                      : percent ? "percent_symbol"
                                                : nullptr,
                                      reading));
    } else {
        variants.append(spokenVariant(nullptr, englishPlainReading(pronouncer, word)));
    }
    variants.append(spokenVariant(mainTag, generated(spoken) + suffixTokens));
    // The smallest scale is a thousand, so lower values have nothing to add here.
    if (!fraction && !suffix && value && *value >= 1000)
        largeScaledVariants(pronouncer, variants, currency.has_value(), *value, integerWords, suffixTokens, word);
    if (unit) {
        // Both forms are added whatever the count, so "5 kilogram" is accepted as well as "5
        // kilograms".
        variants.append(spokenVariant("measure_unit", exact + sourced({unit->plural})));
        variants.append(spokenVariant("measure_unit", exact + sourced({unit->singular})));
    } else if (letterSuffix) {
        variants.append(spokenVariant("spec_digit_letter_suffix", exact + suffixTokens));
    } else if (currency) {
        variants.append(spokenVariant("currency_amount", exact + suffixTokens));
        // Also covers the digits said without the currency name.
        variants.append(spokenVariant("currency_amount", loose(digits)));
    } else if (percent) {
        variants.append(spokenVariant("percent_symbol", keys(withoutCommas(numberText)) + suffixTokens));
        variants.append(spokenVariant("percent_symbol", loose(digits)));
    } else if (fraction) {
        variants.append(spokenVariant("decimal_point_lossy", loose(digits)));
    }
    // The leading zero may be left out: "0.5%" is also "point five percent".
    if (fraction && value && *value == 0)
        variants.append(
            spokenVariant("decimal_point_lossy",
                          generated(QStringList{QStringLiteral("point")} + digitWords(*fraction)) + suffixTokens));
    // Exactly two digits are needed to read the fraction as cents, so "$9.7" gets no cents
    // reading.
    if (currency && *currency == QLatin1Char('$') && currencyNames && !suffix && fraction && fraction->size() == 2 &&
        value)
        centsVariants(pronouncer, variants, *currencyNames, *value, integerWords, *fraction);
    // Only an undecorated run can be a year or a code: "1984" qualifies, "1,984" and "$1984" do
    // not.
    const bool bareDigitRun = !fraction && !suffix && !currency && !integerPart.contains(QLatin1Char(','));
    if (bareDigitRun && value) {
        if (const auto year = NumberWordReader::spellEnglishYear(*value))
            variants.append(spokenVariant("digit_run_readings", generated(*year)));
    }
    // A single digit would only repeat the cardinal reading. "42" gives "four two".
    if (bareDigitRun && integerPart.size() >= 2)
        variants.append(spokenVariant("digit_run_readings", generated(digitWords(integerPart))));
    return variants;
}

// Appends readings that name a scale, trying the largest first and stopping at the first that
// fits. A value that fits none, such as 2,345, gets at most the reading with "and". cardinalWords
// must be the spelling of v.
void largeScaledVariants(const EnglishPronouncer &pronouncer, SpokenVariants &variants, bool isCurrency, std::int64_t v,
                         const QStringList &cardinalWords, const Reading &suffixTokens, const QString &word)
{
    const auto generated = [&](const QStringList &phrase) {
        return englishWordsReading(pronouncer, phrase, false, true);
    };
    const auto keys = [&](const QString &text) { return numberKeyTokens(text, word); };
    const auto loose = [&](const QString &text) { return looseDigitTokens(text, word); };
    const auto spell = [](std::int64_t n) { return NumberWordReader::spellEnglishNumber(n).value_or(QStringList()); };
    const char *tag = "number_large_scaled";

    if (const auto withAnd = insertHundredAnd(cardinalWords))
        variants.append(spokenVariant(tag, generated(*withAnd) + suffixTokens));

    struct Scale {
        std::int64_t size;
        const char *word;
    };
    static constexpr Scale scales[] = {{1'000'000'000, "billion"}, {1'000'000, "million"}, {1'000, "thousand"}};
    for (const Scale &scale : scales) {
        const std::int64_t s = scale.size;
        const QStringList scaleWord{QString::fromLatin1(scale.word)};
        // 3,000,000 skips the billion and gives "3 million" here. Returning at once keeps it from
        // also being offered as 3000 thousand.
        if (v % s == 0) {
            const std::int64_t k = v / s;
            const QString kText = QString::number(k);
            variants.append(spokenVariant(tag, keys(kText) + generated(scaleWord) + suffixTokens));
            // Large sums are often said without the currency name, so these two leave out the
            // suffix tokens. Thousands get no such reading.
            if (isCurrency && s >= 1'000'000) {
                const QStringList kWords = insertHundredAnd(spell(k)).value_or(spell(k));
                variants.append(spokenVariant(tag, generated(kWords + scaleWord)));
                variants.append(spokenVariant(tag, loose(kText) + generated(scaleWord)));
            }
            return;
        }
        // Accepts at most two decimals of the scale: 2,500,000 gives u = 250, so k = 2 and the
        // remainder is 50. 1,234,000 would need three decimals, so it falls through to the
        // thousands as 1234. Requiring v > s avoids a reading that starts with zero.
        if (s >= 1'000'000 && v > s && (v * 100) % s == 0) {
            const std::int64_t u = v * 100 / s;
            const std::int64_t k = u / 100;
            const QString kText = QString::number(k);
            const QString q = twoDigitFractionText(u % 100);
            variants.append(
                spokenVariant(tag, keys(kText + QLatin1Char('.') + q) + generated(scaleWord) + suffixTokens));
            variants.append(spokenVariant(
                tag,
                generated(spell(k) + QStringList{QStringLiteral("point")} + digitWords(q) + scaleWord) + suffixTokens));
            // Only an exact half is also said this way: 2,500,000 is "two and a half million".
            if (q == QLatin1String("5")) {
                const QStringList andAHalf = wordsOf({"and", "a", "half"}) + scaleWord;
                variants.append(spokenVariant(tag, generated(spell(k) + andAHalf) + suffixTokens));
                variants.append(spokenVariant(tag, keys(kText) + generated(andAHalf) + suffixTokens));
                if (isCurrency) {
                    // As with whole scales, a currency may go unnamed: "$2,500,000" is also "two
                    // and a half million".
                    variants.append(spokenVariant(tag, generated(spell(k) + andAHalf)));
                    variants.append(spokenVariant(tag, loose(kText) + generated(andAHalf)));
                }
            }
            // Covers the digits with the point left out, and carries no suffix tokens.
            variants.append(spokenVariant(tag, loose(kText + q) + generated(scaleWord)));
            return;
        }
    }
}
