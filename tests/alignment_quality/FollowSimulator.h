/*
 * Plans a whole reading before any decode runs, then replays it in 0.1 s steps and scores each
 * recognised window. The FollowSimulation constructor builds the pipeline, the SoundTable and then
 * a time-ordered list of Segments, which later steps only read. run() picks a decode, makes its
 * text from the segments in the window, passes it to observe() and compares the locked offset with
 * truthAt(). Planning draws from one sequential Rng, while recognition uses stableDraw, whose
 * result does not depend on decode order. The pipeline keeps its state, so a second run() on the
 * same object starts where the first one left it.
 */
#pragma once
// Following-quality simulation: a speaker reads a script aloud with a timing plan and
// the usual departures from it (repeats, restarts, a skipped paragraph, a backward
// re-read, ad-libs, silences); a recogniser decodes windows over the last 8 s the way
// the decode worker does (quick, slow and idle decodes) and makes mistakes
// (homophones, near sounds, number formats, dropped and inserted words). Every
// observation goes through the real alignment pipeline and is scored against the
// speaker's true position. Header-only: used by the quality tests and benchmarks.
#include "alignment/AlignmentPipeline.h"
#include "alignment/CommitRules.h"
#include "core/MonotonicClock.h"
#include "language/ChineseLanguagePack.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace followsim {

// A small deterministic generator (splitmix64), independent of the platform's <random>.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // Each call moves the state by a fixed step and returns a mixed copy, so the result depends
    // only on the seed and the number of earlier calls. Adding or removing one call shifts every
    // later draw of the same generator.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result is at least 0 and below 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // A rate of 0 never succeeds, because uniform() is never negative, but the call still uses up
    // one draw.
    bool chance(double p) { return uniform() < p; }
    // An n of 0 or less gives 0 without using a draw; otherwise the result lies between 0 and n -
    // 1.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

// A hash-based draw that is the same every time the same audio is decoded again.
inline double stableDraw(std::uint64_t seed, std::uint64_t a, std::uint64_t b)
{
    // Separate multipliers keep a and b distinct: with a plain xor, the pairs (1, 2) and (2, 1)
    // would give the same draw.
    Rng rng(seed ^ (a * 0x100000001B3ull) ^ (b * 0xC2B2AE3D27D4EB4Full));
    rng.next();
    return rng.uniform();
}

// Rates are probabilities from 0 to 1. With the defaults the speaker reads straight through and
// the recogniser makes no mistakes.
struct Scenario {
    QString name;
    std::uint64_t seed = 1;
    // The average pace. speak() varies it by up to 20 % either way for each segment, so 9
    // characters take between about 1.7 s and 2.5 s.
    double charsPerSecond = 4.5;
    // Recogniser errors, per character or per unit.
    double homophoneRate = 0.0;
    double nearSoundRate = 0.0;
    double numberFormatRate = 0.0;
    // Applied only when a unit lies wholly inside the decode window.
    double dropUnitRate = 0.0;
    double fillerRate = 0.0;
    // Speaker departures.
    double repeatRate = 0.0;   // per unit: say the last 1-3 units again
    double adLibRate = 0.0;    // per sentence: an off-script remark
    double silenceRate = 0.0;  // per sentence: a pause of 2-4 s
    bool skipParagraph = false; // once, about 40 % into the script
    bool backwardReread = false; // once, about 65 % into the script
    // Stop reading after this many units, or this much time (0: the whole script).
    int unitLimit = 0;
    double maxSeconds = 0;
};

// Segments are stored in speaking order with rising times. The loops that stop early at a later
// segment depend on that order.
struct Segment {
    QString text;
    double t0 = 0;
    double t1 = 0;
    qint64 truthEnd = 0; // furthest script offset reached once this segment is spoken
    int unitIndex = -1;  // -1 for ad-libs
    // Counts up from 1 and feeds stableDraw, so a unit said twice has two ids and is misheard
    // independently each time.
    std::uint64_t id = 0;
};

