/*
 * Turns Japanese script and recognised text into tokens, script units and readings that meet on
 * kana or NUM_ keys, and prices the differences between them. Most class methods forward to free
 * functions that take the pack, and these go back to the pack for its lexicon, tokeniser, kanji
 * map and costs. Heard text goes through tokenizeJapanese; script text goes through
 * japaneseCompileUnits, which cuts it into segments and asks japaneseReadingsFor for the readings
 * of each. The presence of a lexicon picks the path: without one, the shared unit compilation runs
 * and the kanji map rewrites a word before it is tokenised.
 */
#include "language/japanese/JapaneseLanguagePack.h"

#include "core/CharacterClasses.h"
#include "language/LanguageArgumentError.h"
#include "language/TextRules.h"
#include "language/japanese/JapaneseKana.h"
#include "language/lexicon/JapaneseLexicon.h"

#include <algorithm>

namespace {

// Readings the lexicon path keeps per unit; the shared path keeps maxReadingAlternatives.
constexpr int lexiconReadingAlternatives = 10;

// Without a lexicon the pointer refers to a function-local static, so its deleter does nothing; a
// normal deleter would delete an object that is not on the heap. The test is on presence, not
// content: an empty lexicon still gets a tokeniser of its own, which keeps lexicon() set and the
// pack on the lexicon paths.
std::shared_ptr<const JapaneseTokenizer> tokenizerHolding(std::optional<JapaneseLexicon> lexicon)
{
    if (!lexicon)
        return std::shared_ptr<const JapaneseTokenizer>(&JapaneseTokenizer::withoutLexicon(),
                                                        [](const JapaneseTokenizer *) {});
    return std::make_shared<const JapaneseTokenizer>(std::move(lexicon));
}

// Groups the map's keys by their first UTF-16 unit, so that applyKanjiReadings tries only the keys
// that can begin at its current position.
QHash<char16_t, QStringList> keysByFirstUnit(const JapaneseKanjiReadings &readings)
{
    QHash<char16_t, QStringList> byFirst;
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        // An empty key would match everywhere without moving on.
        if (!it.key().isEmpty())
            byFirst[it.key().at(0).unicode()].append(it.key());
    }
    // Longest first, because the first key that matches wins: with both 日 and 日本 in the map, 日本
    // has to be tried before 日 or it would never be used.
    for (QStringList &keys : byFirst)
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return byFirst;
}

Reading oneToken(const QString &value, AlignmentTokenKind kind, const std::optional<QString> &sourceText)
{
    return Reading{ReadingToken{value, kind, sourceText}};
}

// The first few readings of a lexicon entry when it holds at least two.
std::optional<QList<Reading>> lexiconAlternatives(const ReadingTable &table, const QString &word)
{
    const qsizetype found = table.indexOf(word);
    // An entry with a single reading offers no choice, so it counts as not found here and the
    // caller goes on to its next source, in the end the tokeniser.
    if (found < 0 || table.valueCount(found) < 2)
        return std::nullopt;
    QList<Reading> alternatives;
    // Table order decides which readings survive the cap: of six readings the first four are kept,
    // each as a one-token reading.
    for (qsizetype j = 0; j < std::min<qsizetype>(table.valueCount(found), 4); ++j)
        alternatives.append(oneToken(table.valueAt(found, j).toString(), AlignmentTokenKind::phonetic, word));
    return alternatives;
}

// Appends the drafts for one piece of script, where `start` is the piece's offset in the raw text,
// so drafts carry raw text positions even after splitting. A piece with usable readings becomes
// one draft, one whose readings are all too long is split and tried again, and one without a
// reading is kept as plain text.
void collectJapaneseSegment(const JapaneseLanguagePack &pack, const QString &text, int start, QList<UnitDraft> &drafts)
{
    if (text.isEmpty() || isPunctuationOnly(text))
        return;
    QList<Reading> readings;
    bool anyNonEmpty = false;
    // Empty and overlong readings are both dropped, but anyNonEmpty remembers the overlong ones.
    // That flag is what later tells a piece that must be split from one that has no reading at
    // all.
    for (const Reading &alternative : japaneseReadingsFor(pack, text)) {
        if (alternative.isEmpty())
            continue;
        anyNonEmpty = true;
        if (alternative.size() <= maxReadingTokens && readings.size() < lexiconReadingAlternatives)
            readings.append(alternative);
    }
    const int end = start + int(text.size());
    if (!readings.isEmpty()) {
        drafts.append(UnitDraft{text, start, end, readings, isAsciiDigits(text)});
        return;
    }
    if (anyNonEmpty) {
        // Every reading is too long: split in halves by code point.
        QList<qsizetype> codePointStarts;
        for (qsizetype i = 0; i < text.size(); i += codePointLength(text, i))
            codePointStarts.append(i);
        // A single code point cannot be halved, so the recursion has to stop here with an
        // exception; splitting on would hand the same text to itself without end.
        if (codePointStarts.size() < 2)
            throw LanguageArgumentError(QStringLiteral("word"),
                                        QStringLiteral("A single code point has an unsupported reading."), text);
        // The cut falls on a code point start, so a surrogate pair stays whole. Five code points
        // split into two and three, and with at least two to share both halves are non-empty, so
        // each call works on shorter text.
        const qsizetype half = codePointStarts.at(codePointStarts.size() / 2);
        collectJapaneseSegment(pack, text.left(half), start, drafts);
        collectJapaneseSegment(pack, text.mid(half), start + int(half), drafts);
        return;
    }
    drafts.append(
        UnitDraft{text, start, end, {oneToken(text, AlignmentTokenKind::text, std::nullopt)}, isAsciiDigits(text)});
}

} // namespace

