#pragma once
// Following-quality simulation: a speaker reads a script aloud with a timing plan and
// the usual departures from it (repeats, restarts, a skipped paragraph, a backward
// re-read, ad-libs, silences); a recogniser decodes windows over the last 8 s the way
// the decode worker does (quick, slow and idle decodes) and makes mistakes
// (homophones, near sounds, number formats, dropped and inserted words). Every
// observation goes through the real alignment pipeline and is scored against the
// speaker's true position. Header-only: used by the quality tests and benchmarks.
// Language specifics (pace, sentence ends, recogniser mistakes) live in a
// SpeechModel per language; Chinese is the default.
#include "alignment/AlignmentPipeline.h"
#include "alignment/CommitRules.h"
#include "core/Clock.h"
#include "core/MonotonicClock.h"
#include "support/alignment/ChineseSpeech.h"
#include "support/alignment/SpeechModel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace followsim {

// Overshoot, false jumps and stalls count characters of readable text: stage directions,
// labels and punctuation between the position and the speaker are passed, not read.
struct Metrics {
    int observations = 0;
    double within0 = 0, within10 = 0, within30 = 0;
    qint64 maxOvershoot = 0;
    int falseJumps = 0;
    int backwardMoves = 0;               // decisions that moved the locked position back
    std::optional<double> skipAtSeconds; // when the speaker skipped or jumped
    std::optional<double> skipRecoverySeconds;
    std::optional<int> skipRecoveryUnits;
    double longestStallSeconds = 0;
    double decisionP50Micros = 0, decisionP99Micros = 0;
    // The same in processor time of the deciding thread: the work, without the waits of
    // a busy machine.
    double decisionCpuP99Micros = 0;
    // Decisions that looked for the reader beyond the tracking window (searches around the
    // committed position failed): their count and 99th percentile of processor time.
    int searchingDecisions = 0;
    double searchingDecisionP99Micros = 0;
    qint64 finalLocked = 0;
    qint64 finalTruth = 0;
    qint64 totalChars = 0;
    int accepted = 0;
    int budgetOverruns = 0;
    double spokenSeconds = 0;

    QString summary() const
    {
        return QStringLiteral("obs %1, within 0/10/30: %2/%3/%4, overshoot %5, false jumps %6, skip recovery %7 s / %8 "
                              "units, longest stall %9 s, decision p50 %10 us p99 %11 us, final %12/%13 of %14, "
                              "budget overruns %15, backward moves %16")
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
            .arg(budgetOverruns)
            .arg(backwardMoves);
    }
};

// Processor time of the calling thread.
inline double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(ORATELLE_SOURCE_DIR_PATH "/tests/alignment_quality/fixtures/") + name;
}

inline QString readFixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

class FollowSimulation
{
public:
    FollowSimulation(const QString &scriptText, const Scenario &scenario,
                     std::shared_ptr<SpeechModel> speech = std::make_shared<ChineseSpeech>())
        : m_scenario(scenario), m_speech(std::move(speech))
    {
        m_pipeline = AlignmentPipeline::create(scriptText, m_speech->pack());
        m_pipeline->beginSession(QStringLiteral("quality-session-1"));
        m_speech->prepare(*m_pipeline);
        plan();
    }

    const std::vector<Segment> &segments() const { return m_segments; }
    // Called with every observation before it is decided (to replay it elsewhere).
    std::function<void(const SpeechObservation &)> observer;
    AlignmentPipeline &pipeline() { return *m_pipeline; }