// Distances are in characters of the raw script. The within values are shares of the observations,
// not of the time spoken.
struct Metrics {
    int observations = 0;
    double within0 = 0, within10 = 0, within30 = 0;
    // Stays 0 when the lock never passes the speaker, since lags do not lower it.
    qint64 maxOvershoot = 0;
    int falseJumps = 0;
    // Empty when no skip was planned or the lock did not catch up after it, so it must be tested
    // before use.
    std::optional<double> skipRecoverySeconds;
    std::optional<int> skipRecoveryUnits;
    double longestStallSeconds = 0;
    double decisionP50Micros = 0, decisionP99Micros = 0;
    // Taken at the last observation, so a reading cut short is compared with where it stopped and
    // not with the script's end.
    qint64 finalLocked = 0;
    qint64 finalTruth = 0;
    qint64 totalChars = 0;
    int accepted = 0;
    int budgetOverruns = 0;
    double spokenSeconds = 0;

    QString summary() const
    {
        // Each chained arg() fills the lowest numbered marker still left, so the order of the
        // calls must match the numbering.
        return QStringLiteral("obs %1, within 0/10/30: %2/%3/%4, overshoot %5, false jumps %6, skip recovery %7 s / %8 "
                              "units, longest stall %9 s, decision p50 %10 us p99 %11 us, final %12/%13 of %14, "
                              "budget overruns %15")
            .arg(observations)
            .arg(within0, 0, 'f', 3)
            .arg(within10, 0, 'f', 3)
            .arg(within30, 0, 'f', 3)
            .arg(maxOvershoot)
            .arg(falseJumps)
            .arg(skipRecoverySeconds ? QString::number(*skipRecoverySeconds, 'f', 1) : QStringLiteral("-"))
            .arg(skipRecoveryUnits ? QString::number(*skipRecoveryUnits) : QStringLiteral("-"))
            .arg(longestStallSeconds, 0, 'f', 1)
            .arg(decisionP50Micros, 0, 'f', 0)
            .arg(decisionP99Micros, 0, 'f', 0)
            .arg(finalLocked)
            .arg(finalTruth)
            .arg(totalChars)
            .arg(budgetOverruns);
    }
};

// A clock that stands still: budgets never run out, so runs are the same on any machine.
class FrozenClock : public AlignmentClock {
public:
    qint64 nowMicros() const override { return 0; }
};

inline QString fixturePath(const QString &name)
{
    // The path comes from this header's own source location, so the fixtures are read from the
    // source tree and it must be present when the tests run.
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/fixtures/") + name;
}

inline QString readFixture(const QString &name)
{
    QFile file(fixturePath(name));
    // A file that can't be opened gives a null string, and isEmpty() does not tell that apart from
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Characters grouped by toneless pinyin, for homophone and near-sound mistakes.
class SoundTable {
public:
    SoundTable(const ChineseLanguagePack &pack, const QString &text)
    {
        static const QString common = QStringLiteral(
            "的一是不了人我在有他这中大来上个国到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可她里后小么心多天"
            "而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已老从动两长知民样现分将外但身些与"
            "高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东"
            "政海口使教西再平真听世气信北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张"
            "活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共风战干接"
            "它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远资队跟带花快条院变联权"
            "往展该领传近留红治决周保达办运武半候七必城父强步完革深区即求品士转量空甚众技轻程告江语英基派满式李息写识极令黄德"
            "收脸钱党倒未持取设始版双历越史商千片容研像找友孩站广改议形委早房音火际则首单据导影失拿网香似斯专石若兵弟谁校读志"
            "飞观争究包组造落视济喜离虽坏兴切图云团阳足");
        // add() ignores characters it already knows, so those found in both texts are listed once
        // and the script's own characters come first.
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
        // The retroflex initials only lose their h here, while n and l swap both ways.
        static const QList<std::pair<QString, QString>> swaps = {
            {"zh", "z"}, {"ch", "c"}, {"sh", "s"}, {"n", "l"}, {"l", "n"}, {"f", "h"}, {"r", "l"}};
        static const QList<std::pair<QString, QString>> finals = {
            {"ang", "an"}, {"eng", "en"}, {"ing", "in"}, {"an", "ang"}, {"en", "eng"}, {"in", "ing"}};
        // Collects every changed key before choosing. For "zhang" the initial gives "zang" and the
        // final gives "zhan".
        QStringList candidates;
        for (const auto &[from, to] : swaps) {
            if (key.startsWith(from) && !(from == QLatin1String("z") && key.startsWith(QLatin1String("zh"))))
                candidates << to + key.mid(from.size());
        }
        for (const auto &[from, to] : finals) {
            if (key.endsWith(from))
                candidates << key.left(key.size() - from.size()) + to;
        }
        // A changed key may have no character in the table. The draw picks the starting candidate,
        // and the loop wraps round to try the others before giving up.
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
            // Only characters in the main CJK ideograph block are entered. Digits, Latin letters
            // and punctuation therefore have no key and are never misheard.
            if (c.unicode() < 0x4E00 || c.unicode() > 0x9FFF || m_keyOf.contains(c))
                continue;
            const QList<AlignmentToken> tokens = pack.tokenize(QString(c));
            // A character that does not give exactly one phonetic token has no single reading to
            // match on, so it is left out.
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
            // Leaving out the original character makes sure that a mistake really changes the
            // text.
            if (o != not_)
                others << o;
        }
        if (others.isEmpty())
            return std::nullopt;
        // A draw of 0.6 over four other characters gives index 2. The remainder keeps the index in
        // range even for a draw of 1.
        return others[int(draw * others.size()) % others.size()];
    }

    // The two tables mirror each other: a character's key here leads to a list in m_chars that
    // contains it. add() must update both.
    QHash<QChar, QString> m_keyOf;
    QHash<QString, QList<QChar>> m_chars;
};

