/*
 * Shared base of the language packs: it turns script words into weighted units and prices how well
 * heard tokens fit them. Compiling asks the pack for each word's candidate readings, filters them
 * or splits the word into drafts, then counts repeated words over all drafts to set the weights.
 * Pricing works from the cost configuration and leaves stopwords and similar sounds to the derived
 * pack through isStopword and confusionCost. The free functions supply the word sets and text
 * tests behind both halves.
 */
#include "language/AlignmentLanguagePack.h"

#include "core/CharacterClasses.h"
#include "language/LanguageArgumentError.h"
#include "language/TextRules.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace {

QSet<QString> setOf(const char16_t *words)
{
    QSet<QString> result;
    for (const QString &word : QString::fromUtf16(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.insert(word);
    return result;
}

// Keys must be lower case, because digitAlias lower-cases the text before looking it up. Several
// spellings may share a digit: "yi" and "yao" both give "1".
const QHash<QString, QString> &digitAliasTable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("ling"), QStringLiteral("0")},  {QStringLiteral("yi"), QStringLiteral("1")},
        {QStringLiteral("yao"), QStringLiteral("1")},   {QStringLiteral("幺"), QStringLiteral("1")},
        {QStringLiteral("er"), QStringLiteral("2")},    {QStringLiteral("liang"), QStringLiteral("2")},
        {QStringLiteral("两"), QStringLiteral("2")},    {QStringLiteral("san"), QStringLiteral("3")},
        {QStringLiteral("si"), QStringLiteral("4")},    {QStringLiteral("wu"), QStringLiteral("5")},
        {QStringLiteral("liu"), QStringLiteral("6")},   {QStringLiteral("qi"), QStringLiteral("7")},
        {QStringLiteral("ba"), QStringLiteral("8")},    {QStringLiteral("jiu"), QStringLiteral("9")},
        {QStringLiteral("zero"), QStringLiteral("0")},  {QStringLiteral("one"), QStringLiteral("1")},
        {QStringLiteral("two"), QStringLiteral("2")},   {QStringLiteral("three"), QStringLiteral("3")},
        {QStringLiteral("four"), QStringLiteral("4")},  {QStringLiteral("five"), QStringLiteral("5")},
        {QStringLiteral("six"), QStringLiteral("6")},   {QStringLiteral("seven"), QStringLiteral("7")},
        {QStringLiteral("eight"), QStringLiteral("8")}, {QStringLiteral("nine"), QStringLiteral("9")},
        {QStringLiteral("oh"), QStringLiteral("0")},
    };
    return table;
}

// Tests one UTF-16 unit at a time, so a character stored as a surrogate pair does not count as
// punctuation.
bool isPunctuationCharacter(char16_t c)
{
    static const QString set =
        QString::fromUtf16(u"，。！？；：、“”‘’（）【】《》、,.!?;:()\"[]{}<>/-_=+~`|@#$%^&*…—–·〈〉「」『』〔〕〖〗");
    return set.contains(QChar(c));
}

// The common key for term counts and stopword tests: "The" and "the " fall together.
QString normalisedWord(const QString &text)
{
    return platformTrim(text.toLower());
}

} // namespace

const QSet<QString> &chineseStopwords()
{
    static const QSet<QString> set = setOf(u"的 了 是 我 你 他 她 它 在 有 和 与 个 也 这 就 那 着 过 呢 吧 啊 吗");
    return set;
}

const QSet<QString> &englishStopwords()
{
    static const QSet<QString> set = setOf(u"a an the and or but of in on at to for with is are was were be been it "
                                           u"its this that i you he she we they");
    return set;
}

const QSet<QString> &japaneseParticles()
{
    static const QSet<QString> set = setOf(u"の は が を に で と へ も から まで より");
    return set;
}

const QSet<QString> &mixedStopwords()
{
    static const QSet<QString> set = setOf(u"a an and are as at be 的 了 是 我 你 他 她 the to of in it is");
    return set;
}

bool isNumericToken(const QString &text)
{
    return text.startsWith(QLatin1String("NUM_")) || isAsciiDigits(platformTrim(text));
}

// Also true for empty text and for blanks alone, since no character then fails the test.
bool isPunctuationOnly(const QString &text)
{
    for (QChar c : text) {
        if (isPunctuationBlank(c.unicode()))
            continue;
        if (!isPunctuationCharacter(c.unicode()))
            return false;
    }
    return true;
}

