/*
 * Splits English text into words, gives each word a sound key, and prices how far a heard token is
 * from a script reading. The splitter cuts runs of word characters and passes each to
 * expandContractions. Each resulting word is then looked up in the pronouncer's entry table, and
 * on a miss the phonetic key, Soundex code and consonant skeleton are joined with bars instead.
 * englishConfusionCost relies on that bar to tell the two kinds of key apart: it compares bar-free
 * keys phone by phone and otherwise falls back to the spelling. The functions keep no changing
 * state between calls; what they share is constant tables.
 */
#include "language/english/EnglishWords.h"

#include "core/CharacterClasses.h"
#include "language/AlignmentLanguagePack.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

namespace {

inline bool isVowel(char16_t c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// ASCII spelling of a lower-case Latin letter, or nullptr for "keep the character". Capitals have
// no case here, so a caller that wants them folded must lower the text first, as
// expandContractions does.
const char *latin1Fold(char16_t c)
{
    switch (c) {
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xE4:
    case 0xE5:
        return "a";
    case 0xE6:
        return "ae";
    case 0xE7:
        return "c";
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
        return "e";
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        return "i";
    case 0xF0:
        return "d";
    case 0xF1:
        return "n";
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF8:
        return "o";
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
        return "u";
    case 0xFD:
    case 0xFF:
        return "y";
    case 0xFE:
        return "th";
    case 0xDF:
        return "ss";
    case 0x153:
        return "oe";
    default:
        return nullptr;
    }
}

struct Contraction {
    const char *word;
    const char *first;
    const char *second;
};

// Matched against the whole normalized word, so entries must be lower-case ASCII with a straight
// apostrophe. The negative forms have to be found here before the "n't" ending is tried: that rule
// would cut "can't" into "ca" and "not", and "won't" into "wo" and "not".
constexpr Contraction contractionTable[] = {
    {"gonna", "going", "to"}, {"wanna", "want", "to"}, {"gotta", "got", "to"},   {"lemme", "let", "me"},
    {"kinda", "kind", "of"},  {"sorta", "sort", "of"}, {"outta", "out", "of"},   {"lotta", "lot", "of"},
    {"cannot", "can", "not"}, {"can't", "can", "not"}, {"won't", "will", "not"}, {"ain't", "is", "not"},
};

// Words after which "'s" is read as "is". After other words, apart from "let", the ending stays
// attached, because it may be a possessive: "it's" becomes "it is" but "dog's" remains one word.
const QSet<QString> &isPronouns()
{
    static const QSet<QString> set{
        QStringLiteral("it"),    QStringLiteral("he"),   QStringLiteral("she"),  QStringLiteral("that"),
        QStringLiteral("there"), QStringLiteral("here"), QStringLiteral("what"), QStringLiteral("who"),
        QStringLiteral("where"), QStringLiteral("how"),  QStringLiteral("when"), QStringLiteral("why"),
    };
    return set;
}

// Builds the form used for table lookup, in lower-case ASCII letters and digits. Apostrophes are
// dropped, so "dog's" is looked up as "dogs". A non-ASCII character survives only if its lower
// case is ASCII, as with the Kelvin sign; accented letters vanish unless they were folded earlier.
QString lowerAlnum(const QString &word)
{
    QString result;
    result.reserve(word.size());
    for (QChar ch : word) {
        char16_t c = ch.unicode();
        if (c >= 'A' && c <= 'Z')
            c += 32;
        else if (c >= 0x80)
            c = QChar::toLower(char32_t(c)) < 0x80 ? char16_t(QChar::toLower(char32_t(c))) : c;
        if (isAsciiLower(c) || isAsciiDigit(c))
            result.append(QChar(c));
    }
    return result;
}

void replaceAll(QString &text, const char *from, const char *to)
{
    if (text.contains(QLatin1String(from)))
        text.replace(QLatin1String(from), QLatin1String(to));
}

// Expects a capital letter. Vowels, H, W and Y share the result 0, which soundexCode treats as a
// separator and not as a digit to write.
int soundexDigit(char16_t c)
{
    switch (c) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
        return 1;
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
        return 2;
    case 'D':
    case 'T':
        return 3;
    case 'L':
        return 4;
    case 'M':
    case 'N':
        return 5;
    case 'R':
        return 6;
    default:
        return 0;
    }
}

// Phones of a pronunciation as views into it, split at single spaces with
// empty parts dropped; on the stack for every real pronunciation.
using PhoneViews = QVarLengthArray<QStringView, 32>;

PhoneViews phoneViewsOf(QStringView pronunciation)
{
    PhoneViews phones;
    qsizetype start = 0;
    const qsizetype n = pronunciation.size();
    // The loop runs one step past the end so that the last phone is closed without a trailing
    // space. The views point into the caller's text, which must outlive them.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && pronunciation.at(i) != QLatin1Char(' '))
            continue;
        if (i > start)
            phones.append(pronunciation.mid(start, i - start));
        start = i + 1;
    }
    return phones;
}

