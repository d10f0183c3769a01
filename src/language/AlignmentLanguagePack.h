#pragma once
// The language-pack contract: reading script words into units, tokenising
// recognised speech, and pricing substitution, skip and insertion. The shared
// forms live here; each pack overrides what its language needs.
#include "language/AlignmentCostConfig.h"
#include "language/CompiledScript.h"
#include "language/ScriptContent.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

inline constexpr int maxReadingTokens = 16;

class AlignmentLanguagePack
{
public:
    explicit AlignmentLanguagePack(AlignmentCostConfig costConfig = {});
    virtual ~AlignmentLanguagePack();

    const AlignmentCostConfig &costConfig() const { return m_costConfig; }

    // Wire kind ("zh", "en", "ja") and the type name used in compile keys.
    virtual QString wireKind() const = 0;
    virtual QString typeName() const = 0;

    virtual QList<AlignmentToken> tokenize(const QString &text) const = 0;
    // Shared form; throws LanguageArgumentError.
    virtual QList<ScriptUnit> compileUnits(const ScriptContent &content) const;
    virtual QList<Reading> readingsFor(const QString &word) const = 0;
    virtual Reading primaryReading(const QString &word) const = 0;

    virtual double substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const;
    virtual std::optional<double> confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const = 0;
    virtual double skipCost(const ScriptUnit &unit) const;
    virtual double insertionCost(const AlignmentToken &token) const;
    virtual bool isStopword(const QString &word) const = 0;

    virtual bool mergesWords() const = 0;
    virtual std::optional<QString> lexiconVersion() const = 0;
    virtual bool supportsScript(const QString &rawText) const;
    virtual bool supportsUnits(const QList<ScriptUnit> &units) const;
    virtual int maxReadingAlternatives() const = 0;
    virtual bool requiresJumpCorroboration() const = 0;
    virtual bool holdsStopwordOnlyJumps() const = 0;

    // Shared building blocks.
    void collectUnitReadings(const QString &word, int start, QList<UnitDraft> &pending) const;
    double informationWeight(bool isNumeric, const QString &text, int count) const;
    // Turns pending units into units: term counts, weights, indexes.
    QList<ScriptUnit> unitsFromDrafts(const QList<UnitDraft> &drafts) const;

protected:
    // The candidate readings of collectUnitReadings; the English pack gives its spoken variants.
    virtual QList<Reading> unitReadingCandidates(const QString &word) const { return readingsFor(word); }

private:
    AlignmentCostConfig m_costConfig;
};

const QSet<QString> &chineseStopwords();
const QSet<QString> &englishStopwords();
const QSet<QString> &japaneseParticles();
const QSet<QString> &mixedStopwords();

bool isNumericToken(const QString &text);
bool isPunctuationOnly(const QString &text);
bool isMixedStopword(const QString &text);
std::optional<QString> digitAlias(const QString &tokenText);
QString orthographicFold(const QString &text);
// x when finite and in [0, 1]; otherwise a LanguageArgumentError named `name`.
double checkUnitInterval(const QString &name, double x);
bool isLongVowelMarkOnly(const QString &text);
// Rounds to three decimals, halves away from zero.
double roundWeight(double value);

bool chineseIsStopword(const QString &word);
bool englishIsStopword(const QString &word);
bool japaneseIsStopword(const QString &word);

QString describeScriptUnit(const ScriptUnit &unit);
QString describeStructuralSpan(const StructuralSpan &span);
