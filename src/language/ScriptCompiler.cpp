#include "language/ScriptCompiler.h"

#include "language/LanguageArgumentError.h"
#include "language/ScriptWordMerger.h"
#include "language/StructuralSpanExtractor.h"
#include "language/TextRules.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <optional>

namespace {

// The last few compiles, newest first. A reload of an unchanged script finds its result here
// before any work; older versions drop out, so editing a long script never grows memory. A
// compiled script takes a few hundred bytes per character of text (about 20 MB for 50,000
// characters), so the cache holds at most 4 results, and only as many as fit in 60,000
// characters of text together: a longer script is not kept at all, so closing it gives its
// memory back.
constexpr qsizetype compileCacheCapacity = 4;
constexpr qsizetype compileCacheTextBudget = 60000;

struct CompileCacheEntry {
    QString key;
    ScriptContent content;
    CompiledScript compiled;
};

struct CompileCache {
    QMutex mutex;
    QList<CompileCacheEntry> entries;
};

CompileCache &compileCache()
{
    static CompileCache cache;
    return cache;
}

std::optional<CompiledScript> findCompiled(const QString &key, const ScriptContent &content)
{
    CompileCache &cache = compileCache();
    QMutexLocker lock(&cache.mutex);
    for (qsizetype i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].key == key && cache.entries[i].content == content) {
            cache.entries.move(i, 0);
            return cache.entries.first().compiled;
        }
    }
    return std::nullopt;
}

void storeCompiled(const QString &key, const ScriptContent &content, const CompiledScript &compiled)
{
    if (content.rawText.size() > compileCacheTextBudget)
        return;
    CompileCache &cache = compileCache();
    QMutexLocker lock(&cache.mutex);
    cache.entries.prepend(CompileCacheEntry{key, content, compiled});
    qsizetype kept = 1;
    qsizetype text = content.rawText.size();
    while (kept < cache.entries.size() && kept < compileCacheCapacity &&
           text + cache.entries[kept].content.rawText.size() <= compileCacheTextBudget) {
        text += cache.entries[kept].content.rawText.size();
        ++kept;
    }
    while (cache.entries.size() > kept)
        cache.entries.removeLast();
}

bool unitIsValid(const QString &text, const ScriptUnit &unit, int position, int previousEnd)
{
    if (unit.index != position)
        return false;
    if (!isCodePointBoundary(text, unit.start) || !isCodePointBoundary(text, unit.end))
        return false;
    if (unit.start < previousEnd || unit.end <= unit.start || unit.end > text.size())
        return false;
    if (QStringView(text).mid(unit.start, unit.end - unit.start) != unit.source)
        return false;
    if (unit.alternatives.isEmpty() || unit.alternatives.size() > 10)
        return false;
    for (const Reading &reading : unit.alternatives) {
        if (reading.isEmpty() || reading.size() > maxReadingTokens)
            return false;
        for (const ReadingToken &token : reading) {
            if (token.value.isEmpty())
                return false;
        }
    }
    // The weight bound of the unit model; the alignment search relies on it too.
    return std::isfinite(unit.weight) && unit.weight > 0.0 && unit.weight <= 1.0;
}

} // namespace

void validateCompiledUnits(const QString &text, const QList<ScriptUnit> &units)
{
    int previousEnd = 0;
    for (qsizetype j = 0; j < units.size(); ++j) {
        const ScriptUnit &unit = units.at(j);
        if (!unitIsValid(text, unit, int(j), previousEnd))
            throw LanguageArgumentError(QStringLiteral("units"),
                                        QStringLiteral("compiled units must be ordered, project to source text, and "
                                                       "use bounded non-empty reading alternatives."),
                                        describeScriptUnit(unit));
        previousEnd = unit.end;
    }
}

void validateStructuralSpans(const QString &text, const QList<ScriptUnit> &units, const QList<StructuralSpan> &spans)
{
    int previousEnd = 0;
    qsizetype unitCursor = 0;
    for (const StructuralSpan &span : spans) {
        bool valid = isCodePointBoundary(text, span.start) && isCodePointBoundary(text, span.end) &&
                     span.start >= previousEnd && span.end > span.start && span.end <= text.size();
        if (valid) {
            // Units and spans both ascend, so the units before this span never matter again.
            while (unitCursor < units.size() && units.at(unitCursor).end <= span.start)
                ++unitCursor;
            for (qsizetype k = unitCursor; k < units.size() && units.at(k).start < span.end; ++k) {
                if (span.start < units.at(k).end) {
                    valid = false;
                    break;
                }
            }
        }
        if (!valid)
            throw LanguageArgumentError(QStringLiteral("structuralSpans"),
                                        QStringLiteral("structural spans must be ordered, bounded, non-empty, and "
                                                       "disjoint from readable units."),
                                        describeStructuralSpan(span));
        previousEnd = span.end;
    }
}

QString compileKey(const QString &rawText, const AlignmentLanguagePack &pack)
{
    // The raw text itself, length first, so two texts never share an entry.
    QString key = QString::number(rawText.size()) + QLatin1Char('#') + rawText;
    key += QLatin1Char(':') + pack.typeName();
    key += QLatin1Char(':') + pack.costConfig().version;
    key += QLatin1Char(':') + pack.lexiconVersion().value_or(QStringLiteral("no-lexicon"));
    key += QLatin1Char(':') + StructuralSpanExtractor::typeName();
    if (pack.mergesWords())
        key += QStringLiteral(":fb029-v3");
    return key;
}

qsizetype compileCacheSize()
{
    CompileCache &cache = compileCache();
    QMutexLocker lock(&cache.mutex);
    return cache.entries.size();
}

CompiledScript compileScriptForAlignment(const ScriptContent &content, const AlignmentLanguagePack &pack)
{
    const QString &text = content.rawText;
    const QString key = compileKey(text, pack);
    if (std::optional<CompiledScript> found = findCompiled(key, content))
        return *found;
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(text, content.words);
    const QList<ScriptWord> words =
        pack.mergesWords() ? ScriptWordMerger::mergeScriptWords(text, split.readableWords) : split.readableWords;
    const QList<ScriptUnit> units = pack.compileUnits(ScriptContent{text, words, content.paragraphBreaks});
    validateCompiledUnits(text, units);
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, text, units);
    validateStructuralSpans(text, units, projection.structuralSpans);
    CompiledScript compiled(units, projection.structuralSpans, projection.lineRanges, projection.speakerTurnRanges,
                            buildReadingIndex(units));
    // Only a compile that passed every check is kept.
    storeCompiled(key, content, compiled);
    return compiled;
}