class FollowSimulation {
public:
    // The order matters: the sound table needs the pipeline's raw text, and plan() needs the
    // engine's units and projection. After construction the whole timetable is fixed.
    FollowSimulation(const QString &scriptText, const Scenario &scenario)
        : m_scenario(scenario), m_pack(std::make_shared<ChineseLanguagePack>())
    {
        m_pipeline = AlignmentPipeline::create(scriptText, m_pack);
        m_pipeline->beginSession(QStringLiteral("quality-session-1"));
        m_sounds = std::make_unique<SoundTable>(*m_pack, m_pipeline->content().rawText);
        plan();
    }

    const std::vector<Segment> &segments() const { return m_segments; }
    AlignmentPipeline &pipeline() { return *m_pipeline; }

    // Runs every decode through the pipeline; `clock` drives the decision budgets.
    Metrics run(const AlignmentClock &clock, qint64 budgetMicros = defaultComputeBudgetMicros)
    {
        Metrics m;
        m.totalChars = m_pipeline->content().rawText.size();
        // Two seconds past the last segment leave room for trailing and idle decodes, so the lock
        // can still settle on the final words.
        const double end = m_segments.empty() ? 0 : m_segments.back().t1 + 2.0;
        m.spokenSeconds = end;
        std::vector<double> durations;
        int in0 = 0, in10 = 0, in30 = 0;
        bool aheadBefore = false;
        double lagSince = -1;
        // Starting well in the past makes the first decode of each kind due at once.
        double lastQuick = -10, lastSlow = -10, lastIdle = -10;
        QString previousText;
        qint64 previousEnd = -1;
        qint64 sequence = 0;
        std::optional<double> recoveryFrom;
        for (double now = 0.2; now <= end; now += 0.1) {
            // Speech counts as current if it touched the last 0.3 s, which bridges the gaps of up
            // to 0.08 s between units. The 1.2 s look-back below keeps slow decodes going for a
            // while after the speaker stops.
            const bool speaking = isSpeaking(now - 0.3, now);
            const bool recentSpeech = isSpeaking(now - 1.2, now);
            double windowSeconds = 0;
            SherpaDecodeScheduleKind kind = SherpaDecodeScheduleKind::none;
            if (speaking && now - lastQuick >= 0.6) {
                kind = SherpaDecodeScheduleKind::quick;
                windowSeconds = 3.0;
                lastQuick = now;
            }
            // A slow decode due on the same step replaces the quick one, though the quick timer
            // has already been reset. One step yields at most one observation.
            if (recentSpeech && now - lastSlow >= 2.0) {
                kind = SherpaDecodeScheduleKind::slow;
                windowSeconds = 8.0;
                lastSlow = now;
            }
            // Cannot meet the other two kinds on one step, since current speech is also recent
            // speech.
            if (!recentSpeech && now - lastIdle >= 1.5) {
                kind = SherpaDecodeScheduleKind::idle;
                windowSeconds = 8.0;
                lastIdle = now;
            }
            if (kind == SherpaDecodeScheduleKind::none)
                continue;
            const double windowStart = std::max(0.0, now - windowSeconds);
            const QString text = recognise(windowStart, now);
            // Nothing recognised means no observation, so silent windows are left out of every
            // metric. The decode timer stays reset.
            if (text.isEmpty())
                continue;
            SpeechObservation o;
            o.text = text;
            o.source = SpeechResultSource::sherpa;
            o.sampleRateHz = 16000;
            // At 10 s a slow decode covers 2 s to 10 s, or samples 32000 to 160000 at 16 kHz.
            o.audioWindowStartSample = qint64(windowStart * 16000);
            o.audioWindowEndSample = qint64(now * 16000);
            o.decodeContextSamples = o.audioWindowEndSample - o.audioWindowStartSample;
            o.hasSpeechActivitySignal = true;
            o.speechActive = speaking;
            o.usedIdleDecode = kind == SherpaDecodeScheduleKind::idle;
            // Trailing speech is the case left over: a slow decode with speech in the last 1.2 s
            // but none in the last 0.3 s.
            o.observationOrigin = kind == SherpaDecodeScheduleKind::idle ? SpeechObservationOrigin::idle
                                  : speaking                              ? SpeechObservationOrigin::active
                                                                          : SpeechObservationOrigin::trailingSpeech;
            o.decodeKind = enumName(kind);
            o.decodeProfile = QStringLiteral("normal");
            o.observationSequence = ++sequence;
            o.streamId = 1;
            // The same words from a window with a new end bring no new text, so the observation is
            // marked as evidence only.
            o.evidenceOnly = text == previousText && o.audioWindowEndSample != previousEnd;
            previousText = text;
            previousEnd = o.audioWindowEndSample;

            // Durations are measured with the monotonic clock and not with the clock argument, so
            // timings are still real when the budget clock stands still.
            const qint64 started = monotonicMicros();
            // The pipeline is given simulated time in microseconds, so its sense of elapsed time
            // follows the plan and not the speed of the test machine.
            const AlignmentPipelineStep step = m_pipeline->observe(o, qint64(now * 1e6), std::nullopt, budgetMicros, clock);
            durations.push_back(double(monotonicMicros() - started));
            m.accepted += step.decision.verdict.isAccepted() && step.applied;
            m.budgetOverruns += step.commitReason == QLatin1String("budget_exceeded");

            const qint64 locked = m_pipeline->engine().focus.lockedCharIndex;
            const qint64 truth = truthAt(now);
            const qint64 error = std::abs(locked - truth);
            ++m.observations;
            in0 += error == 0;
            in10 += error <= 10;
            in30 += error <= 30;
            m.maxOvershoot = std::max(m.maxOvershoot, locked - truth);
            const bool ahead = locked - truth > 30;
            // Counts only the step from within 30 characters to more than 30 ahead. A lock that
            // stays 45 ahead for three observations is one false jump; falling back and leaping
            // again makes a second.
            m.falseJumps += ahead && !aheadBefore;
            if (ahead && !aheadBefore && qEnvironmentVariableIsSet("FOLLOWSIM_DEBUG")) {
                const auto &d = step.decision;
                // Developer aid: FOLLOWSIM_DEBUG=1 prints each false jump with its path.
                std::printf("FALSE JUMP at %.1fs locked %lld truth %lld text %s reason %s stage %s trigger %s start %d end %d c %lld\n", now,
                            (long long)locked, (long long)truth, qPrintable(o.text), qPrintable(d.verdict.reason),
                            qPrintable(d.diagnostic.alignmentStage.value_or("")), qPrintable(d.diagnostic.reanchorTrigger.value_or("")),
                            d.searchResult && d.searchResult->best ? d.searchResult->best->startUnit : -1,
                            d.searchResult && d.searchResult->best ? d.searchResult->best->endUnit : -1, (long long)*d.diagnostic.committedUnitEnd);
                const auto &units = m_pipeline->engine().units();
                if (d.searchResult && d.searchResult->best) {
                    QString path;
                    for (const auto &st : d.searchResult->best->steps)
                        path += alignmentOpName(st.op) + ":" + (st.unitIndex < units.size() ? units[st.unitIndex].source : QString("END")) + " ";
                    std::printf("  path %s\n", qPrintable(path));
                }
                std::printf("  script near truth: %s\n", qPrintable(m_pipeline->content().rawText.mid(std::max<qint64>(0, truth - 40), 80)));
            }
            aheadBefore = ahead;
            // A stall: the position lags the speaker by more than 30 characters.
            if (truth - locked > 30) {
                if (lagSince < 0)
                    lagSince = now;
                // Measured from the first lagging observation to the current one, so a single late
                // observation adds 0 seconds.
                m.longestStallSeconds = std::max(m.longestStallSeconds, now - lagSince);
            } else {
                lagSince = -1;
            }
            // Looks for recovery only from the moment of the skip and stops once it has been
            // recorded.
            if (m_skipAt && now >= *m_skipAt && !m.skipRecoverySeconds) {
                if (!recoveryFrom)
                    recoveryFrom = *m_skipAt;
                // Both conditions are needed. Until the first unit after the skip is finished, the
                // truth is still at the old place and the lag is small, so only reaching the
                // target shows that the lock crossed the skipped text.
                if (truth - locked <= 30 && locked >= m_skipTarget) {
                    m.skipRecoverySeconds = now - *recoveryFrom;
                    m.skipRecoveryUnits = unitsSpokenBetween(*recoveryFrom, now);
                }
            }
            m.finalLocked = locked;
            m.finalTruth = truth;
        }
        if (m.observations > 0) {
            m.within0 = double(in0) / m.observations;
            m.within10 = double(in10) / m.observations;
            m.within30 = double(in30) / m.observations;
        }
        std::sort(durations.begin(), durations.end());
        if (!durations.empty()) {
            m.decisionP50Micros = durations[durations.size() / 2];
            // With 150 durations the median is index 75 and the 99th percentile index 148. The min
            // keeps the index inside the list.
            m.decisionP99Micros = durations[std::min(durations.size() - 1, size_t(double(durations.size()) * 0.99))];
        }
        return m;
    }

