/*
 * Builds the list of ways one script word may be spoken, each reading carrying either a tag for
 * the rule behind it or no tag. englishSpokenVariants asks a chain of builders in turn and stops
 * at the first that yields something, so the order of the calls decides how an ambiguous word is
 * read. A builder declines with an empty list or an empty optional. Results other than the
 * heteronym ones then pass through dedupeSpokenVariants, which keeps the earliest of equal
 * readings, so position also decides which tag survives. The word tables are function-local
 * statics, built on first use and only read afterwards.
 */
#include "language/english/EnglishSpokenVariants.h"

#include "core/CharacterClasses.h"
#include "language/AlignmentLanguagePack.h"
#include "language/TextRules.h"
#include "language/english/EnglishAmountVariants.h"

#include <QHash>
#include <QSet>

namespace {

using Expansions = QList<QStringList>;

// Keys are lower case and have no final period, because abbreviationVariants retries with the
// period removed: "Mr." is found as "mr" and "e.g." as "e.g". The exceptions are "no." and "in.",
// whose period is part of the key so that the ordinary words "no" and "in" find nothing.
const QHash<QString, Expansions> &englishAbbreviations()
{
    static const QHash<QString, Expansions> table = [] {
        static const char *const rows[][3] = {
            {"mr", "mister", nullptr},        {"mrs", "missus", "misses"},        {"ms", "miz", nullptr},
            {"dr", "doctor", "drive"},        {"st", "saint", "street"},          {"ft", "feet", "foot"},
            {"lb", "pound", nullptr},         {"lbs", "pounds", nullptr},         {"oz", "ounce", "ounces"},
            {"prof", "professor", nullptr},   {"capt", "captain", nullptr},       {"lieut", "lieutenant", nullptr},
            {"col", "colonel", nullptr},      {"gen", "general", nullptr},        {"rev", "reverend", nullptr},
            {"hon", "honorable", nullptr},    {"jr", "junior", nullptr},          {"sr", "senior", nullptr},
            {"no.", "number", nullptr},       {"in.", "inches", "inch"},          {"etc", "et cetera", nullptr},
            {"e.g", "for example", nullptr},  {"i.e", "that is", nullptr},        {"viz", "namely", nullptr},
            {"vs", "versus", nullptr},        {"fig", "figure", nullptr},         {"figs", "figures", nullptr},
            {"chap", "chapter", nullptr},     {"ch", "chapter", nullptr},         {"chaps", "chapters", nullptr},
            {"vol", "volume", nullptr},       {"vols", "volumes", nullptr},       {"gov", "governor", nullptr},
            {"sen", "senator", nullptr},      {"rep", "representative", nullptr}, {"ave", "avenue", nullptr},
            {"rd", "road", nullptr},          {"dept", "department", nullptr},    {"esq", "esquire", nullptr},
            {"maj", "major", nullptr},        {"sgt", "sergeant", nullptr},       {"mt", "mount", nullptr},
            {"inc", "incorporated", nullptr}, {"ltd", "limited", nullptr},        {"corp", "corporation", nullptr},
            {"co", "company", nullptr},
        };
        QHash<QString, Expansions> result;
        for (const auto &row : rows) {
            Expansions expansions;
            for (int k = 1; k < 3; ++k) {
                // A null second expansion is skipped, so "mr" gets one expansion and "dr" two.
                // Splitting at spaces turns "et cetera" into two separate words.
                if (row[k])
                    expansions.append(QString::fromLatin1(row[k]).split(QLatin1Char(' ')));
            }
            result.insert(QString::fromLatin1(row[0]), expansions);
        }
        return result;
    }();
    return table;
}

// Each value is a complete ARPAbet pronunciation with stress digits and becomes a token value
// directly, without asking the pronouncer. Keys must be lower case, since the lookup lowers the
// word first.
const QHash<QString, QStringList> &heteronymPronunciations()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("read"), {QStringLiteral("R EH1 D"), QStringLiteral("R IY1 D")}},
        {QStringLiteral("live"), {QStringLiteral("L AY1 V"), QStringLiteral("L IH1 V")}},
        {QStringLiteral("lead"), {QStringLiteral("L EH1 D"), QStringLiteral("L IY1 D")}},
        {QStringLiteral("wind"), {QStringLiteral("W IH1 N D"), QStringLiteral("W AY1 N D")}},
        {QStringLiteral("tear"), {QStringLiteral("T EH1 R"), QStringLiteral("T IH1 R")}},
        {QStringLiteral("close"), {QStringLiteral("K L OW1 S"), QStringLiteral("K L OW1 Z")}},
        {QStringLiteral("bow"), {QStringLiteral("B OW1"), QStringLiteral("B AW1")}},
    };
    return table;
}