bool isMixedStopword(const QString &text)
{
    return mixedStopwords().contains(normalisedWord(text));
}

// "NUM_7" and "Seven" both give "7". A bare "7" gives nothing, as the table holds only words.
// Whatever follows the prefix is returned unchecked, so "NUM_12" gives "12".
std::optional<QString> digitAlias(const QString &tokenText)
{
    if (tokenText.startsWith(QLatin1String("NUM_")))
        return tokenText.mid(4);
    const auto &table = digitAliasTable();
    const auto it = table.constFind(tokenText.toLower());
    if (it == table.cend())
        return std::nullopt;
    return it.value();
}

// Drops the straight and the curly apostrophe, so "Don’t" and "dont" compare equal.
QString orthographicFold(const QString &text)
{
    QString folded = text.toLower();
    folded.remove(QLatin1Char('\''));
    folded.remove(QChar(0x2019));
    return folded;
}

double checkUnitInterval(const QString &name, double x)
{
    // The finite test turns away NaN and infinities. The value is returned unchanged, so the check
    // can wrap an expression.
    if (std::isfinite(x) && x >= 0.0 && x <= 1.0)
        return x;
    throw LanguageArgumentError(name, QStringLiteral("must be finite and in [0, 1]."), QString::number(x));
}

bool isLongVowelMarkOnly(const QString &text)
{
    // Without this test the loop would accept empty text.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c != QChar(0x30FC) && c != QChar(0x301C) && c != QChar(0xFF5E))
            return false;
    }
    return true;
}

