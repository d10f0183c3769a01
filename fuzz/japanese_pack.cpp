// Japanese-leaning random text through the Japanese tokeniser and the script
// compiler, with no lexicon, a small one and the empty one: no crash, no empty
// key, units that pass the validators, and prices in [0, 1].
#include "driver/QuietLogs.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// Each entry pairs a key with its readings in one comma-separated string, so u"にち,ひ" for 日 becomes
// a list of two. Nothing is trimmed: a blank after a comma would become part of the reading.
JapaneseReadingMap mapOf(std::initializer_list<std::pair<const char16_t *, const char16_t *>> entries)
{
    JapaneseReadingMap map;
    for (const auto &[key, readings] : entries)
        map.insert(QString::fromUtf16(key), QString::fromUtf16(readings).split(QLatin1Char(',')));
    return map;
}

const JapaneseLexicon &smallLexicon()
{
    // Built on the first call and kept for the whole run. 東京 is listed as a word while 東 and 京
    // also have readings of their own; 今, 校, 珈 and 琲 occur only inside words, and 猫 in neither
    // map, so lookups can both hit and miss. 𠀋 takes two UTF-16 units, which tests keys longer
    // than one QChar.
    static const JapaneseLexicon lexicon(QStringLiteral("fuzz"),
                                         mapOf({{u"東京", u"とうきょう"},
                                                {u"日本", u"にっぽん,にほん"},
                                                {u"今日", u"きょう,こんにち"},
                                                {u"一", u"いち,いつ,ひと"},
                                                {u"学校", u"がっこう"},
                                                {u"珈琲", u"こーひー"}}),
                                         mapOf({{u"東", u"ひがし,とう"},
                                                {u"京", u"きょう"},
                                                {u"日", u"にち,ひ"},
                                                {u"本", u"ほん"},
                                                {u"学", u"がく"},
                                                {u"𠀋", u"じょう"},
                                                {u"語", u"ご"}}));
    return lexicon;
}

// Mostly kana, kanji, long-vowel marks and digits, with some Latin, punctuation,
// line breaks, brackets and surrogates.
const QString &alphabet()
{
    // Picked from by UTF-16 unit, so each character here must fit in one unit; a surrogate pair
    // would be torn in half. That is why textFrom adds 𠀋 separately.
    static const QString letters = QString::fromUtf16(
        u"あいうえおかがきぎくっつづぢはばぱへをわんーカタナラメンッヴァ東京日本語一二三今学校猫人珈琲々〇"
        u"0123456789abcXYZ' 　\n、。！？「」（）[]：:-・～〜");
    return letters;
}

// The first byte only chooses the mode (0, 4, 8 and so on mean raw units) and never becomes text,
// so inputs of zero or one byte give an empty string.
QString textFrom(const uint8_t *data, size_t size)
{
    QString text;
    if (size > 0 && data[0] % 4 == 0) {
        // Raw UTF-16, lone surrogates included.
        for (size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        return text;
    }
    const QString &letters = alphabet();
    for (size_t i = 1; i < size; ++i) {
        // 0xFF and 0xFE are taken out before the modulo, so they never select a letter.
        if (data[i] == 0xFF)
            text.append(QString::fromUtf16(u"𠀋"));
        else if (data[i] == 0xFE)
            text.append(QChar(0xD840)); // a lone high surrogate
        else
            text.append(letters.at(data[i] % letters.size()));
    }
    return text;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The tokens of the text play the heard speech and the content plays the script. Offsets are
// checked against content.rawText, the string the units were compiled from, not against the text
// passed in.
void exercise(const JapaneseLanguagePack &pack, const QString &text, const ScriptContent &content)
{
    const QList<AlignmentToken> tokens = pack.tokenize(text);
    for (const AlignmentToken &token : tokens)
        check(!token.key.isEmpty());
    const CompiledScript script = compileScriptForAlignment(content, pack);
    validateCompiledUnits(content.rawText, script.units);
    validateStructuralSpans(content.rawText, script.units, script.structuralSpans);
    // Only run to see that they return; either answer is acceptable for random text.
    pack.supportsScript(content.rawText);
    pack.supportsUnits(script.units);
    // Six units against six tokens bound the nested loops, which would otherwise grow with the
    // product of both lengths. mid() gives what there is when the list is shorter.
    for (const ScriptUnit &unit : script.units.mid(0, 6)) {
        const double skip = pack.skipCost(unit);
        // NaN fails both comparisons, so it aborts as well.
        check(skip >= 0.0 && skip <= 1.0);
        for (const Reading &reading : unit.alternatives) {
            for (const ReadingToken &token : reading) {
                for (const AlignmentToken &heard : tokens.mid(0, 6)) {
                    const double cost = pack.substitutionCost(token, heard);
                    check(cost >= 0.0 && cost <= 1.0);
                }
            }
        }
    }
    // Outside the unit loop because the cost depends on the heard token alone; it is thus checked
    // even when the script has no units.
    for (const AlignmentToken &heard : tokens.mid(0, 6)) {
        const double insertion = pack.insertionCost(heard);
        check(insertion >= 0.0 && insertion <= 1.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Declared before the preprocessor built from it, and so destroyed after it.
    static ChineseWordSegmenter segmenter;
    static TextPreprocessor preprocessor(segmenter);
    static const JapaneseLanguagePack plain({}, builtInJapaneseKanjiReadings());
    static const JapaneseLanguagePack withLexicon({}, builtInJapaneseKanjiReadings(), smallLexicon());
    static const JapaneseLanguagePack emptyLexicon({}, builtInJapaneseKanjiReadings(), JapaneseLexicon::none());
    const QString text = textFrom(data, size);
    try {
        const ScriptContent content = preprocessor.preprocessScriptText(text).content;
        exercise(plain, text, content);
        exercise(withLexicon, text, content);
        exercise(emptyLexicon, text, content);
        // Without the preprocessor's words the whole text is one run.
        exercise(withLexicon, text, ScriptContent{content.rawText, {}, content.paragraphBreaks});
    } catch (const std::exception &) {
        // No input is a valid reason to throw here, so an exception counts as a failure just like
        // a failed check.
        std::abort();
    }
    return 0;
}