// Equal once ASCII digits (stress marks) are left out of both.
bool samePhone(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (i < a.size() && isAsciiDigit(a.at(i).unicode()))
            ++i;
        while (j < b.size() && isAsciiDigit(b.at(j).unicode()))
            ++j;
        // Digits were skipped on both sides first, so "AH" and "AH0" reach their ends together and
        // count as equal.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a.at(i) != b.at(j))
            return false;
        ++i;
        ++j;
    }
}

// Levenshtein distance over whole phones, ignoring stress, in a single row. Before row[j] is
// overwritten it still holds the value from the previous row, and diagonal keeps the one to its
// upper left.
int phoneEditDistance(const PhoneViews &a, const PhoneViews &b)
{
    QVarLengthArray<int, 33> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            const int substitute = diagonal + (samePhone(a[i - 1], b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The written form compared by the spelling test: the given text, else the key
// up to its first "|".
QStringView spellingOf(const std::optional<QString> &written, const QString &key)
{
    if (written)
        return QStringView(*written);
    // A key without a bar is used whole. The result is a view into the arguments, so both must
    // outlive it.
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    return bar < 0 ? QStringView(key) : QStringView(key).left(bar);
}

inline QChar lowered(QChar c)
{
    return c.unicode() < 0x80
               ? QChar(char16_t(c.unicode() >= 'A' && c.unicode() <= 'Z' ? c.unicode() + 32 : c.unicode()))
               : c.toLower();
}

// Exactly one insertion, deletion or substitution apart, letter case ignored.
bool oneEditApart(QStringView a, QStringView b)
{
    // With the longer text always in a, one loop below handles both an insertion and a deletion.
    if (a.size() < b.size())
        std::swap(a, b);
    const qsizetype la = a.size();
    const qsizetype lb = b.size();
    if (la - lb > 1)
        return false;
    qsizetype prefix = 0;
    while (prefix < lb && lowered(a.at(prefix)) == lowered(b.at(prefix)))
        ++prefix;
    if (la == lb) {
        // Identical texts are zero edits apart, which is not a match here.
        if (prefix == la)
            return false;
        for (qsizetype k = prefix + 1; k < la; ++k) {
            if (lowered(a.at(k)) != lowered(b.at(k)))
                return false;
        }
        return true;
    }
    // One character of a is skipped at the first mismatch and the rest must line up. For "cart"
    // and "cat" the common prefix is 2, then a[3] is compared with b[2], both "t". If b is a
    // prefix of a, the loop does not run and the answer is true.
    for (qsizetype k = prefix; k < lb; ++k) {
        if (lowered(a.at(k + 1)) != lowered(b.at(k)))
            return false;
    }
    return true;
}

// The phone without its digits as Latin-1, or empty when it is too long.
QLatin1StringView phoneLetters(QStringView phone, char (&buffer)[8])
{
    qsizetype n = 0;
    for (QChar c : phone) {
        if (isAsciiDigit(c.unicode()))
            continue;
        // Seven letters fill the buffer apart from one byte. The empty result for a longer or
        // non-ASCII phone makes confusableLetters answer false. Otherwise the view points into the
        // caller's buffer.
        if (c.unicode() >= 0x80 || n == 7)
            return {};
        buffer[n++] = char(c.unicode());
    }
    return QLatin1StringView(buffer, n);
}

// One of the near-sound phone pairs, in either order; never two equal phones.
template<typename View>
bool confusableLetters(View a, View b)
{
    // Closeness does not carry over from pair to pair: AH is near AA and AA is near AO, but AH and
    // AO are not listed as near.
    static constexpr const char *pairs[][2] = {
        {"B", "P"},   {"D", "T"},   {"G", "K"},   {"V", "F"},   {"Z", "S"},   {"DH", "TH"},
        {"ZH", "SH"}, {"JH", "CH"}, {"M", "N"},   {"W", "V"},   {"R", "L"},   {"IH", "IY"},
        {"EH", "AE"}, {"AH", "ER"}, {"AA", "AO"}, {"UH", "UW"}, {"AH", "AA"},
    };
    if (a.isEmpty() || b.isEmpty() || a == b)
        return false;
    for (const auto &pair : pairs) {
        const QLatin1StringView x(pair[0]);
        const QLatin1StringView y(pair[1]);
        if ((a == x && b == y) || (a == y && b == x))
            return true;
    }
    return false;
}

} // namespace

bool EnglishWordSplitter::isWordCharacter(char16_t c)
{
    if (c < 0x80)
        return isAsciiLetter(c) || isAsciiDigit(c) || c == '\'';
    // The ranges leave out the multiplication sign (0xD7) and the division sign (0xF7), which sit
    // among the Latin-1 letters. U+2019 is the curly apostrophe.
    return c == 0x2019 || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF) ||
           c == 0x152 || c == 0x153;
}

QList<EnglishWordSpan> EnglishWordSplitter::split(const QString &text) const
{
    QList<EnglishWordSpan> spans;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isWordCharacter(text.at(i).unicode())) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isWordCharacter(text.at(i).unicode()))
            ++i;
        // Every word expanded from one run gets the span of the whole run, so "don't" at offset 0
        // yields "do" and "not", both covering 0 to 5. Spans can therefore repeat, and a span's
        // length need not equal its text's length.
        for (const QString &word : expandContractions(text.mid(start, i - start)))
            spans.append(EnglishWordSpan{word, int(start), int(i)});
    }
    return spans;
}