double roundWeight(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

// The Chinese set is tested with the word exactly as given; only the mixed set sees it trimmed and
// lower-cased.
bool chineseIsStopword(const QString &word)
{
    return chineseStopwords().contains(word) || isMixedStopword(word);
}

bool englishIsStopword(const QString &word)
{
    return englishStopwords().contains(normalisedWord(word)) || isMixedStopword(word);
}

bool japaneseIsStopword(const QString &word)
{
    return japaneseParticles().contains(platformTrim(word)) || isMixedStopword(word);
}

QString describeScriptUnit(const ScriptUnit &unit)
{
    // Only token values are printed, not their kinds: readings of a, b and of c come out as [[a,
    // b], [c]].
    QStringList readings;
    for (const Reading &reading : unit.alternatives) {
        QStringList values;
        for (const ReadingToken &token : reading)
            values << token.value;
        readings << QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Joined with + instead of arg, so a sequence such as %1 in the source text stays as it is.
    return QStringLiteral("ScriptUnit(index: ") + QString::number(unit.index) + QStringLiteral(", source: ") +
           unit.source + QStringLiteral(", start: ") + QString::number(unit.start) + QStringLiteral(", end: ") +
           QString::number(unit.end) + QStringLiteral(", alternatives: [") + readings.join(QStringLiteral(", ")) +
           QStringLiteral("], weight: ") + QString::number(unit.weight) + QLatin1Char(')');
}

QString describeStructuralSpan(const StructuralSpan &span)
{
    return QStringLiteral("StructuralSpan(start: %1, end: %2, kind: %3)")
        .arg(span.start)
        .arg(span.end)
        .arg(structuralSpanKindText(span.kind));
}

AlignmentLanguagePack::AlignmentLanguagePack(AlignmentCostConfig costConfig) : m_costConfig(std::move(costConfig)) {}

AlignmentLanguagePack::~AlignmentLanguagePack() = default;

QList<ScriptUnit> AlignmentLanguagePack::unitsFromDrafts(const QList<UnitDraft> &drafts) const
{
    // Counting needs a pass of its own, because each weight depends on how often the word occurs
    // in the whole list. With weighting off the table stays empty and each count falls back to 1.
    QHash<QString, int> counts;
    if (m_costConfig.enableTfWeighting) {
        for (const UnitDraft &draft : drafts)
            ++counts[normalisedWord(draft.source)];
    }
    QList<ScriptUnit> units;
    units.reserve(drafts.size());
    for (qsizetype j = 0; j < drafts.size(); ++j) {
        const UnitDraft &draft = drafts.at(j);
        const int count = counts.value(normalisedWord(draft.source), 1);
        ScriptUnit unit;
        // The index is the position among the drafts, not among the script's words: a split word
        // takes several indexes and a dropped one takes none.
        unit.index = int(j);
        unit.source = draft.source;
        unit.start = draft.start;
        unit.end = draft.end;
        unit.alternatives = draft.alternatives;
        unit.weight = informationWeight(draft.isNumeric, draft.source, count);
        units.append(std::move(unit));
    }
    return units;
}

namespace {

// The units of one word: its candidate readings that fit, or its halves when none fits.
template<typename Candidates>
void collectReadings(const QString &word, int start, QList<UnitDraft> &pending, int cap, const Candidates &candidatesOf)
{
    const QList<Reading> candidates = candidatesOf(word);
    QList<Reading> kept;
    bool anyNonEmpty = false;
    for (const Reading &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        // Set before the length test, to tell a word whose readings are all too long, which gets
        // split, from one without any reading, which is handled further down.
        anyNonEmpty = true;
        // Candidates keep their order, so when more than cap of them fit, the first ones win.
        if (candidate.size() > maxReadingTokens || kept.size() >= cap)
            continue;
        kept.append(candidate);
    }
    const int end = start + int(word.size());
    if (!kept.isEmpty()) {
        pending.append(UnitDraft{word, start, end, kept, isNumericToken(word)});
        return;
    }
    if (anyNonEmpty) {
        // Every reading is too long: split the word in halves by code point.
        QList<qsizetype> codePointStarts;
        for (qsizetype i = 0; i < word.size(); ++i) {
            codePointStarts.append(i);
            // A surrogate pair gets a single start, so the split cannot cut a character in two.
            if (isHighSurrogate(word.at(i).unicode()) && i + 1 < word.size() &&
                isLowSurrogate(word.at(i + 1).unicode()))
                ++i;
        }
        // The recursion ends here at the latest: one code point cannot be halved.
        if (codePointStarts.size() < 2)
            throw LanguageArgumentError(QStringLiteral("word"),
                                        QStringLiteral("A single code point has an unsupported reading."), word);
        // For five one-unit characters at start 10 the starts are 0 to 4 and half is 2, so the
        // left part covers 10 to 12 and the right part 12 to 15. Passing start + half keeps the
        // offsets relative to the script. Each part is looked up afresh and may be split again.
        const qsizetype half = codePointStarts.at(codePointStarts.size() / 2);
        collectReadings(word.left(half), start, pending, cap, candidatesOf);
        collectReadings(word.mid(half), start + int(half), pending, cap, candidatesOf);
        return;
    }
    // Punctuation without a reading yields no unit, so there is nothing to match or skip for it.
    if (isPunctuationOnly(word))
        return;
    // Any other word without a reading stands for itself as a single text token, so it keeps its
    // place in the script.
    pending.append(UnitDraft{
        word, start, end, {Reading{ReadingToken{word, AlignmentTokenKind::text, std::nullopt}}}, isNumericToken(word)});
}

} // namespace

void AlignmentLanguagePack::collectUnitReadings(const QString &word, int start, QList<UnitDraft> &pending) const
{
    // Goes through the virtual unitReadingCandidates, so a pack's own variants apply here just as
    // in compileUnits.
    collectReadings(word, start, pending, maxReadingAlternatives(),
                    [this](const QString &text) { return unitReadingCandidates(text); });
}

QList<ScriptUnit> AlignmentLanguagePack::compileUnits(const ScriptContent &content) const
{
    // A script says most of its words many times: each distinct word is read once.
    QHash<QString, QList<Reading>> known;
    // The table lasts for this one call. The halves of split words pass through it too, because
    // collectReadings hands the same function on.
    const auto candidatesOf = [this, &known](const QString &text) {
        auto it = known.constFind(text);
        if (it == known.constEnd())
            it = known.insert(text, unitReadingCandidates(text));
        return it.value();
    };
    QList<UnitDraft> drafts;
    for (const ScriptWord &word : content.words)
        collectReadings(word.text, word.startCharIndex, drafts, maxReadingAlternatives(), candidatesOf);
    return unitsFromDrafts(drafts);
}

double AlignmentLanguagePack::informationWeight(bool isNumeric, const QString &text, int count) const
{
    // Numbers keep full weight however often they occur.
    if (isNumeric || isNumericToken(text))
        return 1.0;
    const QString word = normalisedWord(text);
    // The logarithm below needs at least 1; a count of 1 gives log 0 and thus no damping.
    const int n = count < 1 ? 1 : count;
    const AlignmentCostConfig &c = m_costConfig;
    if (!isStopword(word)) {
        if (!c.enableTfWeighting)
            return 1.0;
        // With the default factor 0.1, a word said 10 times gets 1 - 0.1 * 2.303 = 0.770. The
        // floor of 0.6 is reached from 55 occurrences on.
        const double raw = 1.0 - c.tfDampingFactor * std::log(double(n));
        return roundWeight(std::clamp(raw, 0.6, 1.0));
    }
    if (!c.enableTfWeighting)
        return c.stopwordBaseWeight;
    // std::clamp requires its lower bound not to exceed the upper one. Written as a negation, the
    // test also catches NaN in either value.
    if (!(c.minInformationWeight <= c.stopwordBaseWeight))
        throw LanguageArgumentError(QStringLiteral("minInformationWeight"),
                                    QStringLiteral("must not be greater than stopwordBaseWeight."),
                                    QString::number(c.minInformationWeight));
    // With the defaults, a stopword said twice gets 0.35 - 0.069 = 0.281; said five times it would
    // get 0.189 and is lifted to 0.2.
    const double raw = c.stopwordBaseWeight - c.tfDampingFactor * std::log(double(n));
    return roundWeight(std::clamp(raw, c.minInformationWeight, c.stopwordBaseWeight));
}

double AlignmentLanguagePack::substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const
{
    const AlignmentCostConfig &c = m_costConfig;
    // These readings are settled here and do not reach the later rules: "NUMX_7" costs 0.1 by
    // default against "seven" or "NUM_7", and the full substitution cost against anything without
    // that alias. The minimum of 0.01 keeps the match from being free even if numberAliasCost is
    // set to 0.
    if (reading.value.startsWith(QLatin1String("NUMX_"))) {
        const QString digit = reading.value.mid(5);
        const auto alias = digitAlias(heard.key);
        if (alias && *alias == digit)
            return std::max(c.numberAliasCost, 0.01);
        return c.unrelatedSubstitutionCost;
    }
    if (reading.value == heard.key) {
        // The sounds agree, so only the spelling can still cost something. The penalty needs both
        // written forms; when either is missing, or the reading is a number, the match counts as
        // exact.
        if (!c.enableHomophonePenalty || reading.kind == AlignmentTokenKind::number || !reading.sourceText ||
            !heard.surface || orthographicFold(*reading.sourceText) == orthographicFold(*heard.surface))
            return c.exactMatchCost;
        return c.homophoneOrthographyPenalty;
    }
    if (reading.kind == AlignmentTokenKind::number || heard.kind == AlignmentTokenKind::number) {
        const auto readingDigit = digitAlias(reading.value);
        // The first test is needed because two empty optionals compare equal, which would make any
        // two tokens without an alias look like the same digit.
        if (readingDigit && readingDigit == digitAlias(heard.key))
            return c.numberAliasCost;
    }
    if (c.enableConfusionCosts) {
        // An empty result means the pack sees no similarity, and the full cost below applies. A
        // cost outside 0 to 1 throws instead of entering the alignment.
        if (const auto cost = confusionCost(reading, heard))
            return checkUnitInterval(QStringLiteral("confusionCost"), *cost);
    }
    return c.unrelatedSubstitutionCost;
}

double AlignmentLanguagePack::skipCost(const ScriptUnit &unit) const
{
    // Light words are cheaper to pass over: with the defaults a unit of weight 1 costs 0.8, a
    // stopword of weight 0.35 costs 0.28.
    return m_costConfig.baseSkipCost * unit.weight;
}

// The same price for every heard token; a pack that wants to tell tokens apart overrides this.
double AlignmentLanguagePack::insertionCost(const AlignmentToken &) const
{
    return m_costConfig.defaultInsertionCost;
}

bool AlignmentLanguagePack::supportsScript(const QString &) const
{
    return true;
}

bool AlignmentLanguagePack::supportsUnits(const QList<ScriptUnit> &units) const
{
    // Units the alignment search can price: bounded, non-empty readings and a usable weight.
    for (const ScriptUnit &unit : units) {
        // NaN would slip through both comparisons, hence the separate finite test. A weight of 0
        // is refused, since skipping such a unit would cost nothing, while exactly 1 is allowed.
        if (unit.alternatives.isEmpty() || !std::isfinite(unit.weight) || unit.weight <= 0.0 || unit.weight > 1.0)
            return false;
        for (const Reading &reading : unit.alternatives) {
            // The same length limit by which collectReadings drops candidates. An empty list of
            // units passes.
            if (reading.isEmpty() || reading.size() > maxReadingTokens)
                return false;
        }
    }
    return true;
}