// Members are initialised in the order of their declaration, so m_kanjiReadings has to stay
// declared before m_kanjiKeysByFirstUnit. The index is built from the member because the parameter
// has already been moved from.
JapaneseLanguagePack::JapaneseLanguagePack(AlignmentCostConfig costConfig, JapaneseKanjiReadings kanjiReadings,
                                           std::optional<JapaneseLexicon> lexicon)
    : AlignmentLanguagePack(std::move(costConfig)), m_kanjiReadings(std::move(kanjiReadings)),
      m_kanjiKeysByFirstUnit(keysByFirstUnit(m_kanjiReadings)), m_tokenizer(tokenizerHolding(std::move(lexicon)))
{
}

QList<AlignmentToken> JapaneseLanguagePack::tokenize(const QString &text) const
{
    return tokenizeJapanese(*this, text);
}

QList<ScriptUnit> JapaneseLanguagePack::compileUnits(const ScriptContent &content) const
{
    return japaneseCompileUnits(*this, content);
}

QList<Reading> JapaneseLanguagePack::readingsFor(const QString &word) const
{
    return japaneseReadingsFor(*this, word);
}

// Takes the tokeniser's reading directly, past the particle, numeral and lexicon alternatives of
// readingsFor: 三 gets no NUM_3 here, and は does not get its spoken form わ as a second reading.
Reading JapaneseLanguagePack::primaryReading(const QString &word) const
{
    return japaneseTokenizerReading(*this, word);
}

double JapaneseLanguagePack::substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const
{
    // Equal number keys, loose digits included, are an exact match.
    if (reading.kind == AlignmentTokenKind::number && heard.kind == AlignmentTokenKind::number &&
        reading.value == heard.key)
        return costConfig().exactMatchCost;
    return AlignmentLanguagePack::substitutionCost(reading, heard);
}

std::optional<double> JapaneseLanguagePack::confusionCost(const ReadingToken &reading,
                                                          const AlignmentToken &heard) const
{
    return japaneseConfusionCost(*this, reading, heard);
}

double JapaneseLanguagePack::skipCost(const ScriptUnit &unit) const
{
    // The source is trimmed first so that surrounding white space does not hide a unit made of
    // long vowel marks alone. Such a unit is priced as a difference in spelling, not as a missed
    // word.
    if (isLongVowelMarkOnly(platformTrim(unit.source)))
        return costConfig().homophoneOrthographyPenalty;
    return AlignmentLanguagePack::skipCost(unit);
}

double JapaneseLanguagePack::insertionCost(const AlignmentToken &token) const
{
    // Mirrors skipCost, so a lone long vowel mark costs the same whether the script or the heard
    // text has it in excess.
    if (isLongVowelMarkOnly(platformTrim(token.key)))
        return costConfig().homophoneOrthographyPenalty;
    return costConfig().defaultInsertionCost;
}

bool JapaneseLanguagePack::isStopword(const QString &word) const
{
    return japaneseIsStopword(word);
}

std::optional<QString> JapaneseLanguagePack::lexiconVersion() const
{
    // An empty lexicon still reports its own version; only an absent one falls back to
    // japaneseDictVersion.
    if (const auto &lexicon = this->lexicon())
        return lexicon->version();
    return QString::fromLatin1(japaneseDictVersion);
}

bool JapaneseLanguagePack::supportsScript(const QString &rawText) const
{
    return japaneseSupportsScript(*this, rawText);
}