    // Runs every decode through the pipeline; `clock` drives the decision budgets.
    // A FakeClock that nobody moves keeps budgets from running out: runs are the same on any machine.
    Metrics run(const Clock &clock, qint64 budgetMicros = defaultComputeBudgetMicros)
    {
        Metrics m;
        m.totalChars = m_pipeline->content().rawText.size();
        const double end = m_segments.empty() ? 0 : m_segments.back().t1 + 2.0;
        m.spokenSeconds = end;
        std::vector<double> durations;
        std::vector<double> searching;
        std::vector<double> cpuDurations;
        int in0 = 0, in10 = 0, in30 = 0;
        qint64 lockedBefore = 0;
        double lagSince = -1;
        double lastQuick = -10, lastSlow = -10, lastIdle = -10;
        QString previousText;
        qint64 previousEnd = -1;
        qint64 sequence = 0;
        std::optional<double> recoveryFrom;
        for (double now = 0.2; now <= end; now += 0.1) {
            const bool speaking = isSpeaking(now - 0.3, now);
            const bool recentSpeech = isSpeaking(now - 1.2, now);
            double windowSeconds = 0;
            SherpaDecodeScheduleKind kind = SherpaDecodeScheduleKind::none;
            if (speaking && now - lastQuick >= 0.6) {
                kind = SherpaDecodeScheduleKind::quick;
                windowSeconds = 3.0;
                lastQuick = now;
            }
            if (recentSpeech && now - lastSlow >= 2.0) {
                kind = SherpaDecodeScheduleKind::slow;
                windowSeconds = 8.0;
                lastSlow = now;
            }
            if (!recentSpeech && now - lastIdle >= 1.5) {
                kind = SherpaDecodeScheduleKind::idle;
                windowSeconds = 8.0;
                lastIdle = now;
            }
            if (kind == SherpaDecodeScheduleKind::none)
                continue;
            const double windowStart = std::max(0.0, now - windowSeconds);
            const QString text = recognise(windowStart, now);
            if (text.isEmpty())
                continue;
            SpeechObservation o;
            o.text = text;
            o.source = SpeechResultSource::sherpa;
            o.sampleRateHz = 16000;
            o.audioWindowStartSample = qint64(windowStart * 16000);
            o.audioWindowEndSample = qint64(now * 16000);
            o.decodeContextSamples = o.audioWindowEndSample - o.audioWindowStartSample;
            o.hasSpeechActivitySignal = true;
            o.speechActive = speaking;
            o.usedIdleDecode = kind == SherpaDecodeScheduleKind::idle;
            o.observationOrigin = kind == SherpaDecodeScheduleKind::idle ? SpeechObservationOrigin::idle
                                  : speaking                             ? SpeechObservationOrigin::active
                                                                         : SpeechObservationOrigin::trailingSpeech;
            o.decodeKind = enumName(kind);
            o.decodeProfile = QStringLiteral("normal");
            o.observationSequence = ++sequence;
            o.streamId = 1;
            o.evidenceOnly = text == previousText && o.audioWindowEndSample != previousEnd;
            previousText = text;
            previousEnd = o.audioWindowEndSample;

            if (observer)
                observer(o);
            const qint64 started = monotonicMicros();
            const double cpuStarted = threadCpuMicros();
            const AlignmentPipelineStep step =
                m_pipeline->observe(o, qint64(now * 1e6), std::nullopt, budgetMicros, clock);
            durations.push_back(double(monotonicMicros() - started));
            cpuDurations.push_back(threadCpuMicros() - cpuStarted);
            const QString trigger = step.decision.diagnostic.reanchorTrigger.value_or(QString());
            if (trigger == QLatin1String("tracking_rejected") || trigger == QLatin1String("no_path") ||
                trigger == QLatin1String("boundary_pressure"))
                searching.push_back(cpuDurations.back());
            m.accepted += step.decision.verdict.isAccepted() && step.applied;
            m.budgetOverruns += step.commitReason == QLatin1String("budget_exceeded");

            const qint64 locked = m_pipeline->engine().focus.lockedCharIndex;
            const qint64 truth = truthAt(now);
            const qint64 error = std::abs(locked - truth);
            ++m.observations;
            in0 += error == 0;
            in10 += error <= 10;
            in30 += error <= 30;
            // Until a jump back is followed the prompter is ahead of the speaker by design.
            const bool awaitingJumpBack = m_jumpedBack && m_skipAt && now >= *m_skipAt && !m.skipRecoverySeconds;
            if (!awaitingJumpBack)
                m.maxOvershoot = std::max(m.maxOvershoot, readableAhead(locked, truth));
            const bool ahead = readableAhead(locked, truth) > 30;
            // A false jump: the prompter itself moves more than 30 characters ahead of the speaker.
            const bool jumpedAhead = ahead && locked > lockedBefore && readableAhead(lockedBefore, truth) <= 30;
            m.falseJumps += jumpedAhead;
            m.backwardMoves += locked < lockedBefore;
            if (locked < lockedBefore && qEnvironmentVariableIsSet("FOLLOWSIM_DEBUG"))
                std::printf("BACKWARD MOVE at %.1fs locked %lld -> %lld truth %lld text %s\n", now,
                            (long long)lockedBefore, (long long)locked, (long long)truth, qPrintable(o.text));
            lockedBefore = locked;
            if (jumpedAhead && qEnvironmentVariableIsSet("FOLLOWSIM_DEBUG")) {
                const auto &d = step.decision;
                // Developer aid: FOLLOWSIM_DEBUG=1 prints each false jump with its path.
                std::printf("FALSE JUMP at %.1fs locked %lld truth %lld text %s reason %s stage %s trigger %s start %d "
                            "end %d c %lld\n",
                            now, (long long)locked, (long long)truth, qPrintable(o.text), qPrintable(d.verdict.reason),
                            qPrintable(d.diagnostic.alignmentStage.value_or("")),
                            qPrintable(d.diagnostic.reanchorTrigger.value_or("")),
                            d.searchResult && d.searchResult->best ? d.searchResult->best->startUnit : -1,
                            d.searchResult && d.searchResult->best ? d.searchResult->best->endUnit : -1,
                            (long long)*d.diagnostic.committedUnitEnd);
                const auto &units = m_pipeline->engine().units();
                if (d.searchResult && d.searchResult->best) {
                    QString path;
                    for (const auto &st : d.searchResult->best->steps)
                        path += alignmentOpName(st.op) + ":" +
                                (st.unitIndex < units.size() ? units[st.unitIndex].source : QString("END")) + " ";
                    std::printf("  path %s\n", qPrintable(path));
                }
                std::printf("  script near truth: %s\n",
                            qPrintable(m_pipeline->content().rawText.mid(std::max<qint64>(0, truth - 40), 80)));
            }
            // Developer aid: FOLLOWSIM_TRACE=1 prints every decision.
            if (qEnvironmentVariableIsSet("FOLLOWSIM_TRACE"))
                std::printf(
                    "TRACE %.1f truth %lld locked %lld reason %s stage %s trigger %s cont %s [end %lld gap %lld "
                    "reads %lld req %lld] c %d text %s\n",
                    now, (long long)truth, (long long)locked, qPrintable(step.decision.verdict.reason),
                    qPrintable(step.decision.diagnostic.alignmentStage.value_or("")),
                    qPrintable(step.decision.diagnostic.reanchorTrigger.value_or("")),
                    qPrintable(step.decision.diagnostic.continuityCheck.value_or("")),
                    (long long)step.decision.diagnostic.continuityBlockedEndpointUnitIndex.value_or(-1),
                    (long long)step.decision.diagnostic.continuityBlockedForwardGap.value_or(-1),
                    (long long)step.decision.diagnostic.continuityBlockedReadUnits.value_or(-1),
                    (long long)step.decision.diagnostic.continuityRequiredReadUnits.value_or(-1),
                    m_pipeline->engine().committedUnitEnd, qPrintable(o.text));
            // A stall: the position lags the speaker by more than 30 characters.
            if (readableAhead(truth, locked) > 30) {
                if (lagSince < 0)
                    lagSince = now;
                m.longestStallSeconds = std::max(m.longestStallSeconds, now - lagSince);
            } else {
                lagSince = -1;
            }
            if (m_skipAt && now >= *m_skipAt && !m.skipRecoverySeconds && spokenSince(*m_skipAt, now)) {
                if (!recoveryFrom)
                    recoveryFrom = *m_skipAt;
                // After a jump back the speaker's own position is the target, ahead of it is not followed.
                const qint64 lag = m_jumpedBack ? std::abs(readableAhead(truth, locked)) : readableAhead(truth, locked);
                if (lag <= 30 && locked >= m_skipTarget) {
                    m.skipRecoverySeconds = now - *recoveryFrom;
                    m.skipRecoveryUnits = unitsSpokenBetween(*recoveryFrom, now);
                }
            }
            m.finalLocked = locked;
            m.finalTruth = truth;
        }
        m.skipAtSeconds = m_skipAt;
        if (m.observations > 0) {
            m.within0 = double(in0) / m.observations;
            m.within10 = double(in10) / m.observations;
            m.within30 = double(in30) / m.observations;
        }
        std::sort(durations.begin(), durations.end());
        if (!durations.empty()) {
            m.decisionP50Micros = durations[durations.size() / 2];
            m.decisionP99Micros = durations[std::min(durations.size() - 1, size_t(double(durations.size()) * 0.99))];
        }
        std::sort(cpuDurations.begin(), cpuDurations.end());
        if (!cpuDurations.empty())
            m.decisionCpuP99Micros =
                cpuDurations[std::min(cpuDurations.size() - 1, size_t(double(cpuDurations.size()) * 0.99))];
        std::sort(searching.begin(), searching.end());
        m.searchingDecisions = int(searching.size());
        if (!searching.empty()) {
            m.searchingDecisionP99Micros =
                searching[std::min(searching.size() - 1, size_t(double(searching.size()) * 0.99))];
        }
        return m;
    }