EnglishPronouncer::EnglishPronouncer(PronunciationTable entries, std::optional<QString> version)
    : m_entries(std::move(entries)), m_hasEntries(!m_entries.isEmpty()), m_version(std::move(version))
{
}

QList<EnglishWordSpan> splitEnglishWords(const QString &text)
{
    static const EnglishWordSplitter splitter;
    return splitter.split(text);
}

QString foldLatin1(const QString &text)
{
    bool wide = false;
    for (QChar c : text) {
        if (c.unicode() > 127) {
            wide = true;
            break;
        }
    }
    // Pure ASCII text is returned as it is, without building a second string.
    if (!wide)
        return text;
    QString result;
    result.reserve(text.size() + 4);
    for (QChar c : text) {
        if (const char *folded = latin1Fold(c.unicode()))
            result.append(QLatin1String(folded));
        else
            result.append(c);
    }
    return result;
}

// Normalizes the word first (lower case, folded letters, straight apostrophe, other characters
// dropped), then tries the whole-word table, the general endings and finally "'s". The first hit
// wins. The result is in normalized form even when nothing was expanded.
QStringList expandContractions(const QString &word)
{
    const QString folded = foldLatin1(word.toLower());
    QString w;
    w.reserve(folded.size());
    for (QChar ch : folded) {
        char16_t c = ch.unicode();
        if (c == 0x2019)
            c = '\'';
        if (isAsciiLower(c) || isAsciiDigit(c) || c == '\'')
            w.append(QChar(c));
    }
    if (w.isEmpty())
        return {};
    for (const Contraction &entry : contractionTable) {
        if (w == QLatin1String(entry.word))
            return {QString::fromLatin1(entry.first), QString::fromLatin1(entry.second)};
    }
    const qsizetype n = w.size();
    struct Suffix {
        const char *ending;
        qsizetype minLength;
        const char *word;
    };
    // Each minimum is the ending's length plus one, so at least one character is left as the first
    // word and a bare "'ll" is not split.
    static constexpr Suffix suffixes[] = {
        {"n't", 4, "not"},  {"'re", 4, "are"}, {"'ve", 4, "have"},
        {"'ll", 4, "will"}, {"'m", 3, "am"},   {"'d", 3, "would"},
    };
    for (const Suffix &suffix : suffixes) {
        const QLatin1String ending(suffix.ending);
        if (n >= suffix.minLength && w.endsWith(ending))
            return {w.left(n - ending.size()), QString::fromLatin1(suffix.word)};
    }
    if (n >= 3 && w.endsWith(QLatin1String("'s"))) {
        const QString stem = w.left(n - 2);
        if (isPronouns().contains(stem))
            return {stem, QStringLiteral("is")};
        if (stem == QLatin1String("let"))
            return {QStringLiteral("let"), QStringLiteral("us")};
    }
    return {w};
}

QList<TokenizedWord> pronounceEnglishWords(const EnglishPronouncer &pronouncer, const QString &text)
{
    QList<TokenizedWord> words;
    for (const EnglishWordSpan &span : pronouncer.splitter().split(text)) {
        QString key = pronounceEnglishWord(pronouncer, span.text);
        // A run made only of apostrophes passes the splitter but has no key, and is left out here.
        if (key.isEmpty())
            continue;
        words.append(TokenizedWord{std::move(key), span.startChar, span.text});
    }
    return words;
}