    // The furthest script offset the speaker has finished by time t.
    qint64 truthAt(double t) const
    {
        qint64 truth = 0;
        for (const Segment &s : m_segments) {
            // A segment still being spoken does not count, so a lock that takes a word early shows
            // up as overshoot. Later segments end later, so the search can stop here.
            if (s.t1 > t)
                break;
            truth = std::max(truth, s.truthEnd);
        }
        return truth;
    }

private:
    bool isSpeaking(double from, double to) const
    {
        for (const Segment &s : m_segments) {
            // Any overlap counts, and so do ad-libs, which are speech even though they move no
            // position.
            if (s.t0 < to && s.t1 > from)
                return true;
            if (s.t0 >= to)
                break;
        }
        return false;
    }

    int unitsSpokenBetween(double from, double to) const
    {
        int count = 0;
        // Only script units lying entirely inside the span count. Ad-libs are left out, but a unit
        // said again counts again.
        for (const Segment &s : m_segments)
            count += s.unitIndex >= 0 && s.t0 >= from && s.t1 <= to;
        return count;
    }

    void speak(const QString &text, int unitIndex, qint64 truthEnd, Rng &rng)
    {
        // The floor of 0.15 s keeps very short units from having almost no length, and recognise()
        // divides by that length.
        const double duration = std::max<double>(0.15, text.size() / (m_scenario.charsPerSecond * rng.uniform(0.8, 1.2)));
        Segment s;
        s.text = text;
        s.t0 = m_time;
        s.t1 = m_time + duration;
        s.unitIndex = unitIndex;
        s.truthEnd = truthEnd;
        s.id = ++m_nextId;
        m_segments.push_back(s);
        // Moves the shared time cursor past the unit and a short gap. Pauses in plan() are added
        // to the same cursor, so segments never overlap.
        m_time = s.t1 + rng.uniform(0.0, 0.08);
    }

