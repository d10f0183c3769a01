/*
 * Plays a Chinese speaker and an imperfect recogniser for one script. prepare() groups the
 * script's characters and a list of common ones by reading, and it has to run before hear(), which
 * looks up its misreadings there. speakingSeconds() gives a stretch of text its length in time,
 * and hear() cuts out the part of a segment that falls in a time window and then drops it, adds a
 * filler or misreads it. The random choices in hear() are keyed by the scenario's seed and the
 * segment's id, not taken from a running generator.
 */
#pragma once
// Chinese speech for the following simulation: read by character, homophones and
// near sounds from the pack's own pinyin keys, Arabic digits heard as numerals.
#include "core/CharacterClasses.h"
#include "language/ChineseLanguagePack.h"
#include "support/alignment/SpeechModel.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace followsim {

// Characters grouped by toneless pinyin, for homophone and near-sound mistakes.
class SoundTable
{
public:
    SoundTable(const ChineseLanguagePack &pack, const QString &text)
    {
        static const QString common = QStringLiteral("的一是不了人我在有他这中大来上个国到说们为子和你地出道也时年得就"
                                                     "那要下以生会自着去之过家学对可她里后小么心多天"
                                                     "而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本"
                                                     "见经头面公同三已老从动两长知民样现分将外但身些与"
                                                     "高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力"
                                                     "机给等几很业最间新什打便位因重被走电四第门相次东"
                                                     "政海口使教西再平真听世气信北少关并内加化由却代军产入先山五太水万"
                                                     "市眼体别处总才场师书比住员九笑性通目华报立马命张"
                                                     "活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光"
                                                     "王果亲界及今京务制解各任至清物台象记边共风战干接"
                                                     "它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术"
                                                     "结六功指思非流每青管夫连远资队跟带花快条院变联权"
                                                     "往展该领传近留红治决周保达办运武半候七必城父强步完革深区即求品士"
                                                     "转量空甚众技轻程告江语英基派满式李息写识极令黄德"
                                                     "收脸钱党倒未持取设始版双历越史商千片容研像找友孩站广改议形委早房"
                                                     "音火际则首单据导影失拿网香似斯专石若兵弟谁校读志"
                                                     "飞观争究包组造落视济喜离虽坏兴切图云团阳足");
        // The common characters offer alternatives where the script itself has no other character
        // with the same reading.
        add(pack, text);
        add(pack, common);
    }

    // Another character read the same way, or none.
    std::optional<QChar> homophone(QChar c, double draw) const { return pick(m_keyOf.value(c), c, draw); }

    // A character read with a confusable initial or final, or none.
    std::optional<QChar> nearSound(QChar c, double draw) const
    {
        const QString key = m_keyOf.value(c);
        if (key.isEmpty())
            return std::nullopt;
        static const QList<std::pair<QString, QString>> swaps = {{"zh", "z"}, {"ch", "c"}, {"sh", "s"}, {"n", "l"},
                                                                 {"l", "n"},  {"f", "h"},  {"r", "l"}};
        static const QList<std::pair<QString, QString>> finals = {{"ang", "an"}, {"eng", "en"}, {"ing", "in"},
                                                                  {"an", "ang"}, {"en", "eng"}, {"in", "ing"}};
        QStringList candidates;
        // Each rule that fits adds one changed key, so initial and final are never changed
        // together. The key zhang gives zang and zhan.
        for (const auto &[from, to] : swaps) {
            if (key.startsWith(from) && !(from == QLatin1String("z") && key.startsWith(QLatin1String("zh"))))
                candidates << to + key.mid(from.size());
        }
        for (const auto &[from, to] : finals) {
            if (key.endsWith(from))
                candidates << key.left(key.size() - from.size()) + to;
        }
        // The draw sets the first candidate and the loop goes round from there until one has a
        // character to offer: with two candidates and a draw of 0.125, 125 % 2 = 1, so the second
        // is tried first. Without candidates the body never runs, so the modulo never sees zero.
        for (int i = 0; i < candidates.size(); ++i) {
            const QString &k = candidates[(i + int(draw * 1000)) % candidates.size()];
            if (auto other = pick(k, c, draw))
                return other;
        }
        return std::nullopt;
    }

private:
    void add(const ChineseLanguagePack &pack, const QString &text)
    {
        for (QChar c : text) {
            if (!isCjkUnifiedIdeograph(c.unicode()) || m_keyOf.contains(c))
                continue;
            // Each character is tokenised on its own, so it gets one reading whatever word it
            // stands in, and it stays out of the table unless that yields exactly one phonetic
            // token.
            const QList<AlignmentToken> tokens = pack.tokenize(QString(c));
            if (tokens.size() != 1 || tokens[0].kind != AlignmentTokenKind::phonetic)
                continue;
            m_keyOf.insert(c, tokens[0].key);
            m_chars[tokens[0].key].append(c);
        }
    }

