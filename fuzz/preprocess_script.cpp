// Random UTF-16 into preprocessing and the span projection: no crash, and every
// word, span and range stays inside the text without splitting a surrogate pair.
#include "driver/QuietLogs.h"
#include "language/StructuralSpanExtractor.h"
#include "language/TextPreprocessor.h"
#include "language/TextRules.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    // abort() works in release builds too, where assert() may be compiled out, and the fuzzer
    // reports it as a crash.
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    // Two bytes make one unit, low byte first, and an odd last byte is dropped. Nothing pairs
    // surrogates: 0x3D 0xD8 gives a high surrogate that may stand alone.
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));

    static ChineseWordSegmenter segmenter;
    static TextPreprocessor preprocessor(segmenter);
    const ScriptContent content = preprocessor.preprocessScriptText(text).content;
    // Every offset below counts in this string, not in the input text.
    const QString &raw = content.rawText;
    for (const ScriptWord &word : content.words) {
        // Ranges are half-open, so an end equal to the text's length is valid, but an empty word
        // is not.
        check(word.startCharIndex >= 0 && word.startCharIndex < word.endCharIndex && word.endCharIndex <= raw.size());
        check(isCodePointBoundary(raw, word.startCharIndex) && isCodePointBoundary(raw, word.endCharIndex));
    }

    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(raw, content.words);
    QList<ScriptUnit> units;
    // One unit per readable word, with the word itself as its only reading, lets the projection
    // run without a language pack. The index is read before the append, so it equals the unit's
    // place in the list.
    for (const ScriptWord &word : split.readableWords) {
        ScriptUnit unit;
        unit.index = int(units.size());
        unit.source = word.text;
        unit.start = word.startCharIndex;
        unit.end = word.endCharIndex;
        unit.alternatives = {{ReadingToken{word.text, AlignmentTokenKind::text, std::nullopt}}};
        units.append(unit);
    }
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, raw, units);
    int previousEnd = 0;
    qsizetype u = 0;
    // Spans must come in text order and may touch but not overlap: after [0,3), [3,5) passes and
    // [2,5) aborts.
    for (const StructuralSpan &span : projection.structuralSpans) {
        check(span.start >= previousEnd && span.start < span.end && span.end <= raw.size());
        check(isCodePointBoundary(raw, span.start) && isCodePointBoundary(raw, span.end));
        // Skips units that end before the span; the next one must start at or after its end. With
        // units [0,2) and [5,7), span [2,5) passes and [2,6) aborts. As u never moves back, this
        // relies on units and spans both being in text order.
        while (u < units.size() && units.at(u).end <= span.start)
            ++u;
        check(u == units.size() || units.at(u).start >= span.end);
        previousEnd = span.end;
    }
    // endUnit may equal the number of units, and a line without units has equal start and end.
    for (const ScriptLineRange &line : projection.lineRanges)
        check(line.startUnit <= line.endUnit && line.endUnit <= units.size() && line.endChar <= raw.size());
    for (const SpeakerTurnRange &turn : projection.speakerTurnRanges)
        check(turn.startUnit <= turn.endUnit && turn.endUnit <= units.size() && turn.endChar <= raw.size());
    return 0;
}