    // The furthest script offset the speaker has finished by time t.
    qint64 truthAt(double t) const
    {
        qint64 truth = 0;
        for (const Segment &s : m_segments) {
            if (s.t1 > t)
                break;
            truth = s.truthEnd; // each segment carries the furthest offset so far (reset by a jump back)
        }
        return truth;
    }

private:
    bool isSpeaking(double from, double to) const
    {
        for (const Segment &s : m_segments) {
            if (s.t0 < to && s.t1 > from)
                return true;
            if (s.t0 >= to)
                break;
        }
        return false;
    }

    // How far `a` lies ahead of `b` in characters of readable text: stage directions,
    // labels and punctuation between them are passed, not read (negative when behind).
    qint64 readableAhead(qint64 a, qint64 b) const
    {
        if (m_readableBefore.empty()) {
            const QString &text = m_pipeline->content().rawText;
            std::vector<char> readable(size_t(text.size()), 0);
            for (const ScriptUnit &unit : m_pipeline->engine().units())
                std::fill(readable.begin() + unit.start, readable.begin() + unit.end, 1);
            m_readableBefore.assign(size_t(text.size()) + 1, 0);
            for (size_t i = 0; i < readable.size(); ++i)
                m_readableBefore[i + 1] = m_readableBefore[i] + readable[i];
        }
        const auto at = [&](qint64 i) {
            return m_readableBefore[size_t(std::clamp<qint64>(i, 0, qint64(m_readableBefore.size()) - 1))];
        };
        return at(a) - at(b);
    }

