/*
 * Classifies and normalizes Japanese characters and prices the difference between an expected and
 * a heard kana reading. japaneseKanaConfusionCost trims both readings, then tries one voicing
 * mark, older spellings, long-vowel marks, a small っ and finally plain edit distance, stopping at
 * the first rule that fits. The folding tables hold hiragana and the cost function does not
 * convert katakana, so text in mixed scripts has to go through katakanaToHiragana first to match.
 * Kana are handled as single UTF-16 units.
 */
#include "language/japanese/JapaneseKana.h"

#include "core/CharacterClasses.h"
#include "language/PhoneticTokenizer.h"
#include "language/TextRules.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr char16_t longVowelMark = u'ー';
constexpr char16_t smallTsu = u'っ';

QStringView trimmedView(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPlatformWhiteSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isPlatformWhiteSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

// Compares a and b after dropping the units `skip` says to drop; counts the kept units.
template<typename Skip>
bool equalSkipping(QStringView a, QStringView b, Skip skip, qsizetype &keptA, qsizetype &keptB)
{
    qsizetype i = 0;
    qsizetype j = 0;
    keptA = 0;
    keptB = 0;
    bool equal = true;
    while (true) {
        while (i < a.size() && skip(a.at(i)))
            ++i;
        while (j < b.size() && skip(b.at(j)))
            ++j;
        if (i == a.size() || j == b.size())
            break;
        // A mismatch does not end the walk, because the caller uses the kept counts even when the
        // texts differ.
        if (foldKanaHomophone(a.at(i)) != foldKanaHomophone(b.at(j)))
            equal = false;
        ++keptA;
        ++keptB;
        ++i;
        ++j;
    }
    // Count what is left on the longer side so the caller sees the lengths.
    for (; i < a.size(); ++i) {
        if (!skip(a.at(i))) {
            equal = false;
            ++keptA;
        }
    }
    for (; j < b.size(); ++j) {
        if (!skip(b.at(j))) {
            equal = false;
            ++keptB;
        }
    }
    return equal;
}

} // namespace

bool isJapaneseKanjiKeyCharacter(char32_t c)
{
    return isBmpHanIdeograph(c);
}

// Wider than isJapaneseKanjiKeyCharacter, which leaves out the ideographs beyond the basic plane.
bool isJapaneseSupportKanji(char32_t c)
{
    return isBmpHanIdeograph(c) || isSupplementaryHanIdeograph(c);
}

bool isHiraganaCharacter(char32_t c)
{
    // The gap between the ranges leaves out the standalone voicing marks, U+3099 to U+309C.
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F);
}

bool isKatakanaCharacter(char32_t c)
{
    // U+30FB, the middle dot, is excluded, while U+30FC, the long-vowel mark, counts as katakana.
    return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF);
}

QString katakanaToHiragana(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        // Katakana in this range sit exactly 0x60 above their hiragana: カ (0x30AB) becomes か
        // (0x304B). The long-vowel mark and ヷ to ヺ lie outside it and stay as they are.
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    }
    return result;
}

// Expects one code point, possibly as a surrogate pair. Kanji and hiragana are their own keys,
// katakana becomes hiragana and Latin word characters become lower case. An empty result means the
// character has no key.
QString japaneseCharacterKey(const QString &codePoint)
{
    if (codePoint.isEmpty())
        return {};
    const char32_t c =
        codePoint.size() >= 2 && isHighSurrogate(codePoint.at(0).unicode()) && isLowSurrogate(codePoint.at(1).unicode())
            ? QChar::surrogateToUcs4(codePoint.at(0), codePoint.at(1))
            : codePoint.at(0).unicode();
    if (c == longVowelMark)
        return codePoint;
    if (isJapaneseKanjiKeyCharacter(c) || isHiraganaCharacter(c))
        return codePoint;
    if (isKatakanaCharacter(c))
        return katakanaToHiragana(codePoint);
    const QString lower = codePoint.toLower();
    return PhoneticTokenizer::isLatinWordCharacter(lower) ? lower : QString();
}

// Accepts a single numeral character only. 十 and longer numbers such as 二十 have no one-digit value
// and give an empty result.
std::optional<QChar> japaneseNumeralDigit(const QString &text)
{
    if (text.size() != 1)
        return std::nullopt;
    switch (text.at(0).unicode()) {
    case u'〇':
    case u'零':
        return QChar(u'0');
    case u'一':
        return QChar(u'1');
    case u'二':
        return QChar(u'2');
    case u'三':
        return QChar(u'3');
    case u'四':
        return QChar(u'4');
    case u'五':
        return QChar(u'5');
    case u'六':
        return QChar(u'6');
    case u'七':
        return QChar(u'7');
    case u'八':
        return QChar(u'8');
    case u'九':
        return QChar(u'9');
    default:
        return std::nullopt;
    }
}

