#pragma once
// The language pack for English speech. Script words and heard words meet on
// pronunciation keys (lexicon ARPAbet, else spelling keys), letter names and
// the shared number keys.
#include "language/AlignmentLanguagePack.h"
#include "language/english/EnglishWords.h"
#include "language/lexicon/EnglishLexicon.h"

#include <optional>

class EnglishLanguagePack : public AlignmentLanguagePack
{
public:
    // Without a lexicon the pronouncer has no entries and no version, and every
    // word gets a spelling key.
    explicit EnglishLanguagePack(AlignmentCostConfig costConfig = {},
                                 std::optional<EnglishLexicon> lexicon = std::nullopt);

    const EnglishPronouncer &pronouncer() const { return m_pronouncer; }
    const std::optional<EnglishLexicon> &lexicon() const { return m_lexicon; }

    QString wireKind() const override { return QStringLiteral("en"); }
    QString typeName() const override { return QStringLiteral("EnglishLanguagePack"); }
    QList<AlignmentToken> tokenize(const QString &text) const override;
    QList<ScriptUnit> compileUnits(const ScriptContent &content) const override;
    QList<Reading> readingsFor(const QString &word) const override;
    Reading primaryReading(const QString &word) const override;
    std::optional<double> confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const override;
    bool isStopword(const QString &word) const override;
    bool mergesWords() const override { return true; }
    std::optional<QString> lexiconVersion() const override;
    int maxReadingAlternatives() const override { return 10; }
    bool requiresJumpCorroboration() const override { return true; }
    bool holdsStopwordOnlyJumps() const override { return true; }

    // The base compilation (no English passes around it), for the unit compiler.
    QList<ScriptUnit> compileUnitsBase(const ScriptContent &content) const
    {
        return AlignmentLanguagePack::compileUnits(content);
    }

protected:
    QList<Reading> unitReadingCandidates(const QString &word) const override;

private:
    std::optional<EnglishLexicon> m_lexicon;
    EnglishPronouncer m_pronouncer;
};
