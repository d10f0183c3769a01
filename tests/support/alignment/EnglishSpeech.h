/*
 * Turns an English script into what a speaker says and then into what a recogniser writes.
 * render() decides the words for one unit, or for two read together, and hands them on as spoken
 * words with, where it differs, the script's written form behind a tab. speakingSeconds() times
 * only the spoken half, while hear() picks one half, cuts it to a time window and swaps in
 * similar-sounding words. Those swaps come from EnglishSoundTable, which prepare() builds from the
 * script, so prepare() has to run before hear() or sounds().
 */
#pragma once
// English speech for the following simulation: read by word at 2.5-3 words a
// second; the speaker contracts or expands word pairs ("it is" / "it's") and says
// numbers, amounts, times and dates as words; the recogniser writes them either
// as digits or as words, and mishears words as homophones or near sounds found in
// the pronunciation dictionary.
#include "language/english/EnglishLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "support/alignment/SpeechModel.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace followsim {

// Numbers as an English speaker says them.
namespace englishwords {

// Takes 0 to 999, the range the two tables cover. 342 becomes "three hundred forty two", without
// an "and".
inline QString below1000(int n)
{
    static const char *ones[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                 "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                 "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char *tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    QStringList words;
    if (n >= 100) {
        words << QString::fromLatin1(ones[n / 100]) << QStringLiteral("hundred");
        n %= 100;
        // Without this return 300 would end in "zero".
        if (n == 0)
            return words.join(QLatin1Char(' '));
    }
    if (n < 20) {
        words << QString::fromLatin1(ones[n]);
    } else {
        words << QString::fromLatin1(tens[n / 10]);
        if (n % 10)
            words << QString::fromLatin1(ones[n % 10]);
    }
    return words.join(QLatin1Char(' '));
}

inline QString cardinal(qint64 n)
{
    if (n < 1000)
        return below1000(int(n));
    static const std::pair<qint64, const char *> scales[] = {
        {1000000000LL, "billion"}, {1000000LL, "million"}, {1000LL, "thousand"}};
    QStringList words;
    // Works down from the largest scale and leaves the rest for the next one: 12345 gives "twelve
    // thousand", then 345 gives "three hundred forty five". The count of each scale goes through
    // cardinal() again, so 2000000000000 comes out as "two thousand billion". n must not be
    // negative.
    for (const auto &[scale, name] : scales) {
        if (n >= scale) {
            words << cardinal(n / scale) << QString::fromLatin1(name);
            n %= scale;
        }
    }
    if (n > 0)
        words << below1000(int(n));
    return words.join(QLatin1Char(' '));
}

inline QString ordinal(int n)
{
    static const QHash<QString, QString> irregular = {{"one", "first"},     {"two", "second"},   {"three", "third"},
                                                      {"five", "fifth"},    {"eight", "eighth"}, {"nine", "ninth"},
                                                      {"twelve", "twelfth"}};
    QString words = cardinal(n);
    // Only the last word takes the ordinal form: 21 gives "twenty first", 20 "twentieth", 100 "one
    // hundredth". For a single word lastIndexOf gives -1, so head is empty and last is the whole
    // word.
    const int space = int(words.lastIndexOf(QLatin1Char(' ')));
    const QString last = words.mid(space + 1);
    QString head = words.left(space + 1);
    if (irregular.contains(last))
        return head + irregular.value(last);
    if (last.endsWith(QLatin1Char('y')))
        return head + last.chopped(1) + QStringLiteral("ieth");
    return head + last + QStringLiteral("th");
}

// Years as pairs ("twenty twenty five"), two thousand and the like as cardinals.
inline QString year(int n)
{
    if (n >= 2000 && n < 2010)
        return cardinal(n);
    const int high = n / 100, low = n % 100;
    if (low == 0)
        return cardinal(high) + QStringLiteral(" hundred");
    return cardinal(high) + QLatin1Char(' ') + (low < 10 ? QStringLiteral("oh ") + cardinal(low) : cardinal(low));
}

inline QString digitsAfterPoint(const QString &digits)
{
    // Reads digit by digit, which keeps leading zeros: "05" gives "zero five".
    QStringList words;
    for (QChar d : digits)
        words << cardinal(d.digitValue());
    return words.join(QLatin1Char(' '));
}

// One number token of a script ("$1,000.50", "3.5%", "9:30", "2025", "5th") as
// spoken words; the empty text when it holds no number.
inline QString spoken(const QString &token, bool afterMonth)
{
    // The pattern covers the whole token, so anything else around the digits, such as a minus sign
    // or "am", gives the empty text and render() tries other readings. Punctuation around the
    // token has to be stripped first, which render() does with trimmed().
    static const QRegularExpression shape(
        QStringLiteral("^([$€£]?)(\\d[\\d,]*)(?:([.:])(\\d+))?(%|st|nd|rd|th|s|k|m|bn)?$"));
    const QRegularExpressionMatch m = shape.match(token);
    if (!m.hasMatch())
        return QString();
    const QString currency = m.captured(1);
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(','));
    const qint64 value = whole.toLongLong();
    const QString sep = m.captured(3);
    const QString fraction = m.captured(4);
    const QString suffix = m.captured(5);
    // Times come first, since the part after the colon is minutes and not a fraction: "9:00" gives
    // "nine o'clock", "9:05" "nine oh five".
    if (sep == QLatin1String(":")) {
        const int minutes = fraction.toInt();
        if (minutes == 0)
            return cardinal(value) + QStringLiteral(" o'clock");
        return cardinal(value) + QLatin1Char(' ') +
               (minutes < 10 ? QStringLiteral("oh ") + cardinal(minutes) : cardinal(minutes));
    }
    if (!currency.isEmpty()) {
        const QString unit = currency == QLatin1String("$")    ? QStringLiteral("dollars")
                             : currency == QStringLiteral("€") ? QStringLiteral("euros")
                                                               : QStringLiteral("pounds");
        QString words = cardinal(value);
        if (suffix == QLatin1String("m"))
            words += QStringLiteral(" million");
        else if (suffix == QLatin1String("bn"))
            words += QStringLiteral(" billion");
        else if (suffix == QLatin1String("k"))
            words += QStringLiteral(" thousand");
        // Two digits without a scale are cents or pence: "$1,000.50" gives "one thousand dollars
        // and fifty cents".
        if (sep == QLatin1String(".") && suffix.isEmpty() && fraction.size() == 2)
            return words + QLatin1Char(' ') + unit + QStringLiteral(" and ") + cardinal(fraction.toInt()) +
                   (unit == QLatin1String("pounds") ? QStringLiteral(" pence") : QStringLiteral(" cents"));
        // The scale is already in words, so the fraction is put in behind the number: "$4.2m" was
        // "four million" and becomes "four point two million".
        if (sep == QLatin1String("."))
            words = cardinal(value) + QStringLiteral(" point ") + digitsAfterPoint(fraction) +
                    words.mid(cardinal(value).size());
        return words + QLatin1Char(' ') + unit;
    }
    // A plain number up to 31 after a month is a day, so 5 after "May" is "fifth", while 2025 goes
    // on to the year reading.
    if (suffix == QLatin1String("st") || suffix == QLatin1String("nd") || suffix == QLatin1String("rd") ||
        suffix == QLatin1String("th") || (afterMonth && sep.isEmpty() && value <= 31))
        return ordinal(int(value));
    QString words;
    // A comma marks a quantity rather than a year: "1500" gives "fifteen hundred", "1,500" "one
    // thousand five hundred". The token is checked because whole has lost its commas.
    if (sep.isEmpty() && whole.size() == 4 && value >= 1100 && value <= 2099 && !token.contains(QLatin1Char(',')))
        words = year(int(value));
    else
        words = cardinal(value);
    if (sep == QLatin1String("."))
        words += QStringLiteral(" point ") + digitsAfterPoint(fraction);
    // The plural is made last, on the finished words: "1990s" is first read as a year and then
    // becomes "nineteen nineties", and "1900s" becomes "nineteen hundreds".
    if (suffix == QLatin1String("%"))
        words += QStringLiteral(" percent");
    else if (suffix == QLatin1String("s"))
        words = words.endsWith(QLatin1Char('y')) ? words.chopped(1) + QStringLiteral("ies") : words + QLatin1Char('s');
    return words;
}

} // namespace englishwords