    // Sentence and paragraph ends between two units, judged from the text between them.
    int breakKind(int unit) const
    {
        const QList<ScriptUnit> &units = m_pipeline->engine().units();
        if (unit + 1 >= units.size())
            return 2;
        const QString between =
            m_pipeline->content().rawText.mid(units[unit].end, units[unit + 1].start - units[unit].end);
        // Tested before the sentence marks, so a full stop followed by a new line is a paragraph
        // end and gets the longer pause.
        if (between.contains(QLatin1Char('\n')))
            return 2;
        for (QChar c : between) {
            if (QStringLiteral("。！？；…").contains(c))
                return 1;
        }
        return 0;
    }

    void plan()
    {
        // A single generator drives pace, gaps, repeats and pauses in turn, so a change in the
        // order or number of draws gives another reading for the same seed.
        Rng rng(m_scenario.seed);
        const QList<ScriptUnit> &units = m_pipeline->engine().units();
        const int n = m_scenario.unitLimit > 0 ? std::min<int>(m_scenario.unitLimit, units.size()) : int(units.size());
        static const QStringList adLibs = {QStringLiteral("我再补充一句"), QStringLiteral("这个大家可以记一下"),
                                           QStringLiteral("嗯我们稍微停一下"), QStringLiteral("这一点非常关键")};
        qint64 furthest = 0;
        bool skipped = false;
        bool reread = false;
        int sentenceStart = 0;
        const UnitCharProjection &projection = m_pipeline->engine().projection;
        for (int u = 0; u < n; ++u) {
            if (m_scenario.maxSeconds > 0 && m_time >= m_scenario.maxSeconds)
                break;
            // Finishing a unit also passes the unread text after it (punctuation, labels).
            furthest = std::max<qint64>(furthest, unitEndCharIndex(projection, u + 1));
            speak(units[u].source, u, furthest, rng);
            if (m_scenario.repeatRate > 0 && u > 2 && rng.chance(m_scenario.repeatRate)) {
                // At unit 10 with back 3, units 8, 9 and 10 are said again. Starting only after
                // index 2 keeps r from going below 0. The furthest offset stays put, so the lock
                // is expected to hold.
                const int back = 1 + rng.below(3);
                for (int r = u - back + 1; r <= u; ++r)
                    speak(units[r].source, r, furthest, rng);
            }
            const int kind = breakKind(u);
            if (kind == 0)
                continue;
            m_time += kind == 2 ? rng.uniform(0.8, 1.2) : rng.uniform(0.3, 0.6);
            // On top of the normal pause this outlasts the 1.2 s look-back, so idle decodes come
            // into play.
            if (rng.chance(m_scenario.silenceRate))
                m_time += rng.uniform(2.0, 4.0);
            // The remark carries the current furthest offset and unit -1, so any forward movement
            // of the lock during it counts against the aligner.
            if (rng.chance(m_scenario.adLibRate))
                speak(adLibs[rng.below(int(adLibs.size()))], -1, furthest, rng);
            // Waits for a sentence of at least five units. It must run before sentenceStart moves
            // on, and the true position does not go back, because truth is the furthest point
            // reached.
            if (m_scenario.backwardReread && !reread && u > n * 0.65 && u - sentenceStart > 3) {
                // Go back to the start of this sentence and read it again.
                reread = true;
                for (int r = sentenceStart; r <= u; ++r)
                    speak(units[r].source, r, furthest, rng);
            }
            sentenceStart = u + 1;
            if (kind == 2 && m_scenario.skipParagraph && !skipped && u > n * 0.4) {
                // Skip the next paragraph.
                int v = u + 1;
                // Stops on the last unit of the next paragraph, or at n if a unit limit cuts that
                // paragraph short.
                while (v < n && breakKind(v) != 2)
                    ++v;
                // Without a unit to resume on there would be nothing to recover to, so the skip is
                // left undone.
                if (v + 1 < n) {
                    skipped = true;
                    m_skipAt = m_time;
                    m_skipTarget = units[v + 1].start;
                    // The loop's own increment then moves to the first unit after the skip. If
                    // unit 80 ends a paragraph and the next one covers 81 to 100, u becomes 100
                    // and reading resumes at 101.
                    u = v;
                    sentenceStart = v + 1;
                }
            }
        }
    }