QString pronounceEnglishWord(const EnglishPronouncer &pronouncer, const QString &word)
{
    const QString w = lowerAlnum(word);
    if (w.isEmpty())
        return {};
    if (pronouncer.hasEntries()) {
        const PronunciationTable &entries = pronouncer.entries();
        const qsizetype found = entries.indexOf(w);
        // Only the first listed pronunciation is used. If it is empty, the word gets a spelling
        // key as if it were not in the table.
        if (found >= 0 && entries.valueCount(found) > 0 && !entries.valueAt(found, 0).isEmpty())
            return entries.valueAt(found, 0).toString();
    }
    // For "phone" the phonetic key is "fan", its code "f500" and its skeleton "fn", giving
    // "fan|f500|fn". A number such as "100" has no Soundex code and gives "100||100", so both bars
    // are still present.
    const QString k = englishPhoneticKey(w);
    return k + QLatin1Char('|') + soundexCode(k).toLower() + QLatin1Char('|') + consonantSkeleton(k);
}

// Reduces a word to a rough sound so that different spellings can meet. The rules are written in
// lower case, so the input must be too; lowerAlnum provides that.
QString englishPhoneticKey(const QString &word)
{
    QString w = word;
    if (w.startsWith(QLatin1String("kn")) || w.startsWith(QLatin1String("gn")) || w.startsWith(QLatin1String("pn")))
        w.remove(0, 1);
    if (w.startsWith(QLatin1String("wr")))
        w.replace(0, 2, QStringLiteral("r"));
    if (w.startsWith(QLatin1String("wh")))
        w.replace(0, 2, QStringLiteral("w"));
    // Applied in list order, each rule seeing the output of those before it. Longer patterns must
    // precede their parts: "ght" before "gh", or "night" would become "nigt", and "cia" before
    // "ci". They also run before the final "e" is dropped, because "dge", "ture" and "ce" need it.
    static constexpr const char *replacements[][2] = {
        {"ph", "f"},      {"ght", "t"}, {"gh", "g"},    {"ck", "k"},  {"qu", "kw"}, {"tion", "shun"}, {"sion", "zhun"},
        {"ture", "cher"}, {"dge", "j"}, {"cia", "sha"}, {"ci", "si"}, {"ce", "se"}, {"cy", "sy"},     {"x", "ks"},
    };
    for (const auto &pair : replacements)
        replaceAll(w, pair[0], pair[1]);
    // The endings are tried in turn on what the previous step left, and the length limits protect
    // short words. "boxes" has become "bokses" here and goes through "boks" to "bok"; "box" goes
    // from "boks" to "bok" as well, so both end with the key "bak".
    if (w.size() > 3 && w.endsWith(QLatin1Char('e')))
        w.chop(1);
    if (w.size() > 4 && w.endsWith(QLatin1String("ed")))
        w.chop(2);
    if (w.size() > 4 && w.endsWith(QLatin1String("es")))
        w.chop(2);
    if (w.size() > 3 && w.endsWith(QLatin1Char('s')))
        w.chop(1);
    // Vowel runs become one "a"; then runs of one repeated letter become one.
    QString vowels;
    vowels.reserve(w.size());
    bool inVowelRun = false;
    for (QChar ch : w) {
        if (isVowel(ch.unicode())) {
            if (!inVowelRun)
                vowels.append(QLatin1Char('a'));
            inVowelRun = true;
        } else {
            vowels.append(ch);
            inVowelRun = false;
        }
    }
    QString result;
    result.reserve(vowels.size());
    for (QChar ch : vowels) {
        const char16_t c = ch.unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Only letters are merged, so "100" keeps both zeros. Running this after the vowel step
        // turns "letter" into "lattar" and then "latar".
        if (letter && !result.isEmpty() && result.back() == ch)
            continue;
        result.append(ch);
    }
    return result;
}

QString soundexCode(const QString &text)
{
    QString letters;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 'a' && c <= 'z')
            c -= 32;
        if (c >= 'A' && c <= 'Z')
            letters.append(QChar(c));
    }
    if (letters.isEmpty())
        return {};
    QString code(letters.at(0));
    // The first letter's own digit is not remembered, so a following letter of the same group is
    // still coded: "pfa" gives "P100". A letter with digit 0 resets the memory, so "nanan" gives
    // "N550", with the 5 written twice.
    int previous = 0;
    for (qsizetype i = 1; i < letters.size() && code.size() < 4; ++i) {
        const int digit = soundexDigit(letters.at(i).unicode());
        if (digit == 0) {
            previous = 0;
            continue;
        }
        if (digit == previous)
            continue;
        code.append(QChar(char16_t('0' + digit)));
        previous = digit;
    }
    while (code.size() < 4)
        code.append(QLatin1Char('0'));
    return code;
}