// Words that sound alike in the pronunciation dictionary: the same pronunciation
// (homophones) or one confusable sound apart (near sounds). Built at test time
// for the words of one script.
class EnglishSoundTable
{
public:
    EnglishSoundTable(const PronunciationTable &lexicon, const QStringList &scriptWords)
    {
        // Works in two passes: the script's words first set which pronunciations are of interest,
        // their own and their near variants, and then one walk over the dictionary collects the
        // words that have them. A script word without a pronunciation is left out and so never
        // gets misheard.
        QSet<QString> wanted;
        for (const QString &w : scriptWords) {
            const QString p = stressless(lexicon.value(w));
            if (p.isEmpty())
                continue;
            m_pronOf.insert(w, p);
            wanted.insert(p);
            for (const QString &near : nearVariants(p))
                wanted.insert(near);
        }
        for (qsizetype k = 0; k < lexicon.size(); ++k) {
            // Plain words only: the dictionary also holds abbreviations and odd spellings.
            const QString word = lexicon.keyAt(k).toString();
            if (word.size() < 2 || !isPlainWord(word) || lexicon.valueCount(k) == 0)
                continue;
            // Only the first listed pronunciation counts here, so a dictionary word goes under one
            // key at most.
            const QString p = stressless(lexicon.valueAt(k, 0).toString());
            if (wanted.contains(p))
                m_wordsOf[p].append(word);
        }
        // Sorted, so that a draw picks the same word whatever order the dictionary has.
        for (auto &list : m_wordsOf)
            std::sort(list.begin(), list.end());
    }

