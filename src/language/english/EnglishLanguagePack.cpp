/*
 * Adapts the English rules to the general alignment interface. The constructor fixes a lexicon and
 * a pronouncer built from it, and the const methods then pass one of these, or the pack itself, to
 * free functions that do the work. Handing over the pack lets those functions call back into its
 * other methods, such as compileUnitsBase.
 */
#include "language/english/EnglishLanguagePack.h"

#include "language/english/EnglishReadings.h"
#include "language/english/EnglishSpokenVariants.h"
#include "language/english/EnglishTokenizer.h"
#include "language/english/EnglishUnitCompiler.h"
#include "language/lexicon/LexiconVersion.h"

namespace {

EnglishPronouncer pronouncerFor(const std::optional<EnglishLexicon> &lexicon)
{
    if (!lexicon)
        return EnglishPronouncer();
    return EnglishPronouncer(lexicon->entries(), lexicon->version());
}

} // namespace

// Members are initialised in the order the class declares them, so m_lexicon is filled before the
// pronouncer is built from it. The parameter has been moved from by then, so pronouncerFor must
// read the member.
EnglishLanguagePack::EnglishLanguagePack(AlignmentCostConfig costConfig, std::optional<EnglishLexicon> lexicon)
    : AlignmentLanguagePack(std::move(costConfig)), m_lexicon(std::move(lexicon)),
      m_pronouncer(pronouncerFor(m_lexicon))
{
}

QList<AlignmentToken> EnglishLanguagePack::tokenize(const QString &text) const
{
    return tokenizeEnglish(m_pronouncer, text);
}

QList<ScriptUnit> EnglishLanguagePack::compileUnits(const ScriptContent &content) const
{
    return englishCompileUnits(*this, content);
}

QList<Reading> EnglishLanguagePack::readingsFor(const QString &word) const
{
    return {primaryReading(word)};
}

Reading EnglishLanguagePack::primaryReading(const QString &word) const
{
    return englishPlainReading(m_pronouncer, word);
}

std::optional<double> EnglishLanguagePack::confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const
{
    return englishConfusionCost(*this, reading, heard);
}

bool EnglishLanguagePack::isStopword(const QString &word) const
{
    return englishIsStopword(word);
}

std::optional<QString> EnglishLanguagePack::lexiconVersion() const
{
    return englishPackLexiconVersion(m_lexicon ? &*m_lexicon : nullptr, m_pronouncer.version());
}

QList<Reading> EnglishLanguagePack::unitReadingCandidates(const QString &word) const
{
    QList<Reading> readings;
    // Order is kept because a unit takes only the first ten readings; the rule ids are dropped.
    for (const SpokenVariant &variant : englishSpokenVariants(m_pronouncer, word))
        readings.append(variant.reading);
    return readings;
}