bool JapaneseLanguagePack::supportsUnits(const QList<ScriptUnit> &units) const
{
    return japaneseSupportsUnits(*this, units);
}

// Rewrites from left to right, taking the longest key at each position, and does not scan the
// inserted kana again. With only 日本 -> にほん in the map, 日本人 becomes にほん人.
QString JapaneseLanguagePack::applyKanjiReadings(const QString &word) const
{
    if (m_kanjiReadings.isEmpty() || word.isEmpty())
        return word;
    QString result;
    result.reserve(word.size() * 2);
    qsizetype p = 0;
    while (p < word.size()) {
        const auto keys = m_kanjiKeysByFirstUnit.constFind(word.at(p).unicode());
        bool replaced = false;
        if (keys != m_kanjiKeysByFirstUnit.cend()) {
            for (const QString &key : *keys) {
                if (QStringView(word).mid(p).startsWith(key)) {
                    result += m_kanjiReadings.value(key);
                    p += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            // Copies a whole code point, so the scan does not stop between the halves of a
            // surrogate pair and try keys there.
            const qsizetype length = codePointLength(word, p);
            result += QStringView(word).mid(p, length);
            p += length;
        }
    }
    return result;
}

const JapaneseTokenizer &japaneseTokenizerFor(const JapaneseLanguagePack &pack)
{
    return pack.tokenizer();
}

QList<AlignmentToken> tokenizeJapanese(const JapaneseLanguagePack &pack, const QString &text)
{
    QList<AlignmentToken> tokens;
    for (const TokenizedWord &word : japaneseTokenizerFor(pack).tokenizeJapaneseText(text)) {
        // A run of digits is split so that each digit can match alone: "12" gives NUM_1 and NUM_2,
        // both with the surface "12".
        if (isAsciiDigits(word.surface)) {
            for (QChar digit : word.surface)
                tokens.append(AlignmentToken{QStringLiteral("NUM_") + digit, AlignmentTokenKind::number, word.surface});
            continue;
        }
        tokens.append(AlignmentToken{word.key, AlignmentTokenKind::phonetic, word.surface});
    }
    return tokens;
}

QList<Reading> japaneseReadingsFor(const JapaneseLanguagePack &pack, const QString &word)
{
    const QString w = platformTrim(word);
    if (w.isEmpty())
        return {};
    // A kanji numeral can be heard as a digit or as a word, so 三 offers NUM_3 first and its word
    // readings after it.
    if (const auto digit = japaneseNumeralDigit(w)) {
        QList<Reading> alternatives{oneToken(QStringLiteral("NUM_") + *digit, AlignmentTokenKind::number, w)};
        alternatives.append(japaneseWordReadings(pack, w));
        return alternatives;
    }
    return japaneseWordReadings(pack, w);
}

QList<Reading> japaneseWordReadings(const JapaneseLanguagePack &pack, const QString &w)
{
    static const QHash<QString, QString> particles{
        {QStringLiteral("は"), QStringLiteral("わ")},
        {QStringLiteral("へ"), QStringLiteral("え")},
        {QStringLiteral("を"), QStringLiteral("お")},
    };
    // Checked before the lexicon, so lexicon entries for these three particles have no effect
    // here. Both the written and the spoken kana are offered.
    if (const auto spoken = particles.constFind(w); spoken != particles.cend())
        return {oneToken(w, AlignmentTokenKind::text, w), oneToken(*spoken, AlignmentTokenKind::text, w)};
    // Whole words come before single kanji. An entry with fewer than two readings falls through
    // both lookups, and the tokeniser at the end supplies its reading.
    if (const auto &lexicon = pack.lexicon()) {
        if (auto fromWords = lexiconAlternatives(lexicon->words(), w))
            return *fromWords;
        if (auto fromKanji = lexiconAlternatives(lexicon->kanji(), w))
            return *fromKanji;
    }
    // Gives two readings of equal length, one of keys and one of names: "12" becomes NUM_1 NUM_2
    // and いち に.
    if (isAsciiDigits(w)) {
        Reading keys;
        Reading names;
        for (QChar digit : w) {
            keys.append(ReadingToken{QStringLiteral("NUM_") + digit, AlignmentTokenKind::number, w});
            names.append(ReadingToken{japaneseDigitReading(digit), AlignmentTokenKind::phonetic, w});
        }
        return {keys, names};
    }
    // This reading is empty when the tokeniser finds no token; collectJapaneseSegment drops it and
    // keeps the text itself.
    return {japaneseTokenizerReading(pack, w)};
}

Reading japaneseTokenizerReading(const JapaneseLanguagePack &pack, const QString &word)
{
    const bool hasLexicon = pack.lexicon().has_value();
    // The kanji map applies only without a lexicon. The token surfaces then come from the
    // rewritten text, so the source text of a mapped word is its kana and not its kanji.
    const QString text = hasLexicon ? word : pack.applyKanjiReadings(word);
    Reading reading;
    for (const TokenizedWord &token : japaneseTokenizerFor(pack).tokenizeJapaneseText(text))
        reading.append(ReadingToken{token.key, AlignmentTokenKind::phonetic, token.surface});
    return reading;
}

QString applyKanjiReadings(const JapaneseLanguagePack &pack, const QString &word)
{
    return pack.applyKanjiReadings(word);
}

QList<ScriptUnit> japaneseCompileUnits(const JapaneseLanguagePack &pack, const ScriptContent &content)
{
    if (!pack.lexicon())
        return pack.compileUnitsShared(content);
    const QString &text = content.rawText;

    // Runs of words that touch: the lexicon may match across the segmenter's word ends.
    struct Run {
        int start;
        int end;
    };
    QList<Run> runs;
    if (content.words.isEmpty()) {
        if (!text.isEmpty())
            runs.append(Run{0, int(text.size())});
    } else {
        int previousEnd = -1;
        for (const ScriptWord &word : content.words) {
            // Words at 0-2 and 2-5 merge into the run 0-5, while a word starting at 6 opens a new
            // run. Only neighbours in the list are compared, so merging relies on the words being
            // in text order.
            if (!runs.isEmpty() && word.startCharIndex == previousEnd)
                runs.last().end = word.endCharIndex;
            else
                runs.append(Run{word.startCharIndex, word.endCharIndex});
            previousEnd = word.endCharIndex;
        }
    }

    QList<UnitDraft> drafts;
    const JapaneseTokenizer &tokenizer = japaneseTokenizerFor(pack);
    for (const Run &run : runs) {
        // Word offsets come with the content, so ranges that are empty or reach outside the raw
        // text are skipped before they are used to cut it.
        if (run.start < 0 || run.start >= run.end || run.end > text.size())
            continue;
        const QString runText = text.mid(run.start, run.end - run.start);
        const QList<TokenizedWord> pieces = tokenizer.tokenizeJapaneseText(runText);
        // No character gave a key, so the whole run is passed on: it vanishes if it is only
        // punctuation and otherwise stays as a text token.
        if (pieces.isEmpty()) {
            collectJapaneseSegment(pack, runText, run.start, drafts);
            continue;
        }
        // A piece's index counts from the start of its run, so run.start is added to get back to
        // raw text positions.
        for (const TokenizedWord &piece : pieces)
            collectJapaneseSegment(pack, piece.surface, run.start + piece.index, drafts);
    }
    return pack.unitsFromDrafts(drafts);
}

bool japaneseSupportsScript(const JapaneseLanguagePack &pack, const QString &text)
{
    if (text.isEmpty())
        return true;
    const auto &lexicon = pack.lexicon();
    // Without a lexicon the map is applied first, so a kanji still present is one it could not
    // rewrite: with only 日本 mapped, 日本人 leaves 人 and is refused.
    const QString checked = lexicon ? text : pack.applyKanjiReadings(text);
    for (qsizetype p = 0; p < checked.size();) {
        const qsizetype length = codePointLength(checked, p);
        const char32_t c =
            length == 2 ? QChar::surrogateToUcs4(checked.at(p), checked.at(p + 1)) : char32_t(checked.at(p).unicode());
        if (isJapaneseSupportKanji(c)) {
            if (!lexicon)
                return false;
            const QString character = checked.mid(p, length);
            // Each kanji is looked up on its own, so one that occurs only inside a longer lexicon
            // word does not pass.
            if (!pack.kanjiReadings().contains(character) && !lexicon->kanji().contains(character) &&
                !lexicon->words().contains(character))
                return false;
        }
        p += length;
    }
    return true;
}

bool japaneseSupportsUnits(const JapaneseLanguagePack &pack, const QList<ScriptUnit> &units)
{
    return std::all_of(units.cbegin(), units.cend(),
                       [&pack](const ScriptUnit &unit) { return japaneseSupportsScript(pack, unit.source); });
}

std::optional<double> japaneseConfusionCost(const JapaneseLanguagePack &pack, const ReadingToken &reading,
                                            const AlignmentToken &heard)
{
    return japaneseKanaConfusionCost(reading.value, heard.key, pack.costConfig());
}
