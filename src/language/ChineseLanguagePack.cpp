/*
 * Turns written words and recognised text into comparable token keys and prices how far two keys
 * differ in sound. Text goes through tokenizeChinese, one left-to-right scan that emits number,
 * Latin and per-character pinyin tokens. A written word goes through chineseReadingsFor:
 * chineseSpecialReadings tries numerals, clock times, amounts and letter abbreviations in that
 * order and may give several readings, while chinesePrimaryReading supplies the single fallback.
 * Number readings reuse tokenizeChinese through recognisedReadingTokens, so both sides get the
 * same keys. ChineseLanguagePack mostly forwards to these free functions, and its substitutionCost
 * adds one rule for er and liang.
 */
#include "language/ChineseLanguagePack.h"

#include "core/CharacterClasses.h"
#include "language/NumberWordReader.h"
#include "language/PinyinTable.h"
#include "language/SpokenUnitTables.h"
#include "language/TextRules.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The apostrophe counts as a letter so that "don't" stays one run in tokenizeChinese.
bool isLatinLetterOrApostrophe(char16_t c)
{
    return isAsciiLetter(c) || c == '\'';
}

QRegularExpressionMatch fullMatch(const QRegularExpression &re, const QString &text)
{
    return re.match(regexSafe(text));
}

// The \z anchor, unlike $, refuses a trailing line break. Each capture holds at most two digits,
// so the later toInt calls cannot overflow.
const QRegularExpression &clockPattern()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})\\z"));
    return re;
}

// Sign and suffix are both optional, so a bare "2024" matches too; the digit-by-digit reading in
// chineseSpecialReadings depends on that.
const QRegularExpression &amountPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^([$€£¥￥])?(\\d+(?:,\\d{3})*(?:\\.\\d+)?)([%％]|[A-Za-z]{1,3})?\\z"));
    return re;
}

const QRegularExpression &dottedLettersPattern()
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]\\.)+[A-Za-z]\\.?\\z"));
    return re;
}

const QRegularExpression &capitalAcronymPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{2,6}\\z"));
    return re;
}

Reading concat(Reading a, const Reading &b)
{
    a.append(b);
    return a;
}

// Joins with U+0000 so that the values "ab", "c" and "a", "bc" give different strings. Kind and
// source text are left out, so readings that differ only there count as equal.
QString joinedValues(const Reading &reading)
{
    QString joined;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        if (i > 0)
            joined += QChar(0);
        joined += reading.at(i).value;
    }
    return joined;
}

} // namespace

// Matches greedily without a regular expression. A separator is consumed only when the digits it
// needs follow: "3." ends after the 3 and "1,23" after the 1. A decimal part and a clock part
// exclude each other.
qsizetype matchNumberPatternAt(const QString &text, qsizetype start)
{
    const qsizetype n = text.size();
    auto digit = [&](qsizetype k) { return k < n && isAsciiDigit(text.at(k).unicode()); };
    if (!digit(start))
        return -1;
    qsizetype k = start;
    while (digit(k))
        ++k;
    // Three digits must follow the comma, but a fourth does not prevent the match: "1,2345" ends
    // before the 5.
    while (k < n && text.at(k) == QLatin1Char(',') && digit(k + 1) && digit(k + 2) && digit(k + 3))
        k += 4;
    if (k < n && text.at(k) == QLatin1Char('.') && digit(k + 1)) {
        k += 1;
        while (digit(k))
            ++k;
    } else if (k < n && text.at(k) == QLatin1Char(':') && digit(k + 1) && digit(k + 2)) {
        k += 3;
    }
    if (k < n && (text.at(k) == QLatin1Char('%') || text.at(k) == QChar(0xFF05)))
        ++k;
    return k;
}

// A comma yields no key, so "1,000" and "1000" give the same list. "3.5%" becomes NUM_3,
// SYM_POINT, NUM_5, SYM_PERCENT.
QStringList splitNumberToken(const QString &numberText)
{
    QStringList keys;
    for (QChar c : numberText) {
        const char16_t u = c.unicode();
        if (isAsciiDigit(u))
            keys << QStringLiteral("NUM_") + c;
        else if (u == '.')
            keys << QStringLiteral("SYM_POINT");
        else if (u == ':')
            keys << QStringLiteral("SYM_COLON");
        else if (u == '%' || u == 0xFF05)
            keys << QStringLiteral("SYM_PERCENT");
    }
    return keys;
}

