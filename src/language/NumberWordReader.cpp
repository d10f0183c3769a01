/*
 * Converts between numbers and their English or Chinese wording. The two cardinal parsers first
 * compute a value with loose grammar checks, then spell it again and compare, so the spellers
 * define which wordings count as correct and a change in one changes what is accepted.
 * readEnglishNumberWords tries cardinal, hundreds, year and digit sequence in that order, and the
 * first match wins. Failure is an empty optional. The word tables are built once on first use and
 * only read afterwards.
 */
#include "language/NumberWordReader.h"

#include <QHash>
#include <QRegularExpression>

namespace NumberWordReader {

namespace {

// Upper limit of both spellers. It keeps the billions group at 999 or less and the 亿 section at
// 9999 or less, which the group helpers rely on.
constexpr std::int64_t kMaxNumber = 999'999'999'999LL;

const QStringList &onesWords()
{
    static const QStringList words{"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                   "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                   "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    return words;
}

const QStringList &tensWords()
{
    static const QStringList words{"",      "",      "twenty",  "thirty", "forty",
                                   "fifty", "sixty", "seventy", "eighty", "ninety"};
    return words;
}

const QHash<QString, int> &englishNumberWordValues()
{
    static const QHash<QString, int> values = [] {
        QHash<QString, int> table;
        for (int i = 0; i < 20; ++i)
            table.insert(onesWords().at(i), i);
        // Starts at 2 because the first two tens entries are blank fillers that keep index and
        // digit equal; inserting them would make an empty word count as a number.
        for (int i = 2; i < 10; ++i)
            table.insert(tensWords().at(i), i * 10);
        table.insert(QStringLiteral("oh"), 0);
        return table;
    }();
    return values;
}

// Zero means "not a scale". "hundred" is left out because it multiplies inside a group, while
// these words close one.
std::int64_t scaleValue(const QString &word)
{
    if (word == QLatin1String("thousand"))
        return 1'000;
    if (word == QLatin1String("million"))
        return 1'000'000;
    if (word == QLatin1String("billion"))
        return 1'000'000'000;
    return 0;
}

bool isScaleWord(const QString &word)
{
    return word == QLatin1String("hundred") || scaleValue(word) != 0;
}

bool inRange(const std::optional<std::int64_t> &value, std::int64_t low, std::int64_t high)
{
    return value && *value >= low && *value <= high;
}

// Covers the places inside a section of four digits; 万 and 亿 close a section and are handled by
// the parser itself.
int placeValue(QChar c)
{
    switch (c.unicode()) {
    case u'十':
        return 10;
    case u'百':
        return 100;
    case u'千':
        return 1000;
    default:
        return 0;
    }
}

const QString &chineseDigitCharacters()
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    return digits;
}

} // namespace

bool isEnglishNumberWord(const QString &word)
{
    const QString lower = word.toLower();
    return englishNumberWordValues().contains(lower) || isScaleWord(lower);
}

// Expects 0 to 999. 342 gives "three hundred forty two", without "and"; 0 gives an empty list, so
// that a zero group adds no words.
QStringList spellEnglishBelowThousand(int n)
{
    QStringList words;
    if (n > 99) {
        words << onesWords().at(n / 100) << QStringLiteral("hundred");
        n %= 100;
    }
    if (n > 19) {
        words << tensWords().at(n / 10);
        if (n % 10 != 0)
            words << onesWords().at(n % 10);
    } else if (n > 0) {
        words << onesWords().at(n);
    }
    return words;
}

std::optional<QStringList> spellEnglishNumber(std::int64_t n)
{
    if (n < 0 || n > kMaxNumber)
        return std::nullopt;
    if (n == 0)
        return QStringList{QStringLiteral("zero")};
    QStringList words;
    const std::pair<std::int64_t, const char *> scales[] = {
        {1'000'000'000, "billion"}, {1'000'000, "million"}, {1'000, "thousand"}};
    // Runs from the largest scale down, each step leaving the remainder: 2,005,000 gives "two
    // million", skips nothing but the empty last group, and ends with "five thousand".
    for (const auto &[scale, name] : scales) {
        if (n >= scale) {
            words << spellEnglishBelowThousand(int(n / scale)) << QString::fromLatin1(name);
            n %= scale;
        }
    }
    words << spellEnglishBelowThousand(int(n));
    return words;
}

// Expects lower-case words without "and". group collects the part below a thousand and total the
// groups already closed by a scale word. For "two thousand three hundred five", group 2 closes
// into total 2000, then 3 becomes 300 and 305, giving 2305.
std::optional<std::int64_t> parseEnglishCardinal(const QStringList &words)
{
    if (words.isEmpty())
        return std::nullopt;
    std::int64_t group = 0;
    std::int64_t total = 0;
    std::int64_t lastScale = 1'000'000'000'000LL;
    int previous = -1; // none
    const auto &values = englishNumberWordValues();
    for (const QString &word : words) {
        if (word == QLatin1String("oh"))
            return std::nullopt;
        if (word == QLatin1String("hundred")) {
            if (group < 1 || group > 9)
                return std::nullopt;
            group *= 100;
            previous = -1;
            continue;
        }
        if (const std::int64_t scale = scaleValue(word)) {
            // Scales must shrink from left to right and need a group before them, so "one thousand
            // two million" and a bare "thousand" fail.
            if (group == 0 || scale >= lastScale)
                return std::nullopt;
            total += group * scale;
            group = 0;
            lastScale = scale;
            previous = -1;
            continue;
        }
        const auto it = values.constFind(word);
        if (it == values.cend())
            return std::nullopt;
        const int x = it.value();
        // Two plain number words may follow each other only as tens and ones: "twenty five"
        // passes, "five twenty" and "twenty eleven" fail. previous is reset after "hundred" or a
        // scale, where a new word may start freely.
        if (previous >= 0 && !(previous >= 20 && previous % 10 == 0 && x <= 9))
            return std::nullopt;
        group += x;
        previous = x;
    }
    const std::int64_t result = total + group;
    // Catches what the loop lets through: "twenty zero" adds up to 20, but 20 is spelled "twenty",
    // so the words differ and it is rejected.
    const auto spelled = spellEnglishNumber(result);
    if (!spelled || spelled->join(QLatin1Char(' ')) != words.join(QLatin1Char(' ')))
        return std::nullopt;
    return result;
}

std::optional<QStringList> spellEnglishYear(std::int64_t year)
{
    if (year < 1100 || year > 2099)
        return std::nullopt;
    const int rest = int(year % 100);
    // Without this exit 2000 would come out as "twenty hundred".
    if (year == 2000)
        return std::nullopt;
    if (year >= 2001 && year <= 2009)
        return QStringList{QStringLiteral("twenty"), QStringLiteral("oh"), onesWords().at(rest)};
    // Spells the century and the rest separately: 1984 is "nineteen eighty four", 1905 "nineteen
    // oh five", 1900 "nineteen hundred".
    QStringList words = spellEnglishBelowThousand(int(year / 100));
    if (rest == 0)
        words << QStringLiteral("hundred");
    else if (rest <= 9)
        words << QStringLiteral("oh") << onesWords().at(rest);
    else
        words << spellEnglishBelowThousand(rest);
    return words;
}

std::optional<QString> readEnglishNumberWords(const QStringList &input)
{
    QStringList words;
    for (const QString &word : input) {
        const QString lower = word.toLower();
        // "and" is dropped wherever it stands, so "one hundred and five" is compared as "one
        // hundred five"; input of nothing but "and" ends up empty.
        if (lower != QLatin1String("and"))
            words << lower;
    }
    if (words.isEmpty())
        return std::nullopt;
    for (const QString &word : words) {
        if (!isEnglishNumberWord(word))
            return std::nullopt;
    }
    if (const auto cardinal = parseEnglishCardinal(words))
        return QString::number(*cardinal);
    // The cardinal parser allows just 1 to 9 before "hundred", so "nineteen hundred" is read here
    // as 1900.
    if (words.size() == 2 && words.at(1) == QLatin1String("hundred")) {
        const auto head = parseEnglishCardinal(words.mid(0, 1));
        if (inRange(head, 11, 99))
            return QString::number(*head * 100);
    }
    const auto &values = englishNumberWordValues();
    // Tries each cut between a century and the rest. "twenty twenty four" cuts after the first
    // word into 20 and 24, giving 2024. A tail of "oh" plus one word is looked up directly,
    // because the cardinal parser refuses "oh".
    for (qsizetype split = 1; split < words.size(); ++split) {
        const auto head = parseEnglishCardinal(words.mid(0, split));
        if (!inRange(head, 11, 99))
            continue;
        const QStringList tailWords = words.mid(split);
        std::optional<std::int64_t> tail;
        const bool startsWithOh = tailWords.first() == QLatin1String("oh");
        if (tailWords.size() == 2 && startsWithOh) {
            const auto it = values.constFind(tailWords.at(1));
            if (it != values.cend())
                tail = it.value();
        } else {
            tail = parseEnglishCardinal(tailWords);
        }
        if (!inRange(tail, 1, 99) || (startsWithOh && *tail > 9))
            continue;
        const std::int64_t year = *head * 100 + *tail;
        // Used as a range test: "twenty four ten" would make 2410, which has no year spelling, so
        // it is not taken.
        if (spellEnglishYear(year))
            return QString::number(year);
    }
    // Last resort, each word one digit: "zero oh seven" gives "007". The result is text because a
    // number would lose the leading zeros. A lone "oh" is no number.
    if (words.size() >= 2) {
        QString digits;
        for (const QString &word : words) {
            const int value = values.value(word, -1);
            if (value < 0 || value > 9)
                return std::nullopt;
            digits += QString::number(value);
        }
        return digits;
    }
    return std::nullopt;
}

int chineseDigitValue(QChar c)
{
    switch (c.unicode()) {
    case u'零':
    case u'〇':
        return 0;
    case u'一':
    case u'幺':
        return 1;
    case u'二':
    case u'两':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

std::optional<QString> parseChineseNumeral(const QString &text)
{
    // Ends in \z because $ would also match before a final line feed. The check also guarantees
    // that each later character is a digit, a place or a section unit.
    static const QRegularExpression numeral(QStringLiteral("^[零〇一幺二两三四五六七八九十百千万亿]+\\z"));
    if (text.isEmpty() || !numeral.match(text).hasMatch())
        return std::nullopt;
    bool hasUnit = false;
    for (QChar c : text) {
        if (placeValue(c) || c == QChar(u'万') || c == QChar(u'亿'))
            hasUnit = true;
    }
    // Without a unit the characters are read one by one, as in a year or a code: 二〇二四 gives "2024"
    // and 零七 keeps its zero as "07".
    if (!hasUnit) {
        QString digits;
        for (QChar c : text)
            digits += QString::number(chineseDigitValue(c));
        return digits;
    }

    // pending is the digit waiting for its unit: -1 for none, 0 after a 零. For 三万零五十, 万 closes
    // section 3 into total 30000, then 五 waits and 十 makes section 50, giving 30050.
    std::int64_t pending = -1;
    std::int64_t section = 0;
    std::int64_t lastPlace = 100000;
    std::int64_t total = 0;
    for (QChar c : text) {
        const int digit = chineseDigitValue(c);
        if (digit >= 0) {
            if (pending > 0)
                return std::nullopt;
            pending = digit;
            continue;
        }
        if (const int place = placeValue(c)) {
            // Places must shrink within a section, so 一十二百 fails, and a zero cannot multiply a
            // place. A place with no digit before it counts once, as in 十五.
            if (place >= lastPlace || pending == 0)
                return std::nullopt;
            lastPlace = place;
            section += place * (pending >= 0 ? pending : 1);
            pending = -1;
            continue;
        }
        // 万 or 亿
        if (pending > 0)
            section += pending;
        // A section unit needs something to multiply, so a bare 万 fails.
        if (section == 0)
            return std::nullopt;
        total += section * (c == QChar(u'万') ? 10'000LL : 100'000'000LL);
        section = 0;
        pending = -1;
        lastPlace = 100000;
    }
    std::int64_t value = total + section;
    if (pending >= 1)
        value += pending;
    if (value < 1 || value > kMaxNumber)
        return std::nullopt;

    // Collects the accepted spellings, with 二 and with 两, plus the long form of a leading ten: 12
    // may be 十二 or 一十二. The value is already in range, so the optional holds a result.
    QStringList candidates;
    for (bool liang : {false, true}) {
        const QString spelled = *spellChineseNumber(value, liang);
        candidates << spelled;
        if (spelled.startsWith(QChar(u'十')))
            candidates << QStringLiteral("一") + spelled;
    }
    QString input = text;
    input.replace(QChar(u'〇'), QChar(u'零'));
    input.replace(QChar(u'幺'), QChar(u'一'));
    bool canonical = candidates.contains(input);
    // Mixed use of 二 and 两 is accepted by folding both sides to 二: 两千二百 equals neither 二千二百 nor
    // 两千两百 until then. 二百五 still fails, since 205 is spelled 二百零五.
    if (!canonical) {
        QString plain = input;
        plain.replace(QChar(u'两'), QChar(u'二'));
        for (QString candidate : candidates) {
            candidate.replace(QChar(u'两'), QChar(u'二'));
            if (candidate == plain) {
                canonical = true;
                break;
            }
        }
    }
    if (!canonical)
        return std::nullopt;
    return QString::number(value);
}

// Expects 0 to 9999. A run of inner zeros becomes one 零, written only when a later digit follows:
// 1005 is 一千零五, 1500 is 一千五百. Zero gives an empty string.
QString spellChineseBelowTenThousand(int n, bool useLiang)
{
    QString result;
    bool pendingZero = false;
    const std::pair<int, QChar> places[] = {
        {1000, QChar(u'千')}, {100, QChar(u'百')}, {10, QChar(u'十')}, {1, QChar()}};
    for (const auto &[place, unit] : places) {
        const int d = (n / place) % 10;
        if (d != 0) {
            if (pendingZero)
                result += QChar(u'零');
            if (useLiang && d == 2 && (place == 1000 || place == 100))
                result += QChar(u'两');
            else
                result += chineseDigitCharacters().at(d);
            if (!unit.isNull())
                result += unit;
            pendingZero = false;
        } else if (!result.isEmpty()) {
            pendingZero = true;
        }
    }
    return result;
}

std::optional<QString> spellChineseNumber(std::int64_t n, bool useLiang)
{
    if (n < 0 || n > kMaxNumber)
        return std::nullopt;
    if (n == 0)
        return QStringLiteral("零");
    QString result;
    bool pendingZero = false;
    const std::pair<std::int64_t, QChar> sections[] = {
        {100'000'000LL, QChar(u'亿')}, {10'000LL, QChar(u'万')}, {1LL, QChar()}};
    for (const auto &[section, unit] : sections) {
        const std::int64_t d = n / section;
        n %= section;
        if (d != 0) {
            // A later section below 1000 has an empty thousands place, so it needs 零 even right
            // after its neighbour: 10500 is 一万零五百. pendingZero covers a skipped 万 section, as in
            // 100,005,000, 一亿零五千.
            if (!result.isEmpty() && (pendingZero || d < 1000))
                result += QChar(u'零');
            if (useLiang && result.isEmpty() && d == 2 && !unit.isNull())
                result += QChar(u'两');
            else
                result += spellChineseBelowTenThousand(int(d), useLiang);
            if (!unit.isNull())
                result += unit;
            pendingZero = false;
        } else if (!result.isEmpty()) {
            pendingZero = true;
        }
    }
    // A leading ten drops its 一, so 10 is 十 and 100,000 is 十万; inside a number it stays, as in
    // 一百一十.
    if (result.startsWith(QStringLiteral("一十")))
        result.remove(0, 1);
    return result;
}

} // namespace NumberWordReader