    // Whether a script unit was finished in [from, to].
    bool spokenSince(double from, double to) const
    {
        return std::any_of(m_segments.begin(), m_segments.end(),
                           [&](const Segment &s) { return s.unitIndex >= 0 && s.t0 >= from && s.t1 <= to; });
    }

    int unitsSpokenBetween(double from, double to) const
    {
        int count = 0;
        for (const Segment &s : m_segments)
            count += s.unitIndex >= 0 && s.t0 >= from && s.t1 <= to;
        return count;
    }

    void speak(const QString &text, int unitIndex, qint64 truthEnd, Rng &rng)
    {
        const double duration = m_speech->speakingSeconds(text, m_scenario, rng);
        Segment s;
        s.text = text;
        s.t0 = m_time;
        s.t1 = m_time + duration;
        s.unitIndex = unitIndex;
        s.truthEnd = truthEnd;
        s.id = ++m_nextId;
        m_segments.push_back(s);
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
        if (between.contains(QLatin1Char('\n')))
            return 2;
        return m_speech->endsSentence(between, units[unit]) ? 1 : 0;
    }

    void plan()
    {
        Rng rng(m_scenario.seed);
        const QList<ScriptUnit> &units = m_pipeline->engine().units();
        const int n = m_scenario.unitLimit > 0 ? std::min<int>(m_scenario.unitLimit, units.size()) : int(units.size());
        const QStringList adLibs = m_scenario.adLibPassages.isEmpty() ? m_speech->adLibs() : m_scenario.adLibPassages;
        qint64 furthest = 0;
        bool skipped = false;
        bool reread = false;
        int sentenceStart = 0;
        const UnitCharProjection &projection = m_pipeline->engine().projection;
        const QList<std::pair<int, int>> notes = bracketNotes();
        int lastNote = -1;
        for (int u = 0; u < n; ++u) {
            if ((m_scenario.maxSeconds > 0 && m_time >= m_scenario.maxSeconds) ||
                (m_scenario.secondsAfterJump > 0 && m_skipAt && m_time >= *m_skipAt + m_scenario.secondsAfterJump))
                break;
            if (m_scenario.skipsBracketNotes) {
                const auto note = std::find_if(notes.begin(), notes.end(), [&](const auto &range) {
                    return units[u].start >= range.first && units[u].end <= range.second;
                });
                if (note != notes.end()) {
                    // The speaker passes the note over, and waits a moment where it asks for one.
                    if (note->first > lastNote) {
                        lastNote = note->first;
                        m_time += qEnvironmentVariableIntValue("NOTEPAUSE") / 10.0;
                    }
                    continue;
                }
            }
            // Finishing a unit also passes the unread text after it (punctuation, labels).
            const Rendition said = m_speech->render(units, u, n, m_scenario);
            if (said.consumed > 1) {
                // Two script words said as one (or the other way round): the break
                // checks below look at the last unit covered.
                u += said.consumed - 1;
            }
            furthest = std::max<qint64>(furthest, unitEndCharIndex(projection, u + 1));
            speak(said.text, u, furthest, rng);
            if (m_scenario.repeatRate > 0 && u > 2 && rng.chance(m_scenario.repeatRate)) {
                const int back = 1 + rng.below(3);
                for (int r = u - back + 1; r <= u; ++r)
                    speak(units[r].source, r, furthest, rng);
            }
            if (u == m_scenario.jumpAtUnit && !m_skipAt) {
                const int target =
                    std::clamp(m_scenario.jumpTarget
                                   ? (*m_scenario.jumpTarget < 0 ? n + *m_scenario.jumpTarget : *m_scenario.jumpTarget)
                                   : u + 1 + m_scenario.jumpUnits,
                               0, n - 1);
                m_skipAt = m_time;
                m_skipTarget = units[target].start;
                m_jumpedBack = target <= u;
                // The speaker's position is where they read now, also behind text read before.
                furthest = m_skipTarget;
                u = target - 1;
                sentenceStart = target;
                continue;
            }
            const int kind = breakKind(u);
            if (kind == 0)
                continue;
            m_time += kind == 2 ? rng.uniform(0.8, 1.2) : rng.uniform(0.3, 0.6);
            if (rng.chance(m_scenario.silenceRate))
                m_time += rng.uniform(2.0, 4.0);
            if (rng.chance(m_scenario.adLibRate))
                speak(adLibs[rng.below(int(adLibs.size()))], -1, furthest, rng);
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
                while (v < n && breakKind(v) != 2)
                    ++v;
                if (v + 1 < n) {
                    skipped = true;
                    m_skipAt = m_time;
                    m_skipTarget = units[v + 1].start;
                    u = v;
                    sentenceStart = v + 1;
                }
            }
        }
    }

    // Character ranges of the notes in brackets.
    QList<std::pair<int, int>> bracketNotes() const
    {
        static const QRegularExpression note(
            QStringLiteral("\\([^\\n()]*\\)|（[^\\n（）]*）|\\[[^\\n\\[\\]]*\\]|【[^\\n【】]*】"));
        QList<std::pair<int, int>> ranges;
        auto it = note.globalMatch(m_pipeline->content().rawText);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ranges.append({int(m.capturedStart()), int(m.capturedEnd())});
        }
        return ranges;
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
            text = m_speech->join(text, m_speech->hear(s, from, to, m_scenario));
        }
        return text;
    }

    Scenario m_scenario;
    std::shared_ptr<SpeechModel> m_speech;
    std::unique_ptr<AlignmentPipeline> m_pipeline;
    std::vector<Segment> m_segments;
    double m_time = 0.5;
    std::uint64_t m_nextId = 0;
    std::optional<double> m_skipAt;
    qint64 m_skipTarget = 0;
    bool m_jumpedBack = false;
    mutable std::vector<qint64> m_readableBefore;
};

inline Scenario cleanReading(std::uint64_t seed)
{
    Scenario s;
    s.name = QStringLiteral("clean");
    s.seed = seed;
    return s;
}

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