// True only when the pattern covers the whole text and at least one separator or percent sign is
// in it. "2024" gives false, and so does empty text, because the match returns -1.
bool isSeparatedNumber(const QString &text)
{
    if (matchNumberPatternAt(text, 0) != text.size())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '.' || u == ',' || u == ':' || u == '%' || u == 0xFF05)
            return true;
    }
    return false;
}

// Refuses leading zeros ("007"), which carry digits a number would lose, and more than 12 digits,
// which keeps the value well inside 64 bits. "1,200" gives 1200.
std::optional<std::int64_t> parseGroupedInteger(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(','));
    if (!isAsciiDigits(digits) || digits.size() > 12 || (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))))
        return std::nullopt;
    return digits.toLongLong();
}

QString digitsToChineseNumerals(const QString &text)
{
    static const QString numerals = QStringLiteral("零一二三四五六七八九");
    QString result;
    for (QChar c : text) {
        if (isAsciiDigit(c.unicode()))
            result += numerals.at(c.unicode() - '0');
    }
    return result;
}

// The whole part is spelled as a number and the fraction digit by digit, so "3.14" becomes 三点一四. A
// whole part that parseGroupedInteger refuses is read digit by digit as well: "007" gives 零零七. The
// dereference relies on spellChineseNumber having a value for every integer of up to 12 digits.
QString chineseNumberText(const QString &numberText)
{
    const QStringList parts = numberText.split(QLatin1Char('.'));
    const QString whole = parts.first();
    const QString fraction =
        parts.size() >= 2 ? QStringLiteral("点") + digitsToChineseNumerals(parts.at(1)) : QString();
    if (const auto value = parseGroupedInteger(whole))
        return *NumberWordReader::spellChineseNumber(*value) + fraction;
    QString digits = whole;
    digits.remove(QLatin1Char(','));
    return digitsToChineseNumerals(digits) + fraction;
}

// Each branch moves i forward, which is what ends the loop. A character for which the tokenizer
// returns no word is passed over without a token.
QList<AlignmentToken> tokenizeChinese(const QString &text, const PhoneticTokenizer &tokenizer)
{
    QList<AlignmentToken> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        // A currency sign gets its own token only directly before a digit. The full-width yen sign
        // shares the key of the half-width one, while the surface keeps the character as written.
        if (isCurrencySign(c) && i + 1 < n && isAsciiDigit(text.at(i + 1).unicode())) {
            const QString sign = c == u'￥' ? QStringLiteral("¥") : QString(QChar(c));
            tokens.append(
                AlignmentToken{QStringLiteral("SYM_CUR_") + sign, AlignmentTokenKind::number, QString(QChar(c))});
            ++i;
            continue;
        }
        if (isAsciiDigit(c)) {
            const qsizetype end = matchNumberPatternAt(text, i);
            const QString match = text.mid(i, end - i);
            if (isSeparatedNumber(match)) {
                // Every key of a separated number carries the whole match as its surface: both
                // digits and the point of "3.5" have the surface "3.5".
                for (const QString &key : splitNumberToken(match))
                    tokens.append(AlignmentToken{key, AlignmentTokenKind::number, match});
                i = end;
                continue;
            }
            // Without a separator the match is a plain digit run, so this loop consumes exactly
            // that run, one token per digit with the digit as its surface.
            while (i < n && isAsciiDigit(text.at(i).unicode())) {
                const QString digit(text.at(i));
                tokens.append(AlignmentToken{QStringLiteral("NUM_") + digit, AlignmentTokenKind::number, digit});
                ++i;
            }
            continue;
        }
        if (isLatinLetterOrApostrophe(c)) {
            qsizetype end = i;
            while (end < n && isLatinLetterOrApostrophe(text.at(end).unicode()))
                ++end;
            const QString run = text.mid(i, end - i);
            const QList<TokenizedWord> words = tokenizer.tokenizeWordsAndPinyin(run);
            // The whole Latin run becomes a single token: the first word's key stands for it and
            // the surface keeps the original run.
            if (!words.isEmpty())
                tokens.append(AlignmentToken{words.first().key, AlignmentTokenKind::text, run});
            i = end;
            continue;
        }
        const QString unit(text.at(i));
        const QList<TokenizedWord> words = tokenizer.tokenizeWordsAndPinyin(unit);
        if (!words.isEmpty())
            tokens.append(AlignmentToken{words.first().key, AlignmentTokenKind::phonetic, unit});
        ++i;
    }
    return tokens;
}