QString prefixWord(QChar prefix)
{
    // Everything except "@" comes out as "slash", so callers must have checked that the character
    // is one of the two prefixes.
    return prefix == QLatin1Char('@') ? QStringLiteral("at") : QStringLiteral("slash");
}

} // namespace

bool isEnglishLabel(QStringView text)
{
    // Rejecting the empty text makes "example.com." fail as a host, because its last label is
    // empty. Requiring a letter first does the same for numbers such as "3.14".
    if (text.isEmpty() || !isAsciiLetter(text.at(0)))
        return false;
    for (QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            return false;
    }
    return true;
}

// For these words the bare form is not expanded: "fig." becomes "figure", while "fig" is left to
// the later rules. englishJoinedWords uses the same set to decide whether a period belongs to a
// word, so a new entry takes effect in both places.
bool isPeriodOnlyAbbreviation(const QString &lower)
{
    static const QSet<QString> set{
        QStringLiteral("ave"), QStringLiteral("ch"),  QStringLiteral("chap"), QStringLiteral("chaps"),
        QStringLiteral("co"),  QStringLiteral("fig"), QStringLiteral("figs"), QStringLiteral("rd"),
        QStringLiteral("rep"), QStringLiteral("sen"), QStringLiteral("vol"),  QStringLiteral("vols"),
    };
    return set.contains(lower);
}

// Domain endings and file extensions share one set, so "main.py" is read like "example.com". An
// entry added here also lets findDottedHost join words across a period.
bool isHostSuffix(const QString &lower)
{
    static const QSet<QString> set = [] {
        QSet<QString> result;
        for (const char *suffix :
             {"com", "org", "net", "io", "dev", "ai",   "edu", "gov", "app", "xyz", "fm",   "tv", "uk",
              "rs",  "nl",  "js",  "rb", "py",  "html", "php", "md",  "pdf", "txt", "json", "yml"})
            result.insert(QString::fromLatin1(suffix));
        return result;
    }();
    return set.contains(lower);
}

QString spokenReadingKey(const Reading &reading)
{
    QString key;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        // U+0000 separates tokens and U+0001 separates a value from its source, so the values
        // "ab", "c" do not give the same key as "a", "bc".
        if (i > 0)
            key.append(QChar(0x0000));
        const ReadingToken &token = reading.at(i);
        key.append(token.value);
        key.append(QChar(0x0001));
        // An absent source text is its own marker, distinct from every text.
        key.append(token.sourceText ? QLatin1Char('=') + *token.sourceText : QStringLiteral("~"));
    }
    return key;
}

// The first of several equal readings stays, together with its tag, so callers list the preferred
// variant first. Empty readings are dropped, which means the result can be empty even when the
// input is not.
SpokenVariants dedupeSpokenVariants(const SpokenVariants &variants)
{
    SpokenVariants kept;
    QSet<QString> seen;
    for (const SpokenVariant &v : variants) {
        if (v.reading.isEmpty())
            continue;
        const QString key = spokenReadingKey(v.reading);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(v);
    }
    return kept;
}

SpokenVariants englishSpokenVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    // The pattern tests work on the trimmed text, while the plain reading and the heteronym tokens
    // still receive the word as it was given.
    const QString t = platformTrim(word);
    const auto plain = [&] { return spokenVariant(nullptr, englishPlainReading(pronouncer, word)); };

    // The host test has to come before the prefix test: "@example.com" satisfies both, and
    // handlePrefixVariants would read the rest without splitting it into labels.
    SpokenVariants found = dottedHostVariants(pronouncer, t);
    if (found.isEmpty())
        found = handlePrefixVariants(pronouncer, t);
    if (!found.isEmpty()) {
        found.append(plain());
        return dedupeSpokenVariants(found);
    }
    // Camel case gets the first try at "abc12", which splits into "abc" and "12". "MP3" has no
    // cut, and "ab1" would leave a part of one character, so both go on to letterDigitVariants.
    found = camelCaseVariants(pronouncer, t);
    if (found.isEmpty())
        found = letterDigitVariants(pronouncer, word);
    if (!found.isEmpty()) {
        // The plain reading leads here, whereas it comes last for hosts and prefixes. If the split
        // reads the same as the whole word, the untagged plain variant is therefore the one kept.
        found.prepend(plain());
        return dedupeSpokenVariants(found);
    }
    // Any rule that applies ends the search before the heteronyms. "read" can reach that table,
    // but "READ" cannot, since spelledLetterVariants accepts it if no earlier rule does.
    if (const auto rules = englishRuleVariants(pronouncer, t))
        return dedupeSpokenVariants(*rules);
    const auto heteronym = heteronymPronunciations().constFind(t.toLower());
    if (heteronym != heteronymPronunciations().cend() && heteronym->size() >= 2) {
        SpokenVariants variants;
        for (const QString &pronunciation : *heteronym)
            variants.append(spokenVariant("heteronym_pronunciation",
                                          Reading{ReadingToken{pronunciation, AlignmentTokenKind::phonetic, word}}));
        return variants;
    }
    return dedupeSpokenVariants({plain()});
}