    std::optional<QChar> pick(const QString &key, QChar not_, double draw) const
    {
        const QList<QChar> options = m_chars.value(key);
        QList<QChar> others;
        for (QChar o : options) {
            if (o != not_)
                others << o;
        }
        // Leaves before the modulo below could divide by zero. That modulo keeps the index in
        // range even for a draw of 1: with three others, int(1.0 * 3) % 3 = 0.
        if (others.isEmpty())
            return std::nullopt;
        return others[int(draw * others.size()) % others.size()];
    }

    QHash<QChar, QString> m_keyOf;
    QHash<QString, QList<QChar>> m_chars;
};

class ChineseSpeech : public SpeechModel
{
public:
    ChineseSpeech() : m_pack(std::make_shared<ChineseLanguagePack>()) {}

    std::shared_ptr<AlignmentLanguagePack> pack() const override { return m_pack; }
    void prepare(AlignmentPipeline &pipeline) override
    {
        m_sounds = std::make_unique<SoundTable>(*m_pack, pipeline.content().rawText);
    }

    double speakingSeconds(const QString &text, const Scenario &scenario, Rng &rng) const override
    {
        // Ten characters at 5 a second take about 1.7 to 2.5 seconds; the floor keeps a very short
        // text from taking almost no time.
        return std::max<double>(0.15, text.size() / (scenario.charsPerSecond * rng.uniform(0.8, 1.2)));
    }

    bool endsSentence(const QString &between, const ScriptUnit &) const override
    {
        for (QChar c : between) {
            if (QStringLiteral("。！？；…").contains(c))
                return true;
        }
        return false;
    }

    QStringList adLibs() const override
    {
        return {QStringLiteral("我再补充一句"), QStringLiteral("这个大家可以记一下"),
                QStringLiteral("嗯我们稍微停一下"), QStringLiteral("这一点非常关键")};
    }

    QString hear(const Segment &s, double from, double to, const Scenario &scenario) const override
    {
        // Only the characters spoken inside the window.
        const double length = s.t1 - s.t0;
        // Rounds outwards, so a character only partly inside the window counts as heard. For 8
        // characters spoken from 2.0 to 4.0 s and a window from 2.6 to 3.4 s, first = floor(2.4) =
        // 2 and last = ceil(5.6) = 6, which is four characters.
        const int first = int(std::floor(std::max(0.0, from - s.t0) / length * s.text.size()));
        const int last = int(std::ceil(std::min(length, to - s.t0) / length * s.text.size()));
        const bool whole = first == 0 && last >= s.text.size();
        QString piece = s.text.mid(first, last - first);
        const std::uint64_t seed = scenario.seed;
        // Only a whole unit can be dropped or get a filler; a negative unitIndex exempts a segment
        // from both.
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 1) < scenario.dropUnitRate)
            return QString();
        QString filler;
        if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 2) < scenario.fillerRate)
            filler = QStringLiteral("嗯");
        // Runs before the misreadings below, so the numerals it produces can be swapped too.
        if (stableDraw(seed, s.id, 3) < scenario.numberFormatRate && piece.contains(QRegularExpression("\\d"))) {
            piece = digitsToChineseNumerals(piece);
        }
        for (int i = 0; i < piece.size(); ++i) {
            const QChar c = piece[i];
            // One draw settles which mistake is tried. At rates of 0.05 and 0.03, a draw of 0.02
            // tries a homophone, 0.06 a near sound, and 0.2 keeps the character. If the table
            // offers nothing, the character stays as it is.
            const double draw = stableDraw(seed, s.id, 100 + first + i);
            if (draw < scenario.homophoneRate) {
                if (auto h = m_sounds->homophone(c, stableDraw(seed, s.id, 5000 + i)))
                    piece[i] = *h;
            } else if (draw < scenario.homophoneRate + scenario.nearSoundRate) {
                if (auto h = m_sounds->nearSound(c, stableDraw(seed, s.id, 9000 + i)))
                    piece[i] = *h;
            }
        }
        return filler + piece;
    }

    QString join(const QString &text, const QString &piece) const override { return text + piece; }

private:
    std::shared_ptr<ChineseLanguagePack> m_pack;
    std::unique_ptr<SoundTable> m_sounds;
};

} // namespace followsim