QStringList pinyinKeys(const QString &text)
{
    QStringList keys;
    for (const TokenizedWord &word : PhoneticTokenizer::shared().tokenizeWordsAndPinyin(text))
        keys << word.key;
    return keys;
}

Reading pinyinReadingTokens(const QString &text)
{
    Reading reading;
    for (const QString &key : pinyinKeys(text))
        reading.append(ReadingToken{key, AlignmentTokenKind::phonetic, std::nullopt});
    return reading;
}

// 两 is read as 二, so both spellings give the key "er". That token is marked as a number, which
// lets substitutionCost accept a heard "liang" for it; an "er" from pinyinReadingTokens stays
// phonetic and gets no such treatment.
Reading numberPinyinTokens(const QString &text)
{
    QString numeral = text;
    numeral.replace(QChar(u'两'), QChar(u'二'));
    // 〇 is outside the ideograph block the tokenizer reads; it is spoken as 零.
    numeral.replace(QChar(u'〇'), QChar(u'零'));
    Reading reading;
    for (const QString &key : pinyinKeys(numeral)) {
        const auto kind = key == QLatin1String("er") ? AlignmentTokenKind::number : AlignmentTokenKind::phonetic;
        reading.append(ReadingToken{key, kind, std::nullopt});
    }
    return reading;
}

// Gives the keys recognised text would get for the same characters, with the surface kept as
// source text. The other reading builders leave the source text unset.
Reading recognisedReadingTokens(const QString &text)
{
    Reading reading;
    for (const AlignmentToken &token : tokenizeChinese(text))
        reading.append(ReadingToken{token.key, token.kind, token.surface});
    return reading;
}

// Returns nothing when no special form applies, which sends chineseReadingsFor to the primary
// reading. In the clock and amount branches the reading of the text as written comes first and the
// spoken forms follow.
std::optional<QList<Reading>> chineseSpecialReadings(const QString &w)
{
    using NumberWordReader::spellChineseNumber;
    if (const auto digits = NumberWordReader::parseChineseNumeral(w))
        return QList<Reading>{numberPinyinTokens(w), recognisedReadingTokens(*digits)};

    if (const auto clock = fullMatch(clockPattern(), w); clock.hasMatch()) {
        const int h = clock.captured(1).toInt();
        const int m = clock.captured(2).toInt();
        const QString hours = *spellChineseNumber(h);
        // Minutes below ten are spoken with a leading 零: 8:05 gives 八点零五分. For a full hour this
        // text goes unused.
        const QString minutes = m >= 10 ? *spellChineseNumber(m) : QStringLiteral("零") + *spellChineseNumber(m);
        QList<Reading> alternatives{recognisedReadingTokens(w)};
        alternatives.append(numberPinyinTokens(m != 0 ? hours + QStringLiteral("点") + minutes + QStringLiteral("分")
                                                      : hours + QStringLiteral("点")));
        // 8:30 ends up with four readings: as written, 八点三十分, 八点半 and 八点三十. That is as many as
        // maxReadingAlternatives reports.
        if (m == 30)
            alternatives.append(numberPinyinTokens(hours + QStringLiteral("点半")));
        if (m != 0)
            alternatives.append(numberPinyinTokens(hours + QStringLiteral("点") + minutes));
        return alternatives;
    }

    if (const auto amount = fullMatch(amountPattern(), w); amount.hasMatch()) {
        const QString sign = amount.captured(1);
        const QString number = amount.captured(2);
        const QString suffix = amount.captured(3);
        const QString spoken = chineseNumberText(number);
        const bool percent = suffix == QLatin1String("%") || suffix == QStringLiteral("％");
        QStringList names;
        if (percent) {
            names << QString();
        } else if (!suffix.isEmpty()) {
            // A known unit yields one reading for each of its names; an unknown suffix is used as
            // its own name. A suffix takes precedence over a currency sign when choosing names.
            const auto row = measureUnits().constFind(suffix.toLower());
            names = row != measureUnits().cend() ? row->chineseReadings : QStringList{suffix};
        } else if (!sign.isEmpty()) {
            names = currencySigns().value(sign).chineseReadings;
        } else {
            names << QString();
        }
        // For a percentage the prefix carries the meaning and the name stays empty: "50%" gives
        // 百分之五十.
        QList<Reading> alternatives{recognisedReadingTokens(w)};
        for (const QString &name : names)
            alternatives.append(numberPinyinTokens(percent ? QStringLiteral("百分之") + spoken : spoken + name));
        // Covers recognised text that has the number in digits but the currency as a word after
        // it, so the sign's key is absent. Only the first name is used here.
        if (!sign.isEmpty())
            alternatives.append(concat(recognisedReadingTokens(number), pinyinReadingTokens(names.value(0))));
        // Plain numbers such as years are often read digit by digit: "2024" also gets 二零二四, placed
        // second, ahead of the full number. A single digit would only repeat the reading it
        // already has.
        if (sign.isEmpty() && suffix.isEmpty() && !number.contains(QLatin1Char(',')) && number.size() >= 2 &&
            isAsciiDigits(number))
            alternatives.insert(1, numberPinyinTokens(digitsToChineseNumerals(number)));
        return alternatives;
    }

    // "U.S.A." is reduced to "USA" and gets two readings: the run as one Latin token, and the
    // separate keys u, s and a.
    if (fullMatch(dottedLettersPattern(), w).hasMatch() || fullMatch(capitalAcronymPattern(), w).hasMatch()) {
        QString letters = w;
        letters.remove(QLatin1Char('.'));
        Reading spelled;
        for (QChar c : letters.toLower())
            spelled.append(ReadingToken{QString(c), AlignmentTokenKind::text, std::nullopt});
        return QList<Reading>{recognisedReadingTokens(letters), spelled};
    }
    return std::nullopt;
}