QString consonantSkeleton(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The first character is kept even if it is a vowel, so "ata" becomes "at".
    QString result(text.at(0));
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isVowel(text.at(i).unicode()))
            result.append(text.at(i));
    }
    return result;
}

// Compares the phones exactly, so stress digits must be removed beforehand; "AH0" matches no pair.
bool isConfusablePhonePair(const QString &a, const QString &b)
{
    return confusableLetters(QStringView(a), QStringView(b));
}

// Fills the full table, stored row by row in one vector. Items are compared as exact strings, so
// here, unlike in phoneEditDistance, "AH0" and "AH1" differ.
int editDistance(const QStringList &a, const QStringList &b)
{
    const qsizetype m = a.size();
    const qsizetype n = b.size();
    std::vector<int> table(size_t((m + 1) * (n + 1)));
    auto at = [n, &table](qsizetype i, qsizetype j) -> int & { return table[size_t(i * (n + 1) + j)]; };
    for (qsizetype i = 0; i <= m; ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= n; ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= m; ++i) {
        for (qsizetype j = 1; j <= n; ++j) {
            const int substitute = at(i - 1, j - 1) + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, substitute});
        }
    }
    return at(m, n);
}

QString stripStressDigits(const QString &phone)
{
    QString result;
    result.reserve(phone.size());
    for (QChar c : phone) {
        if (!isAsciiDigit(c.unicode()))
            result.append(c);
    }
    return result;
}

// Tests run in a fixed order and the first that applies sets the price; an empty result means none
// did. Spelling is considered only after the phone rules have failed to decide, so a phone match
// at 0.3 is not lowered to the 0.25 of a spelling match.
std::optional<double> englishConfusionCost(const AlignmentLanguagePack &pack, const ReadingToken &reading,
                                           const AlignmentToken &heard)
{
    const QStringView a = QStringView(reading.value).trimmed();
    const QStringView b = QStringView(heard.key).trimmed();
    if (a == b)
        return 0.0;
    const QLatin1Char bar('|');
    if (reading.kind == AlignmentTokenKind::phonetic && heard.kind == AlignmentTokenKind::phonetic &&
        !a.contains(bar) && !b.contains(bar)) {
        const PhoneViews phonesA = phoneViewsOf(a);
        const PhoneViews phonesB = phoneViewsOf(b);
        if (!phonesA.isEmpty() && !phonesB.isEmpty()) {
            const bool sameLength = phonesA.size() == phonesB.size();
            bool equal = sameLength;
            for (qsizetype i = 0; equal && i < phonesA.size(); ++i)
                equal = samePhone(phonesA[i], phonesB[i]);
            // The keys differ but their phones agree without stress, as with "HH AH0 L OW1" and
            // "HH AH1 L OW1".
            if (equal)
                return 0.08;
            const int d = phoneEditDistance(phonesA, phonesB);
            if (d == 1) {
                if (!sameLength)
                    return 0.3;
                // At equal length, a distance of 1 means exactly one replaced phone, so this loop
                // always reaches the differing pair and returns.
                for (qsizetype i = 0; i < phonesA.size(); ++i) {
                    const QStringView x = phonesA[i];
                    const QStringView y = phonesB[i];
                    if (samePhone(x, y))
                        continue;
                    char bufferX[8];
                    char bufferY[8];
                    const QLatin1StringView lettersX = phoneLetters(x, bufferX);
                    const QLatin1StringView lettersY = phoneLetters(y, bufferY);
                    const bool near = confusableLetters(lettersX, lettersY);
                    return near ? pack.costConfig().nearSoundCost : 0.3;
                }
            }
            // The length limit looks at the reading alone. Two edits in a shorter reading would
            // change too much of it to count as a near miss.
            if (d == 2 && phonesA.size() >= 4)
                return 0.4;
        }
    }
    const QStringView spellingA = spellingOf(reading.sourceText, reading.value);
    const QStringView spellingB = spellingOf(heard.surface, heard.key);
    // Again only the reading's length is limited: "cat" can match "cats", while a two-letter
    // reading never gets this price.
    if (spellingA.size() >= 3 && oneEditApart(spellingA, spellingB))
        return 0.25;
    return std::nullopt;
}