std::optional<SpokenVariants> englishRuleVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    // A word with an ordinal suffix is settled here and never enters the rule table below.
    if (isOrdinalSuffixWord(word))
        return ordinalSuffixVariants(pronouncer, word);
    using Rule = std::optional<SpokenVariants> (*)(const EnglishPronouncer &, const QString &);
    static constexpr Rule rules[] = {
        clockTimeVariants,    fractionRuleVariants, perCentVariants,      amountRuleVariants,    degreeVariants,
        abbreviationVariants, numberWordsVariants,  romanNumeralVariants, spelledLetterVariants,
    };
    // The first rule with a result wins, so the table order is a precedence. "e.g." fits both the
    // abbreviation and the dotted letter rule, and is expanded because abbreviations stand
    // earlier.
    for (Rule rule : rules) {
        if (auto variants = rule(pronouncer, word))
            return variants;
    }
    return std::nullopt;
}

// Every label must be valid, the last must be a known suffix and each must have a reading,
// otherwise the list is empty. "@example.com" gives the labels run together, then the labels with
// "dot" between them, and possibly the name as one word; all of these come first with "at" in
// front and then again without it.
SpokenVariants dottedHostVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    if (!word.contains(QLatin1Char('.')))
        return {};
    std::optional<QChar> prefix;
    QString host = word;
    if (word.startsWith(QLatin1Char('@')) || word.startsWith(QLatin1Char('/'))) {
        prefix = word.at(0);
        host = word.mid(1);
    }
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return {};
    for (const QString &label : labels) {
        if (!isEnglishLabel(label))
            return {};
    }
    if (!isHostSuffix(labels.last().toLower()))
        return {};
    QList<Reading> labelReadings;
    for (const QString &label : labels) {
        Reading reading = englishPlainReading(pronouncer, label);
        if (reading.isEmpty())
            return {};
        labelReadings.append(std::move(reading));
    }
    const Reading dot = englishWordsReading(pronouncer, {QStringLiteral("dot")});
    Reading v1;
    Reading v2;
    for (qsizetype i = 0; i < labelReadings.size(); ++i) {
        v1 += labelReadings.at(i);
        if (i > 0)
            v2 += dot;
        v2 += labelReadings.at(i);
    }
    QList<Reading> readings{v1, v2};
    const Reading v3 = englishPlainReading(pronouncer, labels.join(QString()).toLower());
    // The name read as a single word is added only when it needs fewer tokens than the labels read
    // one by one.
    if (!v3.isEmpty() && v3.size() < v1.size())
        readings.append(v3);
    SpokenVariants variants;
    if (prefix) {
        const Reading prefixReading = englishWordsReading(pronouncer, {prefixWord(*prefix)});
        for (const Reading &reading : readings)
            variants.append(spokenVariant("domain_dotted_host", prefixReading + reading));
    }
    for (const Reading &reading : readings)
        variants.append(spokenVariant("domain_dotted_host", reading));
    return variants;
}

// The form without the spoken prefix comes first and has no tag; the one with "at" or "slash"
// follows. If the rest has no reading, the list is empty and the caller moves on to the next
// builder.
SpokenVariants handlePrefixVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    if (word.isEmpty() || (word.at(0) != QLatin1Char('@') && word.at(0) != QLatin1Char('/')))
        return {};
    const Reading rest = englishPlainReading(pronouncer, word.mid(1));
    if (rest.isEmpty())
        return {};
    const bool at = word.at(0) == QLatin1Char('@');
    return {
        spokenVariant(nullptr, rest),
        spokenVariant(at ? "handle_at_prefix" : "path_slash_prefix",
                      englishWordsReading(pronouncer, {prefixWord(word.at(0))}) + rest),
    };
}

QStringList splitCamelCase(const QString &word)
{
    QStringList parts;
    qsizetype partStart = 0;
    const qsizetype n = word.size();
    for (qsizetype j = 1; j < n; ++j) {
        const QChar before = word.at(j - 1);
        const QChar at = word.at(j);
        // A cut falls between a lower-case letter and a capital or digit ("YouTube" gives "You",
        // "Tube"), or before the last capital of a run when a lower-case letter follows
        // ("HTMLParser" gives "HTML", "Parser").
        const bool cut = (isAsciiLower(before) && (isAsciiUpper(at) || isAsciiDigit(at))) ||
                         (isAsciiUpper(before) && isAsciiUpper(at) && j + 1 < n && isAsciiLower(word.at(j + 1)));
        if (cut) {
            parts.append(word.mid(partStart, j - partStart));
            partStart = j;
        }
    }
    parts.append(word.mid(partStart));
    if (parts.size() < 2)
        return {word};
    // One part of a single character cancels the whole split, so "iPhone" comes back uncut as a
    // list of one.
    for (const QString &part : parts) {
        if (part.size() < 2)
            return {word};
    }
    return parts;
}

