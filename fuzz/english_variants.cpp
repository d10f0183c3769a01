// Random words through the English spoken-variant rules, the tokeniser and the
// join pass: nothing throws or crashes, every kept reading is non-empty with
// non-empty token values, joined words stay inside the text, and the units
// pass the compiler's checks.
#include "driver/QuietLogs.h"
#include "language/ScriptCompiler.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/english/EnglishSpokenVariants.h"
#include "language/english/EnglishUnitCompiler.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Characters the English rules look at, so random input reaches them often.
constexpr char16_t alphabet[] = u"0123456789aeiouAEIOUbcdfghklmnprstvwxyzIVXQ$€£¥￥%％.,:/-@' °’ÀÉßœ\t";

QString wordFrom(const uint8_t *data, size_t size)
{
    QString word;
    if (size == 0)
        return word;
    if (data[0] & 1) {
        for (size_t i = 1; i < size; ++i)
            word.append(QChar(alphabet[data[i] % (sizeof(alphabet) / sizeof(char16_t) - 1)]));
    } else {
        for (size_t i = 1; i + 1 < size; i += 2)
            word.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    }
    return word;
}

void checkVariants(const SpokenVariants &variants)
{
    for (const SpokenVariant &variant : variants) {
        check(!variant.reading.isEmpty());
        for (const ReadingToken &token : variant.reading)
            check(!token.value.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const EnglishLanguagePack bare;
    static const EnglishLanguagePack withLexicon(
        {}, EnglishLexicon(QStringLiteral("fuzz"), {{QStringLiteral("read"), QStringLiteral("R EH1 D")},
                                                    {QStringLiteral("five"), QStringLiteral("F AY1 V")}}));
    const QString word = wordFrom(data, size);
    try {
        checkVariants(englishSpokenVariants(bare.pronouncer(), word));
        checkVariants(englishSpokenVariants(withLexicon.pronouncer(), word));
        for (const AlignmentToken &token : bare.tokenize(word))
            check(!token.key.isEmpty());

        // The word twice, cut at blanks and periods, through the join pass.
        const QString raw = word + QLatin1Char(' ') + word;
        QList<ScriptWord> words;
        qsizetype start = -1;
        for (qsizetype i = 0; i <= raw.size(); ++i) {
            const bool cut = i == raw.size() || raw.at(i) == QLatin1Char(' ') || raw.at(i) == QLatin1Char('.') ||
                             raw.at(i) == QLatin1Char('\t');
            if (cut && start >= 0) {
                words.append(ScriptWord{raw.mid(start, i - start), int(start), int(i), 0, int(words.size())});
                start = -1;
            } else if (!cut && start < 0) {
                start = i;
            }
        }
        int previousEnd = 0;
        for (const ScriptWord &joined : englishJoinedWords(raw, words)) {
            check(joined.startCharIndex >= previousEnd && joined.endCharIndex <= raw.size());
            check(raw.mid(joined.startCharIndex, joined.endCharIndex - joined.startCharIndex) == joined.text);
            previousEnd = joined.endCharIndex;
        }
        // The whole unit compilation, checked as the script compiler checks it.
        const QList<int> breaks{int(raw.size())};
        validateCompiledUnits(raw, withLexicon.compileUnits(ScriptContent{raw, words, breaks}));
    } catch (const std::exception &) {
        std::abort();
    }
    return 0;
}