    std::optional<QString> homophone(const QString &word, double draw) const
    {
        return pick(m_pronOf.value(word), word, draw);
    }

    std::optional<QString> nearSound(const QString &word, double draw) const
    {
        const QStringList variants = nearVariants(m_pronOf.value(word));
        // The draw sets the starting variant and the loop goes round from there until one has a
        // word to offer. With 3 variants and a draw of 0.5, 500 % 3 = 2, so the order is 2, 0, 1.
        for (int i = 0; i < variants.size(); ++i) {
            if (auto other = pick(variants[(i + int(draw * 1000)) % variants.size()], word, draw))
                return other;
        }
        return std::nullopt;
    }

    int homophoneWordCount() const
    {
        int count = 0;
        // A list normally holds the script word itself, so it takes a second entry to prove a
        // homophone. A word used several times in the script counts once.
        for (auto it = m_pronOf.cbegin(); it != m_pronOf.cend(); ++it)
            count += m_wordsOf.value(it.value()).size() > 1;
        return count;
    }

private:
    static bool isPlainWord(const QString &w)
    {
        for (QChar c : w) {
            if (c < QLatin1Char('a') || c > QLatin1Char('z'))
                return false;
        }
        return true;
    }

    static QString stressless(const QString &pron)
    {
        // The dictionary marks stress with a digit after a vowel. Without the digits "K AE1 T" and
        // "K AE2 T" are the same sounds, and each sound can match a key of the confusable table.
        QString out;
        out.reserve(pron.size());
        for (QChar c : pron) {
            if (c < QLatin1Char('0') || c > QLatin1Char('2'))
                out += c;
        }
        return out;
    }

    // The pronunciation with one sound swapped for a sound recognisers confuse it with.
    static QStringList nearVariants(const QString &pron)
    {
        static const QHash<QString, QStringList> confusable = {
            {"IH", {"IY", "EH"}}, {"IY", {"IH"}}, {"EH", {"AE", "IH"}}, {"AE", {"EH"}},     {"AA", {"AO", "AH"}},
            {"AO", {"AA"}},       {"UH", {"UW"}}, {"UW", {"UH"}},       {"T", {"D"}},       {"D", {"T"}},
            {"P", {"B"}},         {"B", {"P"}},   {"S", {"Z"}},         {"Z", {"S"}},       {"N", {"M", "NG"}},
            {"M", {"N"}},         {"K", {"G"}},   {"G", {"K"}},         {"F", {"V", "TH"}}, {"V", {"F"}},
            {"TH", {"F"}}};
        if (pron.isEmpty())
            return {};
        const QStringList sounds = pron.split(QLatin1Char(' '));
        QStringList out;
        // One sound changes at a time: "K AE T" gives "G AE T", "K EH T" and "K AE D". A sound
        // without an entry, such as L, stays as it is.
        for (int i = 0; i < sounds.size(); ++i) {
            for (const QString &other : confusable.value(sounds[i])) {
                QStringList changed = sounds;
                changed[i] = other;
                out << changed.join(QLatin1Char(' '));
            }
        }
        return out;
    }