    // What the recogniser makes of the audio in [from, to).
    QString recognise(double from, double to) const
    {
        QString text;
        for (const Segment &s : m_segments) {
            if (s.t1 <= from)
                continue;
            if (s.t0 >= to)
                break;
            // Only the characters spoken inside the window.
            const double length = s.t1 - s.t0;
            // Time maps evenly onto characters, and a character cut by the window edge is kept
            // whole. For 4 characters spoken from 1 s to 2 s, a window from 1.3 s to 1.6 s gives
            // first 1 and last 3, so the middle two are heard.
            const int first = int(std::floor(std::max(0.0, from - s.t0) / length * s.text.size()));
            const int last = int(std::ceil(std::min(length, to - s.t0) / length * s.text.size()));
            const bool whole = first == 0 && last >= s.text.size();
            QString piece = s.text.mid(first, last - first);
            const std::uint64_t seed = m_scenario.seed;
            // Draw numbers 1, 2 and 3 are set aside for decisions about the whole segment; those
            // for characters start at 100. A clipped unit is never dropped, as only whole ones are
            // tested.
            if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 1) < m_scenario.dropUnitRate)
                continue;
            if (s.unitIndex >= 0 && whole && stableDraw(seed, s.id, 2) < m_scenario.fillerRate)
                text += QStringLiteral("嗯");
            if (stableDraw(seed, s.id, 3) < m_scenario.numberFormatRate && piece.contains(QRegularExpression("\\d"))) {
                // The numerals may differ in length from the digits, so the loop below reads the
                // size of the new text.
                piece = digitsToChineseNumerals(piece);
            }
            for (int i = 0; i < piece.size(); ++i) {
                const QChar c = piece[i];
                // Adding first ties the draw to the character's place in the segment and not in
                // the window, so the choice to mishear it holds while the window slides.
                const double draw = stableDraw(seed, s.id, 100 + first + i);
                // One draw decides between the two mistakes: at rates of 0.06 and 0.03, values
                // below 0.06 give a homophone and those from 0.06 up to 0.09 a near sound. A
                // character with no alternative stays as it was.
                if (draw < m_scenario.homophoneRate) {
                    if (auto h = m_sounds->homophone(c, stableDraw(seed, s.id, 5000 + i)))
                        piece[i] = *h;
                } else if (draw < m_scenario.homophoneRate + m_scenario.nearSoundRate) {
                    if (auto h = m_sounds->nearSound(c, stableDraw(seed, s.id, 9000 + i)))
                        piece[i] = *h;
                }
            }
            text += piece;
        }
        return text;
    }

    Scenario m_scenario;
    std::shared_ptr<ChineseLanguagePack> m_pack;
    std::unique_ptr<AlignmentPipeline> m_pipeline;
    std::unique_ptr<SoundTable> m_sounds;
    std::vector<Segment> m_segments;
    // The reading starts half a second in, after a short silence.
    double m_time = 0.5;
    std::uint64_t m_nextId = 0;
    // Set by plan() after the paragraph pause, so recovery time does not include that pause. Empty
    // when no paragraph was skipped.
    std::optional<double> m_skipAt;
    qint64 m_skipTarget = 0;
};