SpokenVariants camelCaseVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    if (word.size() < 4)
        return {};
    const QStringList parts = splitCamelCase(word);
    if (parts.size() < 2)
        return {};
    Reading joined;
    for (const QString &part : parts) {
        const Reading reading = englishPlainReading(pronouncer, part);
        // A part without a reading rejects the split as a whole, so a variant never silently lacks
        // a piece of the word.
        if (reading.isEmpty())
            return {};
        joined += reading;
    }
    if (joined.size() > maxReadingTokens)
        return {};
    return {spokenVariant("camel_case_split", joined)};
}

SpokenVariants letterDigitVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const QString t = platformTrim(word);
    qsizetype letters = 0;
    while (letters < t.size() && isAsciiLetter(t.at(letters)))
        ++letters;
    // Only letters followed by nothing but digits pass: "B2" does, while "B2B", "abc" and "42" do
    // not.
    if (letters == 0 || letters == t.size() || !isAsciiDigits(QStringView(t).mid(letters)))
        return {};
    return {spokenVariant("letter_digit_glued",
                          englishPlainReading(pronouncer, t.left(letters)) + numberKeyTokens(t.mid(letters), word))};
}

std::optional<SpokenVariants> abbreviationVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    // The longest key with its period, as in "lieut.", has six characters, so this limit excludes
    // no table entry. A longer key would need a higher limit.
    if (word.isEmpty() || word.size() > 7)
        return std::nullopt;
    const QString lower = word.toLower();
    const bool dotted = word.endsWith(QLatin1Char('.'));
    const QString stem = dotted ? lower.chopped(1) : lower;
    const auto &table = englishAbbreviations();
    // The full form is tried first because "no." and "in." are stored with their period; the stem
    // then finds the others.
    auto it = table.constFind(lower);
    if (it == table.cend())
        it = table.constFind(stem);
    if (it == table.cend() || (!dotted && isPeriodOnlyAbbreviation(stem)))
        return std::nullopt;
    SpokenVariants variants;
    for (const QStringList &expansion : *it)
        variants.append(spokenVariant("abbrev_expansion", englishWordsReading(pronouncer, expansion)));
    // The unexpanded reading always closes the list, taken without the final period.
    variants.append(spokenVariant(nullptr, englishPlainReading(pronouncer, dotted ? word.chopped(1) : word)));
    return variants;
}

std::optional<SpokenVariants> spelledLetterVariants(const EnglishPronouncer &pronouncer, const QString &word)
{
    const qsizetype n = word.size();
    if (n < 2)
        return std::nullopt;
    // ^([A-Za-z]\.)+[A-Za-z]\.?$
    bool dottedLetters = n >= 3;
    for (qsizetype i = 0; dottedLetters && i < n; ++i)
        dottedLetters = i % 2 == 0 ? isAsciiLetter(word.at(i)) : word.at(i) == QLatin1Char('.');
    // ^[A-Za-z](-[A-Za-z])+$
    bool hyphenedLetters = n >= 3 && n % 2 == 1;
    for (qsizetype i = 0; hyphenedLetters && i < n; ++i)
        hyphenedLetters = i % 2 == 0 ? isAsciiLetter(word.at(i)) : word.at(i) == QLatin1Char('-');
    // Two to six capitals count as a possible acronym. The three shapes exclude each other, since
    // the second character is a period, a hyphen or a capital.
    bool capitals = n <= 6;
    for (qsizetype i = 0; capitals && i < n; ++i)
        capitals = isAsciiUpper(word.at(i));
    if (!dottedLetters && !hyphenedLetters && !capitals)
        return std::nullopt;
    QString letters = word;
    letters.remove(QLatin1Char('.'));
    letters.remove(QLatin1Char('-'));
    const char *tag = dottedLetters     ? "dotted_letters_spelled"
                      : hyphenedLetters ? "hyphen_letters_spelled"
                                        : "letters_spelled";
    QStringList spelled;
    for (QChar c : letters)
        spelled.append(QString(c));
    // The first variant reads the letters as one word and the second names them one by one: "U.S."
    // gives "US" as a word, then "U", "S". Only plain capitals leave the first variant untagged.
    return SpokenVariants{
        spokenVariant(capitals && !dottedLetters && !hyphenedLetters ? nullptr : tag,
                      englishPlainReading(pronouncer, capitals && !dottedLetters && !hyphenedLetters ? word : letters)),
        spokenVariant(tag, englishWordsReading(pronouncer, spelled, true, false)),
    };
}