QString japaneseDigitReading(QChar digit)
{
    static const char16_t *const readings[] = {u"ぜろ", u"いち", u"に",   u"さん", u"よん",
                                               u"ご",   u"ろく", u"なな", u"はち", u"きゅう"};
    const int d = digit.unicode() - u'0';
    // Also catches full-width digits, whose code units lie far above '0'.
    if (d < 0 || d > 9)
        return {};
    return QString::fromUtf16(readings[d]);
}

QChar dakutenBaseKana(QChar kana)
{
    static const QHash<char16_t, char16_t> table = [] {
        const char16_t pairs[] =
            u"がかぎきぐくげけごこざさじしずすぜせぞそだたぢちづつでてどとばはびひぶふべへぼほぱはぴひぷふぺへぽほ";
        QHash<char16_t, char16_t> map;
        // The literal lists a marked kana followed by its plain form. Subtracting 1 from the size
        // leaves out the terminating null. ば and ぱ both map to は, so they also count as one mark
        // apart from each other.
        for (size_t i = 0; i + 1 < std::size(pairs) - 1; i += 2)
            map.insert(pairs[i], pairs[i + 1]);
        return map;
    }();
    return QChar(table.value(kana.unicode(), kana.unicode()));
}

QChar foldKanaHomophone(QChar kana)
{
    switch (kana.unicode()) {
    case u'ぢ':
        return QChar(u'じ');
    case u'づ':
        return QChar(u'ず');
    case u'ゐ':
        return QChar(u'い');
    case u'ゑ':
        return QChar(u'え');
    default:
        return kana;
    }
}

QString foldKanaHomophones(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = foldKanaHomophone(c);
    return result;
}

// Single-row Levenshtein distance on exact units: homophones such as じ and ぢ count as different
// here.
int kanaEditDistance(QStringView a, QStringView b)
{
    const qsizetype m = b.size();
    // One row of the table; short words (the usual case) stay on the stack.
    int stackRow[64] = {};
    std::vector<int> heapRow;
    int *row = stackRow;
    // The row needs one more cell than b has units, so up to 63 units fit on the stack.
    if (m + 1 > qsizetype(std::size(stackRow))) {
        heapRow.resize(size_t(m + 1));
        row = heapRow.data();
    }
    for (qsizetype j = 0; j <= m; ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int above = row[j];
            const int substitution = diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[m];
}

std::optional<double> japaneseKanaConfusionCost(QStringView reading, QStringView heard,
                                                const AlignmentCostConfig &config)
{
    const QStringView x = trimmedView(reading);
    const QStringView y = trimmedView(heard);
    if (x == y)
        return 0.0;

    // One voiced or half-voiced mark apart.
    if (x.size() == y.size()) {
        int differing = 0;
        bool sameBase = false;
        for (qsizetype i = 0; i < x.size() && differing < 2; ++i) {
            if (x.at(i) != y.at(i)) {
                ++differing;
                // Describes the latest difference, which is enough because it is used only when
                // there was exactly one. か and が pass; じ and ぢ do not, since their bases are し and
                // ち, and they go on to the homophone rule.
                sameBase = dakutenBaseKana(x.at(i)) == dakutenBaseKana(y.at(i));
            }
        }
        if (differing == 1 && sameBase)
            return config.nearSoundCost;
    }

    qsizetype keptX = 0;
    qsizetype keptY = 0;
    // Same sound, older spelling (ぢ for じ).
    if (equalSkipping(
            x, y, [](QChar) { return false; }, keptX, keptY))
        return config.homophoneOrthographyPenalty;
    // A long-vowel mark written or dropped.
    const auto isLongVowel = [](QChar c) { return c == QChar(longVowelMark); };
    // These lengths without long-vowel marks are kept apart from keptX and keptY because the small
    // っ test below needs them. らーめん and らめん both count 3 and match here.
    qsizetype longX = 0;
    qsizetype longY = 0;
    if (equalSkipping(x, y, isLongVowel, longX, longY))
        return 0.22;
    // One small っ dropped or added.
    const auto isLongVowelOrSmallTsu = [](QChar c) { return c == QChar(longVowelMark) || c == QChar(smallTsu); };
    // がっこう and がこう count 4 and 3 and are equal once っ is skipped. The difference of 1 limits the
    // rule to a single っ.
    if (std::abs(longX - longY) == 1 && equalSkipping(x, y, isLongVowelOrSmallTsu, keptX, keptY))
        return 0.22;

    // More than two units apart in length is more than two edits apart.
    if (std::abs(x.size() - y.size()) > 2)
        return std::nullopt;
    const int distance = kanaEditDistance(x, y);
    if (distance == 1)
        return 0.3;
    // Two edits are accepted only when the expected reading has at least five units; in a shorter
    // one they would replace too much of the word.
    if (distance == 2 && x.size() >= 5)
        return 0.4;
    return std::nullopt;
}
