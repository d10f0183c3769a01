#pragma once
// What the following simulation needs of a language: how long the speaker takes
// over a unit, where sentences end, what the speaker says in place of the script's
// words, and what the recogniser writes for a stretch of speech. One model per
// language, in its own header; the simulation itself is language-neutral.
#include "alignment/AlignmentPipeline.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace followsim {

// A small deterministic generator (splitmix64), independent of the platform's <random>.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

// A hash-based draw that is the same every time the same audio is decoded again.
inline double stableDraw(std::uint64_t seed, std::uint64_t a, std::uint64_t b)
{
    Rng rng(seed ^ (a * 0x100000001B3ull) ^ (b * 0xC2B2AE3D27D4EB4Full));
    rng.next();
    return rng.uniform();
}

struct Scenario {
    QString name;
    std::uint64_t seed = 1;
    double charsPerSecond = 4.5;  // languages read by character
    double wordsPerSecond = 2.75; // languages read by word
    // Recogniser errors, per character or per unit.
    double homophoneRate = 0.0;
    double nearSoundRate = 0.0;
    double numberFormatRate = 0.0;
    double dropUnitRate = 0.0;
    double fillerRate = 0.0;
    double contractionRate = 0.0; // per contractible word pair (English)
    // Speaker departures.
    double repeatRate = 0.0;     // per unit: say the last 1-3 units again
    double adLibRate = 0.0;      // per sentence: an off-script remark
    double silenceRate = 0.0;    // per sentence: a pause of 2-4 s
    bool skipParagraph = false;  // once, about 40 % into the script
    bool backwardReread = false; // once, about 65 % into the script
    // Notes in brackets ("(slide changes)", "（拍手）") are directions for the speaker, not
    // read aloud: their words are passed over in silence.
    bool skipsBracketNotes = false;
    // Once, after reading unit jumpAtUnit, go on reading jumpUnits units further on (or
    // back, when negative) without pause: a speaker who skips ahead or turns back.
    int jumpAtUnit = -1;
    int jumpUnits = 0;
    // Instead of jumpUnits, the unit to go on at (negative: counted from the script's end).
    std::optional<int> jumpTarget;
    // Off-script speech said at adLibRate instead of the model's short remarks.
    QStringList adLibPassages;
    // Stop reading after this many units, this much time, or this long after the jump
    // (0: the whole script).
    int unitLimit = 0;
    double maxSeconds = 0;
    double secondsAfterJump = 0;
};

struct Segment {
    QString text;
    double t0 = 0;
    double t1 = 0;
    qint64 truthEnd = 0; // furthest script offset reached once this segment is spoken
    int unitIndex = -1;  // -1 for ad-libs
    std::uint64_t id = 0;
};

// How the speaker renders script units [u, u + consumed): the words said, and how
// many units they cover (a contraction covers two).
struct Rendition {
    QString text;
    int consumed = 1;
};

class SpeechModel
{
public:
    virtual ~SpeechModel() = default;

    virtual std::shared_ptr<AlignmentLanguagePack> pack() const = 0;
    // Called once the script is compiled, before planning.
    virtual void prepare(AlignmentPipeline &) {}

    // What the speaker says for the units from `u` on. Must not draw from the plan's
    // generator, so plans stay the same whatever a model decides here.
    virtual Rendition render(const QList<ScriptUnit> &units, int u, int count, const Scenario &) const
    {
        Q_UNUSED(count);
        return {units[u].source, 1};
    }
    // Seconds of speech for `text`; draws exactly once from `rng`.
    virtual double speakingSeconds(const QString &text, const Scenario &scenario, Rng &rng) const = 0;
    // Whether the text between two units ends a sentence (a line break ends a paragraph).
    virtual bool endsSentence(const QString &between, const ScriptUnit &before) const = 0;
    virtual QStringList adLibs() const = 0;
    // What the recogniser writes for the part of `s` spoken inside [from, to); the
    // empty text when nothing of it is heard.
    virtual QString hear(const Segment &s, double from, double to, const Scenario &scenario) const = 0;
    // Appends one heard piece to the window's text.
    virtual QString join(const QString &text, const QString &piece) const = 0;
};

} // namespace followsim
