#pragma once
// The language pack for Chinese scripts and the default pack. Script words and
// recognised text meet on one key vocabulary: toneless pinyin per character,
// lower-case Latin runs, NUM_ digits and symbol keys.
#include "language/AlignmentLanguagePack.h"
#include "language/PhoneticTokenizer.h"

#include <QStringList>
#include <cstdint>
#include <optional>

class ChineseLanguagePack : public AlignmentLanguagePack
{
public:
    explicit ChineseLanguagePack(AlignmentCostConfig costConfig = {},
                                 const PhoneticTokenizer &tokenizer = PhoneticTokenizer::shared());

    // The constant default pack.
    static const ChineseLanguagePack &defaultPack();

    const PhoneticTokenizer &tokenizer() const { return m_tokenizer; }

    QString wireKind() const override { return QStringLiteral("zh"); }
    QString typeName() const override { return QStringLiteral("ChineseLanguagePack"); }
    QList<AlignmentToken> tokenize(const QString &text) const override;
    QList<Reading> readingsFor(const QString &word) const override;
    Reading primaryReading(const QString &word) const override;
    double substitutionCost(const ReadingToken &reading, const AlignmentToken &heard) const override;
    std::optional<double> confusionCost(const ReadingToken &reading, const AlignmentToken &heard) const override;
    bool isStopword(const QString &word) const override;
    bool mergesWords() const override { return true; }
    std::optional<QString> lexiconVersion() const override;
    int maxReadingAlternatives() const override { return 4; }
    bool requiresJumpCorroboration() const override { return true; }
    bool holdsStopwordOnlyJumps() const override { return true; }

private:
    const PhoneticTokenizer &m_tokenizer;
};

QList<AlignmentToken> tokenizeChinese(const QString &text,
                                      const PhoneticTokenizer &tokenizer = PhoneticTokenizer::shared());
QList<Reading> chineseReadingsFor(const QString &word);
Reading chinesePrimaryReading(const QString &word);
std::optional<QList<Reading>> chineseSpecialReadings(const QString &word);
std::optional<double> chineseConfusionCost(const ReadingToken &reading, const AlignmentToken &heard,
                                           const AlignmentCostConfig &config);

QStringList splitNumberToken(const QString &numberText);
std::optional<std::int64_t> parseGroupedInteger(const QString &text);
bool isSeparatedNumber(const QString &text);
QString chineseNumberText(const QString &numberText);
QString digitsToChineseNumerals(const QString &text);
// The end of the number pattern \d+(?:,\d{3})*(?:\.\d+|:\d{2})?[%％]? matched at
// `start`, or -1 when no digit is there.
qsizetype matchNumberPatternAt(const QString &text, qsizetype start);

QStringList pinyinKeys(const QString &text);
Reading pinyinReadingTokens(const QString &text);
Reading numberPinyinTokens(const QString &text);
Reading recognisedReadingTokens(const QString &text);

// Initial and final of a toneless syllable; the initial is "" when none matches.
std::pair<QString, QString> splitPinyinSyllable(const QString &syllable);