// Gives exactly one reading. Separated numbers and words mixing digits with letters are tokenized
// like recognised text, since pinyin alone would not give their digits NUM_ keys.
Reading chinesePrimaryReading(const QString &w)
{
    if (isSeparatedNumber(w))
        return recognisedReadingTokens(w);
    bool hasDigit = false;
    bool hasLetter = false;
    for (QChar c : w) {
        const char16_t u = c.unicode();
        hasDigit = hasDigit || isAsciiDigit(u);
        hasLetter = hasLetter || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }
    if (hasDigit && hasLetter)
        return recognisedReadingTokens(w);
    if (isAsciiDigits(w)) {
        Reading reading;
        // These keys must stay identical to the NUM_ keys that tokenizeChinese builds, or written
        // and recognised digits no longer match.
        for (QChar c : w)
            reading.append(ReadingToken{QStringLiteral("NUM_") + c, AlignmentTokenKind::number, std::nullopt});
        return reading;
    }
    return pinyinReadingTokens(w);
}

// Only the test for special forms sees the trimmed word; the fallback gets the word as passed in.
// Empty readings are dropped, and of readings with equal values the first survives with its kinds
// and source texts, so the order of the alternatives matters.
QList<Reading> chineseReadingsFor(const QString &word)
{
    const auto special = chineseSpecialReadings(platformTrim(word));
    if (!special)
        return {chinesePrimaryReading(word)};
    QList<Reading> kept;
    QSet<QString> seen;
    for (const Reading &reading : *special) {
        if (reading.isEmpty())
            continue;
        const QString key = joinedValues(reading);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(reading);
    }
    return kept;
}

namespace {

using AsciiPair = std::pair<const char *, const char *>;
// Each pair is listed once, since isNearPair tries both directions.
constexpr AsciiPair kInitialPairs[] = {{"zh", "z"}, {"ch", "c"}, {"sh", "s"}, {"l", "n"}, {"f", "h"}};
constexpr AsciiPair kFinalPairs[] = {{"en", "eng"},   {"in", "ing"},   {"an", "ang"}, {"ian", "iang"},
                                     {"uan", "uang"}, {"uen", "ueng"}, {"in", "en"}};

// The pricing runs in the alignment search's inner loop: plain character tests, no allocation.
bool equalsAscii(QStringView view, const char *ascii)
{
    // The size is tested before each access because a view has no terminating zero. The final
    // comparison refuses a longer view, so "zha" does not equal "zh".
    qsizetype i = 0;
    for (; ascii[i] != 0; ++i) {
        if (i >= view.size() || view[i].unicode() != char16_t(ascii[i]))
            return false;
    }
    return i == view.size();
}

// The first of zh, ch, sh, b, p, m, f, d, t, n, l, g, k, h, j, q, x, r, z, c, s, y, w the syllable starts with.
qsizetype initialLength(QStringView syllable)
{
    if (syllable.isEmpty())
        return 0;
    const char16_t first = syllable[0].unicode();
    // The two-letter initials must be tested before the single ones, or "zhang" would split into
    // "z" and "hang".
    if ((first == 'z' || first == 'c' || first == 's') && syllable.size() > 1 && syllable[1] == QLatin1Char('h'))
        return 2;
    static const char initials[] = "bpmfdtnlgkhjqxrzcsyw";
    for (const char *c = initials; *c; ++c) {
        if (first == char16_t(*c))
            return 1;
    }
    return 0;
}

// Both views point into the caller's characters, so the string behind the syllable must outlive
// them. "an" has no initial and is all final.
std::pair<QStringView, QStringView> splitSyllableView(QStringView syllable)
{
    const qsizetype length = initialLength(syllable);
    return {syllable.left(length), syllable.mid(length)};
}

template<size_t N>
bool isNearPair(QStringView a, QStringView b, const AsciiPair (&pairs)[N])
{
    // Equal parts are not near, so the caller can tell "same" from "similar" and charge each
    // differently.
    if (a == b)
        return false;
    for (const auto &[x, y] : pairs) {
        if ((equalsAscii(a, x) && equalsAscii(b, y)) || (equalsAscii(a, y) && equalsAscii(b, x)))
            return true;
    }
    return false;
}

// Lower-cased and trimmed; the common all-lower-case ASCII key is returned as it is.
QString foldedKey(const QString &key)
{
    // An empty key, or one with a capital, a blank, a control character or a non-ASCII character,
    // takes the slower path that builds a new string.
    bool plain = !key.isEmpty();
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z') || u <= 0x20) {
            plain = false;
            break;
        }
    }
    return plain ? key : platformTrim(key.toLower());
}

} // namespace