    std::optional<QString> pick(const QString &pron, const QString &not_, double draw) const
    {
        QStringList others;
        for (const QString &o : m_wordsOf.value(pron)) {
            if (o != not_)
                others << o;
        }
        if (others.isEmpty())
            return std::nullopt;
        return others[int(draw * others.size()) % others.size()];
    }

    QHash<QString, QString> m_pronOf;
    QHash<QString, QStringList> m_wordsOf;
};

class EnglishSpeech : public SpeechModel
{
public:
    explicit EnglishSpeech(EnglishLexicon lexicon)
        : m_lexicon(lexicon), m_pack(std::make_shared<EnglishLanguagePack>(AlignmentCostConfig{}, lexicon))
    {
    }

    // The app's dictionary, loaded once per process; empty when the asset is missing.
    static EnglishLexicon appLexicon()
    {
        const std::shared_ptr<CmuDictProvider> dictionary = sharedCmuDictProvider();
        dictionary->loadCmuDict().waitForFinished();
        return englishLexiconForPack(*dictionary).value_or(EnglishLexicon::none());
    }

    std::shared_ptr<AlignmentLanguagePack> pack() const override { return m_pack; }

    void prepare(AlignmentPipeline &pipeline) override
    {
        QStringList words;
        for (const ScriptUnit &u : pipeline.engine().units())
            words << plain(u.source);
        // Uses the lexicon the pack was also built with, so the alignment and the mishearings rest
        // on the same pronunciations.
        m_sounds = std::make_unique<EnglishSoundTable>(m_lexicon.entries(), words);
    }

    const EnglishSoundTable &sounds() const { return *m_sounds; }

    // Gives the text for unit u and how many units it covers, 2 when the next one is said along
    // with it. count is the bound for looking ahead. Tries a contraction first, then a currency
    // amount with a scale word, then each token on its own.
    Rendition render(const QList<ScriptUnit> &units, int u, int count, const Scenario &scenario) const override
    {
        const QString word = plain(units[u].source);
        if (scenario.contractionRate > 0 &&
            stableDraw(scenario.seed, std::uint64_t(u), 71) < scenario.contractionRate) {
            // Script "it is" said "it's"; script "don't" said "do not".
            if (u + 1 < count && units[u + 1].start - units[u].end == 1) {
                // A gap of one character leaves no room for punctuation beside a space, so "it.
                // Is" is not run together.
                const QString pair = word + QLatin1Char(' ') + plain(units[u + 1].source);
                const QString contracted = contractions().value(pair);
                if (!contracted.isEmpty())
                    return {contracted, 2};
            }
            for (auto it = contractions().cbegin(); it != contractions().cend(); ++it) {
                if (it.value() == word)
                    return {it.key(), 1};
            }
        }
        // "$4.2 million" is said "four point two million dollars".
        static const QRegularExpression currencyAmount(QStringLiteral("^[$€£][\\d.,]+$"));
        static const QSet<QString> scales = {"thousand", "million", "billion"};
        const QString amount = trimmed(units[u].source);
        if (u + 1 < count && currencyAmount.match(amount).hasMatch() && scales.contains(plain(units[u + 1].source))) {
            const QString scale = plain(units[u + 1].source);
            const QString currency = amount.startsWith(QLatin1Char('$'))      ? QStringLiteral("dollars")
                                     : amount.startsWith(QStringLiteral("€")) ? QStringLiteral("euros")
                                                                              : QStringLiteral("pounds");
            // The sign is cut off before spoken(), which would otherwise put the currency before
            // the scale: "four point two dollars million".
            const QString words =
                englishwords::spoken(amount.mid(1), false) + QLatin1Char(' ') + scale + QLatin1Char(' ') + currency;
            return {words + QLatin1Char('\t') + amount + QLatin1Char(' ') + scale, 2};
        }
        QString spokenText;
        const QString month = u > 0 ? plain(units[u - 1].source) : QString();
        for (const QString &token : units[u].source.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A number reading wins over an abbreviation; a token that is neither is said as
            // written.
            QString words = englishwords::spoken(trimmed(token), months().contains(month));
            if (words.isEmpty())
                words = spokenAbbreviation(trimmed(token));
            spokenText +=
                (spokenText.isEmpty() ? QString() : QStringLiteral(" ")) + (words.isEmpty() ? trimmed(token) : words);
        }
        // The script form rides along: the recogniser may write it as it stands.
        return {spokenText == trimmed(units[u].source) ? spokenText
                                                       : spokenText + QLatin1Char('\t') + trimmed(units[u].source),
                1};
    }

