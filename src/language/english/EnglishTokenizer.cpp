/*
 * Converts recognised English text into alignment tokens by rewriting the text in three passes and
 * then cutting it into numbers and word stretches. tokenizeEnglish drives the work: numbers with a
 * separator or a currency sign in front are turned into keys there, and the text between them goes
 * to appendEnglishWordTokens, which also handles plain digit runs. Each pass relies on the one
 * before it, so their nesting order matters. Tokens are appended strictly in text order, and the
 * compiled patterns are the only state kept between calls.
 */
#include "language/english/EnglishTokenizer.h"

#include "core/CharacterClasses.h"
#include "language/ChineseLanguagePack.h"
#include "language/TextRules.h"
#include "language/english/EnglishMeasureWords.h"

#include <QRegularExpression>

namespace {

// Callers keep the result in a static, so the cost of optimizing the pattern up front is paid
// once.
QRegularExpression compileCaseless(const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

QString spaceClass()
{
    return QStringLiteral("[") + QString::fromUtf16(kEcmaSpaceClassBody) + QStringLiteral("]");
}

bool isSingleLowerLetter(const QString &text)
{
    return text.size() == 1 && text.at(0).unicode() >= 'a' && text.at(0).unicode() <= 'z';
}

bool isOrdinalSuffix(const QString &text)
{
    const QString lower = text.toLower();
    return lower == QLatin1String("st") || lower == QLatin1String("nd") || lower == QLatin1String("rd") ||
           lower == QLatin1String("th");
}

// The replacement of one [A-Za-z0-9]+ run.
QString splitRun(const QString &m)
{
    // The length of the leading digits decides whether the exceptions below can apply: they need
    // digits first and then letters only.
    qsizetype digitsEnd = 0;
    while (digitsEnd < m.size() && isAsciiDigit(m.at(digitsEnd)))
        ++digitsEnd;
    bool hasLetter = false;
    bool hasDigit = false;
    for (QChar c : m) {
        hasLetter = hasLetter || isAsciiLetter(c);
        hasDigit = hasDigit || isAsciiDigit(c);
    }
    // Pure words and pure numbers need no split and are returned unchanged.
    if (!hasLetter || !hasDigit)
        return m;
    if (digitsEnd > 0) {
        const QString rest = m.mid(digitsEnd);
        bool restLetters = true;
        for (QChar c : rest)
            restLetters = restLetters && isAsciiLetter(c);
        if (restLetters) {
            // An ordinal (3rd), digits and one letter (5G), or a measure (5kg).
            if (isOrdinalSuffix(rest) || rest.size() == 1)
                return m;
            // The unit lookup gets lower case, so "5KG" is treated like "5kg". Longer endings are
            // split without asking, for example "10mins" into "10 mins".
            if (rest.size() <= 3 && isEnglishMeasureUnit(rest.toLower()))
                return m;
        }
    }
    QString spaced;
    spaced.reserve(m.size() * 2);
    for (qsizetype i = 0; i < m.size(); ++i) {
        // A space goes in at each change between letter and digit, in both directions: "mp3"
        // becomes "mp 3" and "a1b2" becomes "a 1 b 2".
        if (i > 0 && ((isAsciiLetter(m.at(i - 1)) && isAsciiDigit(m.at(i))) ||
                      (isAsciiDigit(m.at(i - 1)) && isAsciiLetter(m.at(i)))))
            spaced.append(QLatin1Char(' '));
        spaced.append(m.at(i));
    }
    QStringList parts = spaced.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return spaced;
    // An ordinal at the end of a longer run was pulled apart by the loop and is rejoined here:
    // "abc3rd" became "abc 3 rd" and ends as "abc 3rd".
    if (isAsciiDigits(parts.at(parts.size() - 2)) && isOrdinalSuffix(parts.last())) {
        const QString last = parts.takeLast();
        parts.last() += last;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString englishLetterName(QChar letter)
{
    static const char *const names[26] = {
        "ey",
        "b iy",
        "s iy",
        "d iy",
        "iy",
        "eh f",
        "jh iy",
        "ey ch",
        "ay",
        "jh ey",
        "k ey",
        "eh l",
        "eh m",
        "eh n",
        "ow",
        "p iy",
        "k y uw",
        "aa r",
        "eh s",
        "t iy",
        "y uw",
        "v iy",
        "d ah b ah l y uw",
        "eh k s",
        "w ay",
        "z iy",
    };
    const char16_t c = letter.unicode();
    // This check must stay ahead of the array access, as the letter's distance from "a" is the
    // index. Capitals get the empty text too.
    if (c < 'a' || c > 'z')
        return {};
    return QString::fromLatin1(names[c - 'a']);
}

QString currencySymbolKey(QChar sign)
{
    return QStringLiteral("SYM_CUR_") + (sign.unicode() == 0xFFE5 ? QChar(0xA5) : sign);
}

QStringList englishNumberKeys(const QString &numberText)
{
    return splitNumberToken(numberText);
}

QString expandInformalForms(const QString &text)
{
    static const char *const informal[][2] = {
        {"gonna", "going to"}, {"wanna", "want to"}, {"gotta", "got to"}, {"lemme", "let me"},
        {"kinda", "kind of"},  {"sorta", "sort of"}, {"outta", "out of"}, {"lotta", "lot of"},
    };
    bool any = false;
    for (const auto &entry : informal) {
        // This is a cheap substring test that spares most work when no form occurs. It may also
        // hit inside a longer word; the word boundaries in the pattern then decide.
        if (text.contains(QLatin1String(entry[0]), Qt::CaseInsensitive)) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    // The pattern and the table must list the same words. One found by the pattern but absent from
    // the table would vanish from the result, and one only in the table would never be replaced.
    static const QRegularExpression pattern =
        compileCaseless(QStringLiteral("\\b(gonna|wanna|gotta|lemme|kinda|sorta|outta|lotta)\\b"));
    // Matches are located in this copy but the pieces are cut from the original text, so both must
    // agree in length and positions.
    const QString subject = regexSafe(text);
    QString result;
    qsizetype pending = 0;
    for (auto it = pattern.globalMatch(subject); it.hasNext();) {
        const auto match = it.next();
        result += text.mid(pending, match.capturedStart() - pending);
        const QString lower = match.captured(1).toLower();
        for (const auto &entry : informal) {
            if (lower == QLatin1String(entry[0]))
                result += QLatin1String(entry[1]);
        }
        pending = match.capturedEnd();
    }
    result += text.mid(pending);
    return result;
}

QString splitLetterDigitRuns(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Only ASCII letters and digits form a run. Any other character, an accented letter
        // included, ends it and is copied as it stands.
        if (!isAsciiLetter(text.at(i)) && !isAsciiDigit(text.at(i))) {
            result.append(text.at(i++));
            continue;
        }
        const qsizetype start = i;
        while (i < n && (isAsciiLetter(text.at(i)) || isAsciiDigit(text.at(i))))
            ++i;
        result += splitRun(text.mid(start, i - start));
    }
    return result;
}

QString normalizeSpokenNumbers(const QString &text)
{
    const QString s = spaceClass();
    static const QRegularExpression perCent =
        compileCaseless(QStringLiteral("\\bper(?:") + s + QStringLiteral("|-)+cent\\b"));
    // The word boundaries keep partial numbers out: "2 hundred and 5" matches, but "12 hundred and
    // 5" and "2 hundred and 500" do not.
    static const QRegularExpression hundreds =
        compileCaseless(QStringLiteral("\\b([1-9])") + s + QStringLiteral("+hundred") + s + QStringLiteral("+(?:and") +
                        s + QStringLiteral("+)?([1-9]\\d?)\\b"));
    // At least one hyphen or space is required between the tens word and the digit, so "twenty5"
    // matches only after splitLetterDigitRuns has separated it.
    static const QRegularExpression tens =
        compileCaseless(QStringLiteral("\\b(twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)(?:-|") + s +
                        QStringLiteral(")+([1-9])\\b"));

    QString result = regexSafe(text);
    result.replace(perCent, QStringLiteral("percent"));

    // Replaces every match with the number that valueOf computes from it and copies the text in
    // between; without a match the subject is returned as it is.
    auto rewrite = [](const QString &subject, const QRegularExpression &pattern, auto valueOf) {
        QString out;
        qsizetype pending = 0;
        bool any = false;
        for (auto it = pattern.globalMatch(subject); it.hasNext();) {
            const auto match = it.next();
            any = true;
            out += subject.mid(pending, match.capturedStart() - pending);
            out += QString::number(valueOf(match));
            pending = match.capturedEnd();
        }
        if (!any)
            return subject;
        out += subject.mid(pending);
        return out;
    };
    // "3 hundred and 45" gives 3 * 100 + 45 = 345. The captures allow at most 9 and 99, so the
    // value never exceeds 999.
    result = rewrite(result, hundreds, [](const QRegularExpressionMatch &m) {
        return m.captured(1).toInt() * 100 + m.captured(2).toInt();
    });
    result = rewrite(result, tens, [](const QRegularExpressionMatch &m) {
        static const char *const tensWords[] = {"twenty", "thirty",  "forty",  "fifty",
                                                "sixty",  "seventy", "eighty", "ninety"};
        const QString word = m.captured(1).toLower();
        int value = 0;
        for (int k = 0; k < 8; ++k) {
            // The position in the list gives the value: "forty" is at index 2, so (2 + 2) * 10 =
            // 40, and "forty-2" becomes 42. The list must therefore stay in ascending order
            // without gaps.
            if (word == QLatin1String(tensWords[k]))
                value = (k + 2) * 10;
        }
        return value + m.captured(2).toInt();
    });
    return result;
}

void appendEnglishWordTokens(const EnglishPronouncer &pronouncer, const QString &stretch, QList<AlignmentToken> &tokens)
{
    const QList<TokenizedWord> words = pronounceEnglishWords(pronouncer, stretch);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const TokenizedWord &word = words.at(i);
        const QString &surface = word.surface;
        if (isSingleLowerLetter(surface)) {
            const char16_t c = surface.at(0).unicode();
            const bool alone = c == 'a' || c == 'i';
            // "a" and "i" normally stay words, but next to another single letter they are taken as
            // spelled: in "a b c" the "a" gets its letter name. Neighbours are seen only within
            // this stretch.
            const bool besideLetter = (i > 0 && isSingleLowerLetter(words.at(i - 1).surface)) ||
                                      (i + 1 < words.size() && isSingleLowerLetter(words.at(i + 1).surface));
            if (!alone || besideLetter) {
                tokens.append(AlignmentToken{englishLetterName(surface.at(0)), AlignmentTokenKind::phonetic, surface});
                continue;
            }
        }
        if (isAsciiDigits(surface)) {
            // Each digit becomes its own token, and all of them keep the whole run as source:
            // "205" gives NUM_2, NUM_0 and NUM_5, each with the source "205".
            for (QChar digit : surface)
                tokens.append(AlignmentToken{QStringLiteral("NUM_") + digit, AlignmentTokenKind::number, surface});
            continue;
        }
        // A key containing a bar is marked as text and any other key as a pronunciation.
        const AlignmentTokenKind kind =
            word.key.contains(QLatin1Char('|')) ? AlignmentTokenKind::text : AlignmentTokenKind::phonetic;
        tokens.append(AlignmentToken{word.key, kind, surface});
    }
}

QList<AlignmentToken> tokenizeEnglish(const EnglishPronouncer &pronouncer, const QString &text)
{
    // Runs are split before numbers are normalized, so "twenty5" first becomes "twenty 5" and then
    // "25". The last pass also puts the text through regexSafe, which is why it is matched below
    // without a further call.
    const QString rewritten = normalizeSpokenNumbers(splitLetterDigitRuns(expandInformalForms(text)));
    static const QRegularExpression numberPattern = [] {
        QRegularExpression re(QString::fromUtf16(u"\\d+(?:,\\d{3})*(?:\\.\\d+|:\\d{2})?[%％]?"));
        re.optimize();
        return re;
    }();
    QList<AlignmentToken> tokens;
    qsizetype pending = 0;
    for (auto it = numberPattern.globalMatch(rewritten); it.hasNext();) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        const QString number = match.captured();
        // The start test guards the look back at the previous character when a number opens the
        // text.
        const bool afterSign = start > 0 && isCurrencySign(rewritten.at(start - 1));
        if (!afterSign) {
            bool separated = false;
            for (QChar c : number) {
                const char16_t u = c.unicode();
                separated = separated || u == '.' || u == ',' || u == ':' || u == '%' || u == 0xFF05;
            }
            // A plain integer is skipped without moving pending, so it stays in the next stretch
            // and appendEnglishWordTokens turns it into digits.
            if (!separated)
                continue;
        }
        appendEnglishWordTokens(pronouncer, rewritten.mid(pending, start - pending), tokens);
        if (afterSign) {
            const QChar sign = rewritten.at(start - 1);
            // The key treats both yen signs alike, but the source keeps the sign found in the
            // text. It goes in before the digits, as written.
            tokens.append(AlignmentToken{currencySymbolKey(sign), AlignmentTokenKind::number, QString(sign)});
        }
        for (const QString &key : englishNumberKeys(number))
            tokens.append(AlignmentToken{key, AlignmentTokenKind::number, number});
        pending = match.capturedEnd();
    }
    appendEnglishWordTokens(pronouncer, rewritten.mid(pending), tokens);
    return tokens;
}
