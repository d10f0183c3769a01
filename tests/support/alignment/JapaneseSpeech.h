#pragma once
// Japanese speech for the following simulation: read by character; the
// recogniser writes kanji words in kana and kana words in kanji (through the
// lexicon), drops long-vowel marks and small っ, writes the particle は as わ,
// and writes digits as kanji numerals.
#include "language/japanese/JapaneseKana.h"
#include "support/alignment/FollowSimulator.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include <QHash>

namespace followsim {

class JapaneseSpeech : public SpeechModel
{
public:
    explicit JapaneseSpeech(JapaneseLexicon lexicon)
        : m_pack(std::make_shared<JapaneseLanguagePack>(AlignmentCostConfig{}, builtInJapaneseKanjiReadings(), lexicon))
    {
        // Kana spelling -> a kanji word read that way, for kana written as kanji.
        const ReadingTable &words = lexicon.words();
        for (qsizetype k = 0; k < words.size(); ++k) {
            if (words.valueCount(k) == 0)
                continue;
            const QString first = words.valueAt(k, 0).toString();
            if (first.size() >= 3 && !m_kanjiFor.contains(first))
                m_kanjiFor.insert(first, words.keyAt(k).toString());
        }
    }

    // The app's dictionary, loaded once per process; none when the asset is missing.
    static std::optional<JapaneseLexicon> appLexicon()
    {
        const std::shared_ptr<JapaneseDictProvider> dictionary = sharedJapaneseDictProvider();
        dictionary->loadJapaneseLexicon().waitForFinished();
        return japaneseLexiconForPack(*dictionary);
    }

    std::shared_ptr<AlignmentLanguagePack> pack() const override { return m_pack; }
    void prepare(AlignmentPipeline &pipeline) override { m_units = pipeline.engine().units(); }

    double speakingSeconds(const QString &text, const Scenario &scenario, Rng &rng) const override
    {
        return std::max<double>(0.15, text.size() / (scenario.charsPerSecond * rng.uniform(0.8, 1.2)));
    }

    bool endsSentence(const QString &between, const ScriptUnit &) const override
    {
        for (QChar c : between) {
            if (QStringLiteral("。！？").contains(c))
                return true;
        }
        return false;
    }

    QStringList adLibs() const override
    {
        return {QStringLiteral("ここで一つ付け加えます"), QStringLiteral("ちょっとメモしてください"),
                QStringLiteral("少し休憩しましょう"), QStringLiteral("ここは大事なポイントです")};
    }

    QString hear(const Segment &s, double from, double to, const Scenario &scenario) const override
    {
        const std::uint64_t seed = scenario.seed;
        QString written = s.unitIndex >= 0 ? rewrite(s, scenario) : s.text;
        const double length = s.t1 - s.t0;
        const int n = int(written.size());
        const int first = int(std::floor(std::max(0.0, from - s.t0) / length * n));
        const int last = int(std::ceil(std::min(length, to - s.t0) / length * n));
        const bool whole = first == 0 && last >= n;
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 1) < scenario.dropUnitRate)
            return QString();
        QString heard;
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 2) < scenario.fillerRate)
            heard += QStringLiteral("えーと");
        return heard + written.mid(first, last - first);
    }

    QString join(const QString &text, const QString &piece) const override { return text + piece; }

private:
    // The whole unit as the recogniser writes it; the same every time the segment is decoded.
    QString rewrite(const Segment &s, const Scenario &scenario) const
    {
        const std::uint64_t seed = scenario.seed;
        QString text = s.text;
        if (s.unitIndex < 0 || s.unitIndex >= m_units.size())
            return text;
        const ScriptUnit &unit = m_units.at(s.unitIndex);
        const double draw = stableDraw(seed, s.id, 10);
        if (text == QStringLiteral("は") && draw < 0.5)
            return QStringLiteral("わ");
        if (stableDraw(seed, s.id, 3) < scenario.numberFormatRate && text.contains(QRegularExpression("\\d"))) {
            static const QString numerals = QStringLiteral("〇一二三四五六七八九");
            for (QChar &c : text) {
                if (c.isDigit() && c.unicode() < 128)
                    c = numerals.at(c.unicode() - '0');
            }
            return text;
        }
        if (draw < scenario.homophoneRate) {
            // Kanji written in kana (the unit's first reading), or kana in kanji.
            const Reading &reading = unit.alternatives.first();
            QString kana;
            for (const ReadingToken &token : reading) {
                if (token.kind == AlignmentTokenKind::number)
                    return text;
                kana += token.value;
            }
            if (kana != text)
                return kana;
            return m_kanjiFor.value(text, text);
        }
        if (draw < scenario.homophoneRate + scenario.nearSoundRate) {
            // A long vowel or a small っ lost.
            QString shortened = text;
            shortened.remove(QChar(u'ー'));
            if (shortened == text) {
                shortened.remove(QChar(u'っ'));
                shortened.remove(QChar(u'ッ'));
            }
            return shortened.isEmpty() ? text : shortened;
        }
        return text;
    }

    std::shared_ptr<JapaneseLanguagePack> m_pack;
    QHash<QString, QString> m_kanjiFor;
    QList<ScriptUnit> m_units;
};

} // namespace followsim