    double speakingSeconds(const QString &text, const Scenario &scenario, Rng &rng) const override
    {
        // "$4.2 million" counts as the five words said, not as two: at 2.5 words a second it takes
        // about 1.7 to 2.5 seconds.
        const qsizetype words = spokenOf(text).split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        return std::max<double>(0.2, double(words) / (scenario.wordsPerSecond * rng.uniform(0.8, 1.2)));
    }

    bool endsSentence(const QString &between, const ScriptUnit &before) const override
    {
        static const QSet<QString> abbreviations = {"dr", "mr",  "mrs", "ms", "prof", "st",
                                                    "vs", "etc", "inc", "jr", "sr"};
        for (QChar c : between) {
            if (c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char(';') || c == QLatin1Char(':'))
                return true;
            // A full stop settles it at once: after "Dr" it belongs to the abbreviation, after
            // words not in the list it ends the sentence. plain() lower-cases the word for the
            // look-up.
            if (c == QLatin1Char('.'))
                return !abbreviations.contains(plain(before.source));
        }
        return false;
    }

    QStringList adLibs() const override
    {
        return {QStringLiteral("let me add one thing here"), QStringLiteral("you might want to write this down"),
                QStringLiteral("okay let's pause for a second"), QStringLiteral("this point is really important")};
    }

    QString hear(const Segment &s, double from, double to, const Scenario &scenario) const override
    {
        const std::uint64_t seed = scenario.seed;
        // Numbers come out as digits or as words; everything else as the words said.
        const QString written = writtenOf(s.text);
        // A segment without a written form has only its words. The draw is made per segment, so
        // one number is not half digits and half words.
        const bool asWords = written.isEmpty() || stableDraw(seed, s.id, 3) < scenario.numberFormatRate;
        const QStringList words = (asWords ? spokenOf(s.text) : written).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only the words spoken inside the window (the written form needs the whole segment).
        const double length = s.t1 - s.t0;
        const int n = int(words.size());
        // Rounds outwards, so a word partly inside counts. For five words from 10 to 12 s and a
        // window from 10 to 11 s, last = ceil(0.5 * 5) = 3. A single word is whole as soon as any
        // part of it is inside.
        const int first = int(std::floor(std::max(0.0, from - s.t0) / length * n));
        const int last = int(std::ceil(std::min(length, to - s.t0) / length * n));
        const bool whole = first == 0 && last >= n;
        // Digits cannot be cut like words, so "$4.2 million" yields nothing until the window takes
        // in both of its parts.
        if (!asWords && !whole)
            return QString();
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 1) < scenario.dropUnitRate)
            return QString();
        QStringList heard;
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 2) < scenario.fillerRate)
            heard << (stableDraw(seed, s.id, 4) < 0.5 ? QStringLiteral("um") : QStringLiteral("uh"));
        for (int i = first; i < last && i < n; ++i) {
            QString word = words[i];
            const QString key = plain(word);
            // i counts from the start of the segment, so a word keeps its draw when the window
            // moves.
            const double draw = stableDraw(seed, s.id, 100 + i);
            if (draw < scenario.homophoneRate) {
                // The table knows only words of the script, so "doctor" said for "Dr" is misheard
                // only if the script has that word too.
                if (auto h = m_sounds->homophone(key, stableDraw(seed, s.id, 5000 + i)))
                    word = *h;
            } else if (draw < scenario.homophoneRate + scenario.nearSoundRate) {
                if (auto h = m_sounds->nearSound(key, stableDraw(seed, s.id, 9000 + i)))
                    word = *h;
            }
            heard << word;
        }
        return heard.join(QLatin1Char(' '));
    }

    QString join(const QString &text, const QString &piece) const override
    {
        // hear() may return nothing, and an empty side must not leave a stray space.
        if (text.isEmpty() || piece.isEmpty())
            return text + piece;
        return text + QLatin1Char(' ') + piece;
    }