std::pair<QString, QString> splitPinyinSyllable(const QString &syllable)
{
    const auto [initial, final] = splitSyllableView(syllable);
    return {initial.toString(), final.toString()};
}

std::optional<double> chineseConfusionCost(const ReadingToken &reading, const AlignmentToken &heard,
                                           const AlignmentCostConfig &config)
{
    // The folded keys are kept in named variables because the views split from them below point
    // into their characters.
    const QString x = foldedKey(reading.value);
    const QString y = foldedKey(heard.key);
    if (x == y)
        return 0.0;
    const auto [xi, xf] = splitSyllableView(x);
    const auto [yi, yf] = splitSyllableView(y);
    const bool initialsNear = isNearPair(xi, yi, kInitialPairs);
    const bool finalsNear = isNearPair(xf, yf, kFinalPairs);
    // One part must be similar and the other identical: "zhang" and "zang" cost nearSoundCost.
    // "zhen" and "zeng" differ slightly in both parts and cost nearSoundCombinedCost. "ma" and
    // "ta" are no confusion pair and give no value.
    if ((initialsNear && xf == yf) || (finalsNear && xi == yi))
        return config.nearSoundCost;
    if (initialsNear && finalsNear)
        return config.nearSoundCombinedCost;
    return std::nullopt;
}

// The tokenizer is held by reference, so one passed in must outlive the pack.
ChineseLanguagePack::ChineseLanguagePack(AlignmentCostConfig costConfig, const PhoneticTokenizer &tokenizer)
    : AlignmentLanguagePack(std::move(costConfig)), m_tokenizer(tokenizer)
{
}

const ChineseLanguagePack &ChineseLanguagePack::defaultPack()
{
    static const ChineseLanguagePack pack;
    return pack;
}

// Of the overrides, only this one uses the pack's own tokenizer; the readings come from free
// functions that use PhoneticTokenizer::shared().
QList<AlignmentToken> ChineseLanguagePack::tokenize(const QString &text) const
{
    return tokenizeChinese(text, m_tokenizer);
}

QList<Reading> ChineseLanguagePack::readingsFor(const QString &word) const
{
    return chineseReadingsFor(word);
}

Reading ChineseLanguagePack::primaryReading(const QString &word) const
{
    return chinesePrimaryReading(word);
}

// Works in one direction only: a written number read as "er" accepts a heard "liang" at the
// exact-match cost, so 两百 matches either way of saying it. Everything else goes to the base class.
double ChineseLanguagePack::substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const
{
    if (reading.kind == AlignmentTokenKind::number && reading.value == QLatin1String("er") &&
        heard.key == QLatin1String("liang"))
        return costConfig().exactMatchCost;
    return AlignmentLanguagePack::substitutionCost(reading, heard);
}

std::optional<double> ChineseLanguagePack::confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const
{
    return chineseConfusionCost(reading, heard, costConfig());
}

bool ChineseLanguagePack::isStopword(const QString &word) const
{
    return chineseIsStopword(word);
}

std::optional<QString> ChineseLanguagePack::lexiconVersion() const
{
    return QString::fromLatin1(pinyinTableVersion());
}
