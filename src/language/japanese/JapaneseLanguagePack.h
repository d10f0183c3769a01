#pragma once
// The language pack for Japanese speech. Script and recognised text meet on
// kana: a lexicon gives the readings of words and single kanji, katakana folds
// to hiragana, and digits read both as NUM_ keys and as kana digit names.
// Without a lexicon a small map of kanji words (kanjiReadings) is rewritten to
// kana, and a script with any other kanji is not supported.
#include "language/AlignmentLanguagePack.h"
#include "language/japanese/JapaneseTokenizer.h"
#include "language/lexicon/JapaneseLexicon.h"

#include <QHash>
#include <QMap>
#include <memory>
#include <optional>

// Written word -> kana reading.
using JapaneseKanjiReadings = QMap<QString, QString>;

class JapaneseLanguagePack : public AlignmentLanguagePack
{
public:
    // An absent lexicon and an empty one differ: with none, kanjiReadings
    // rewrite script words; an empty one takes the lexicon paths and matches nothing.
    explicit JapaneseLanguagePack(AlignmentCostConfig costConfig = {}, JapaneseKanjiReadings kanjiReadings = {},
                                  std::optional<JapaneseLexicon> lexicon = std::nullopt);

    const JapaneseKanjiReadings &kanjiReadings() const { return m_kanjiReadings; }
    const std::optional<JapaneseLexicon> &lexicon() const { return m_tokenizer->lexicon(); }
    // A tokeniser holding the pack's lexicon, or the shared one without lexicon.
    const JapaneseTokenizer &tokenizer() const { return *m_tokenizer; }

    QString wireKind() const override { return QStringLiteral("ja"); }
    QString typeName() const override { return QStringLiteral("JapaneseLanguagePack"); }
    QList<AlignmentToken> tokenize(const QString &text) const override;
    QList<ScriptUnit> compileUnits(const ScriptContent &content) const override;
    QList<Reading> readingsFor(const QString &word) const override;
    Reading primaryReading(const QString &word) const override;
    double substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const override;
    std::optional<double> confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const override;
    double skipCost(const ScriptUnit &unit) const override;
    double insertionCost(const AlignmentToken &token) const override;
    bool isStopword(const QString &word) const override;
    // Merging would join "12:30" into one word and replace the NUM_ keys the recogniser produces.
    bool mergesWords() const override { return false; }
    std::optional<QString> lexiconVersion() const override;
    bool supportsScript(const QString &rawText) const override;
    bool supportsUnits(const QList<ScriptUnit> &units) const override;
    int maxReadingAlternatives() const override { return 4; }
    bool requiresJumpCorroboration() const override { return true; }
    bool holdsStopwordOnlyJumps() const override { return true; }

    QString applyKanjiReadings(const QString &word) const;

    // The shared unit compilation, used when the pack has no lexicon.
    QList<ScriptUnit> compileUnitsShared(const ScriptContent &content) const
    {
        return AlignmentLanguagePack::compileUnits(content);
    }

private:
    JapaneseKanjiReadings m_kanjiReadings;
    // kanjiReadings keys by first unit, longest first.
    QHash<char16_t, QStringList> m_kanjiKeysByFirstUnit;
    std::shared_ptr<const JapaneseTokenizer> m_tokenizer;
};

const JapaneseTokenizer &japaneseTokenizerFor(const JapaneseLanguagePack &pack);
QList<AlignmentToken> tokenizeJapanese(const JapaneseLanguagePack &pack, const QString &text);
QList<Reading> japaneseReadingsFor(const JapaneseLanguagePack &pack, const QString &word);
QList<Reading> japaneseWordReadings(const JapaneseLanguagePack &pack, const QString &word);
Reading japaneseTokenizerReading(const JapaneseLanguagePack &pack, const QString &word);
QString applyKanjiReadings(const JapaneseLanguagePack &pack, const QString &word);
// Throws LanguageArgumentError "A single code point has an unsupported reading.".
QList<ScriptUnit> japaneseCompileUnits(const JapaneseLanguagePack &pack, const ScriptContent &content);
bool japaneseSupportsScript(const JapaneseLanguagePack &pack, const QString &text);
bool japaneseSupportsUnits(const JapaneseLanguagePack &pack, const QList<ScriptUnit> &units);
std::optional<double> japaneseConfusionCost(const JapaneseLanguagePack &pack, const ReadingToken &reading,
                                            const AlignmentToken &heard);