private:
    static const QHash<QString, QString> &contractions()
    {
        // Keys and values are lower case because render() compares them with plain() text. Each
        // short form occurs once, so the search back from "don't" has one answer, "do not".
        static const QHash<QString, QString> table = {
            {"it is", "it's"},     {"that is", "that's"}, {"do not", "don't"},     {"does not", "doesn't"},
            {"did not", "didn't"}, {"we are", "we're"},   {"they are", "they're"}, {"you are", "you're"},
            {"i am", "i'm"},       {"we will", "we'll"},  {"we have", "we've"},    {"is not", "isn't"},
            {"are not", "aren't"}, {"can not", "can't"},  {"will not", "won't"},   {"there is", "there's"},
            {"let us", "let's"},   {"i will", "i'll"},    {"what is", "what's"},   {"was not", "wasn't"}};
        return table;
    }

    static const QSet<QString> &months()
    {
        static const QSet<QString> names = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};
        return names;
    }

    // "Dr" said "doctor", "HTML" said letter by letter; the empty text for other words.
    static QString spokenAbbreviation(const QString &token)
    {
        static const QHash<QString, QString> titles = {{"Dr", "doctor"}, {"Mr", "mister"},      {"Mrs", "missus"},
                                                       {"Ms", "miz"},    {"Prof", "professor"}, {"St", "saint"}};
        if (titles.contains(token))
            return titles.value(token);
        static const QRegularExpression acronym(QStringLiteral("^[A-Z]{2,5}$"));
        // "HTML" becomes "h t m l": splitting at the empty text also gives empty parts at both
        // ends, which are skipped. "OK" is left out because it is not spelled out letter by
        // letter.
        if (token != QLatin1String("OK") && acronym.match(token).hasMatch())
            return token.toLower().split(QString(), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        return QString();
    }

    // A token without the punctuation around it.
    static QString trimmed(const QString &token)
    {
        // The signs that spoken() reads survive: "($5)," gives "$5" and "50%." gives "50%".
        static const QRegularExpression edges(QStringLiteral("^[^\\w$€£]+|[^\\w%]+$"));
        return QString(token).remove(edges);
    }

    // Lower-case letters and apostrophes only, for lexicon look-ups.
    static QString plain(const QString &token)
    {
        // "It's," gives "it's", and "2025" gives the empty text because digits are dropped.
        QString out;
        for (QChar c : token.toLower()) {
            if (c.isLetter() || c == QLatin1Char('\''))
                out += c;
        }
        return out;
    }

    // A rendition is "spoken words" or "spoken words\twritten form".
    static QString spokenOf(const QString &text) { return text.section(QLatin1Char('\t'), 0, 0); }
    // Empty when there is no tab, which hear() takes to mean words only.
    static QString writtenOf(const QString &text) { return text.section(QLatin1Char('\t'), 1, 1); }

    EnglishLexicon m_lexicon;
    std::shared_ptr<EnglishLanguagePack> m_pack;
    std::unique_ptr<EnglishSoundTable> m_sounds;
};

// An English reading of a shared scenario: a speaker who departs from the script
// also contracts and expands word pairs.
inline Scenario englishReading(Scenario s)
{
    // A rate of 0 makes render() skip contractions altogether. A scenario without repeats keeps
    // the rate it came with.
    if (s.repeatRate > 0)
        s.contractionRate = 0.3;
    return s;
}

} // namespace followsim