// The seed still matters without errors, because it sets the pace of each unit and the length of
// the pauses.
inline Scenario cleanReading(std::uint64_t seed)
{
    Scenario s;
    s.name = QStringLiteral("clean");
    s.seed = seed;
    return s;
}

// Adds small mistakes and hesitations but no large moves through the script, so the true position
// never leaps.
inline Scenario noisyReading(std::uint64_t seed)
{
    Scenario s;
    s.name = QStringLiteral("noisy");
    s.seed = seed;
    s.homophoneRate = 0.06;
    s.nearSoundRate = 0.03;
    s.numberFormatRate = 0.5;
    s.dropUnitRate = 0.03;
    s.fillerRate = 0.03;
    s.repeatRate = 0.02;
    s.adLibRate = 0.05;
    s.silenceRate = 0.05;
    return s;
}

// Builds on the noisy rates, so recovery from the skip and the re-read is tested with imperfect
// text.
inline Scenario disruptedReading(std::uint64_t seed)
{
    Scenario s = noisyReading(seed);
    s.name = QStringLiteral("disrupted");
    s.skipParagraph = true;
    s.backwardReread = true;
    return s;
}

// Poor recognition: many more misheard, dropped and inserted words, and every departure.
inline Scenario harshReading(std::uint64_t seed)
{
    // Keeps the skip, the re-read and the number format rate of the disrupted reading; the other
    // rates are raised below.
    Scenario s = disruptedReading(seed);
    s.name = QStringLiteral("harsh");
    s.homophoneRate = 0.15;
    s.nearSoundRate = 0.08;
    s.dropUnitRate = 0.08;
    s.fillerRate = 0.08;
    s.repeatRate = 0.05;
    s.adLibRate = 0.15;
    s.silenceRate = 0.1;
    return s;
}

} // namespace followsim
