#include "language/ScriptCompiler.h"

#include "language/LanguageArgumentError.h"
#include "language/ScriptWordMerger.h"
#include "language/StructuralSpanExtractor.h"
#include "language/TextRules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>

namespace {

struct ReadingIndexCache {
    QMutex mutex;
    QHash<QString, std::shared_ptr<const ReadingIndex>> entries;
};

ReadingIndexCache &readingIndexCache()
{
    static ReadingIndexCache cache;
    return cache;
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
        bool valid = isCodePointBoundary(text, span.start) && isCodePointBoundary(text, span.end)
            && span.start >= previousEnd && span.end > span.start && span.end <= text.size();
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

std::shared_ptr<const ReadingIndex> cachedReadingIndex(const QList<ScriptUnit> &units, const QString &key)
{
    ReadingIndexCache &cache = readingIndexCache();
    QMutexLocker lock(&cache.mutex);
    const auto found = cache.entries.constFind(key);
    if (found != cache.entries.cend())
        return found.value();
    auto index = buildReadingIndex(units);
    cache.entries.insert(key, index);
    return index;
}

qsizetype readingIndexCacheSize()
{
    ReadingIndexCache &cache = readingIndexCache();
    QMutexLocker lock(&cache.mutex);
    return cache.entries.size();
}

CompiledScript compileScriptForAlignment(const ScriptContent &content, const AlignmentLanguagePack &pack)
{
    const QString &text = content.rawText;
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(text, content.words);
    const QList<ScriptWord> words =
        pack.mergesWords() ? ScriptWordMerger::mergeScriptWords(text, split.readableWords) : split.readableWords;
    const QList<ScriptUnit> units = pack.compileUnits(ScriptContent{text, words, content.paragraphBreaks});
    validateCompiledUnits(text, units);
    const StructuralProjection projection =
        StructuralSpanExtractor::projectStructuralSpans(split.structuralSpans, text, units);
    validateStructuralSpans(text, units, projection.structuralSpans);
    auto index = cachedReadingIndex(units, compileKey(text, pack));
    return CompiledScript(units, projection.structuralSpans, projection.lineRanges, projection.speakerTurnRanges,
                          std::move(index));
}
