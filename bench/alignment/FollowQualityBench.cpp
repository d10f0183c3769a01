// Following quality and decision times over simulated sessions: a 10-minute session
// on the real clock with the default budget, and a sweep of seeds and scenarios.
#include "support/FakeClock.h"
#include "support/alignment/EnglishSpeech.h"
#include "support/alignment/FollowSimulator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace followsim;

QString allFixtures()
{
    return readFixture(QStringLiteral("annual_review.txt")) + QLatin1Char('\n') +
           readFixture(QStringLiteral("evening_news.txt")) + QLatin1Char('\n') +
           readFixture(QStringLiteral("science_lecture.txt")) + QLatin1Char('\n') +
           readFixture(QStringLiteral("product_launch.txt"));
}

void report(benchmark::State &state, const Metrics &m)
{
    state.counters["observations"] = m.observations;
    state.counters["within0"] = m.within0;
    state.counters["within10"] = m.within10;
    state.counters["within30"] = m.within30;
    state.counters["overshoot"] = double(m.maxOvershoot);
    state.counters["falseJumps"] = m.falseJumps;
    state.counters["skipAtS"] = m.skipAtSeconds.value_or(-1);
    state.counters["skipRecoveryS"] = m.skipRecoverySeconds.value_or(-1);
    state.counters["skipRecoveryUnits"] = m.skipRecoveryUnits.value_or(-1);
    state.counters["longestStallS"] = m.longestStallSeconds;
    state.counters["decisionP50us"] = m.decisionP50Micros;
    state.counters["decisionP99us"] = m.decisionP99Micros;
    state.counters["budgetOverruns"] = m.budgetOverruns;
    state.counters["spokenS"] = m.spokenSeconds;
}

// About ten minutes of noisy, disrupted speech over the three scripts, real clock.
void BM_TenMinuteSession(benchmark::State &state)
{
    const QString text = allFixtures();
    Metrics m;
    for (auto _ : state) {
        Scenario scenario = disruptedReading(11);
        scenario.maxSeconds = 600;
        FollowSimulation simulation(text, scenario);
        m = simulation.run(systemClock());
    }
    report(state, m);
}

Scenario sweepScenario(int scenario, std::uint64_t seed)
{
    return scenario == 0   ? cleanReading(seed)
           : scenario == 1 ? noisyReading(seed)
           : scenario == 2 ? disruptedReading(seed)
                           : harshReading(seed);
}

// Worst case over three seeds of one scenario on one script.
template<typename MakeSpeech>
void sweep(benchmark::State &state, const QString &text, int scenario, bool english, MakeSpeech makeSpeech)
{
    Metrics m;
    for (auto _ : state) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const Scenario s = english ? englishReading(sweepScenario(scenario, seed)) : sweepScenario(scenario, seed);
            FollowSimulation simulation(text, s, makeSpeech());
            const Metrics one = simulation.run(FakeClock());
            // Worst case over the seeds.
            m.observations += one.observations;
            m.within0 = seed == 1 ? one.within0 : std::min(m.within0, one.within0);
            m.within10 = seed == 1 ? one.within10 : std::min(m.within10, one.within10);
            m.within30 = seed == 1 ? one.within30 : std::min(m.within30, one.within30);
            m.maxOvershoot = std::max(m.maxOvershoot, one.maxOvershoot);
            m.falseJumps += one.falseJumps;
            if (one.skipRecoverySeconds)
                m.skipRecoverySeconds = std::max(m.skipRecoverySeconds.value_or(0), *one.skipRecoverySeconds);
            if (one.skipRecoveryUnits)
                m.skipRecoveryUnits = std::max(m.skipRecoveryUnits.value_or(0), *one.skipRecoveryUnits);
            m.longestStallSeconds = std::max(m.longestStallSeconds, one.longestStallSeconds);
            m.decisionP50Micros = std::max(m.decisionP50Micros, one.decisionP50Micros);
            m.decisionP99Micros = std::max(m.decisionP99Micros, one.decisionP99Micros);
        }
    }
    report(state, m);
}

void BM_QualitySweep(benchmark::State &state)
{
    const QString fixtures[] = {QStringLiteral("annual_review.txt"), QStringLiteral("evening_news.txt"),
                                QStringLiteral("science_lecture.txt"), QStringLiteral("product_launch.txt")};
    sweep(state, readFixture(fixtures[state.range(1)]), int(state.range(0)), false,
          [] { return std::make_shared<ChineseSpeech>(); });
}

void BM_EnglishQualitySweep(benchmark::State &state)
{
    static const EnglishLexicon lexicon = EnglishSpeech::appLexicon();
    if (lexicon.entries().isEmpty()) {
        state.SkipWithError("the generated pronunciation dictionary is not in the build tree");
        return;
    }
    const QString fixtures[] = {QStringLiteral("en_quarterly_update.txt"), QStringLiteral("en_science_talk.txt"),
                                QStringLiteral("en_product_keynote.txt")};
    sweep(state, readFixture(fixtures[state.range(1)]), int(state.range(0)), true,
          [] { return std::make_shared<EnglishSpeech>(lexicon); });
}

// A speaker who reads the three English scripts (3,074 words, no passage repeated) to
// word 800, then skips ahead or turns back by the argument's number of words and reads on.
// skipRecoveryS: seconds until the position is back within 30 characters of the speaker
// (-1: not within the run, which goes on to 600 s, about 215 s after the jump at skipAtS).
// +120 and +140 bracket the forward reach of a re-anchor after a rejected tracking decision.
void BM_EnglishFarSkip(benchmark::State &state)
{
    static const EnglishLexicon lexicon = EnglishSpeech::appLexicon();
    if (lexicon.entries().isEmpty()) {
        state.SkipWithError("the generated pronunciation dictionary is not in the build tree");
        return;
    }
    const QString text = readFixture(QStringLiteral("en_quarterly_update.txt")) + QLatin1Char('\n') +
                         readFixture(QStringLiteral("en_science_talk.txt")) + QLatin1Char('\n') +
                         readFixture(QStringLiteral("en_product_keynote.txt"));
    Metrics m;
    for (auto _ : state) {
        Scenario scenario = englishReading(cleanReading(5));
        scenario.jumpAtUnit = 800;
        scenario.jumpUnits = int(state.range(0));
        scenario.maxSeconds = 600;
        FollowSimulation simulation(text, scenario, std::make_shared<EnglishSpeech>(lexicon));
        m = simulation.run(FakeClock());
    }
    report(state, m);
}

// Decision times on a script of about 20,000 words (the English scripts, or the Chinese
// ones, repeated) read with the usual mistakes, remarks that are not in the script and a
// skip far beyond the re-anchor reach, after which every decision runs its re-anchor
// searches and finds nothing; real clock and the default budget. The target: the 99th
// percentile of a decision at most 1 ms: decisionP99us (wall clock) and decisionCpuP99us
// (processor time of the deciding thread, the measure that holds on a busy machine);
// searchingCpuP99us is that of the decisions whose tracking search failed.
void BM_DecisionTimesOn20000Words(benchmark::State &state)
{
    const bool english = state.range(0) == 1;
    static const EnglishLexicon lexicon = EnglishSpeech::appLexicon();
    if (english && lexicon.entries().isEmpty()) {
        state.SkipWithError("the generated pronunciation dictionary is not in the build tree");
        return;
    }
    const QString one = english ? readFixture(QStringLiteral("en_quarterly_update.txt")) + QLatin1Char('\n') +
                                      readFixture(QStringLiteral("en_science_talk.txt")) + QLatin1Char('\n') +
                                      readFixture(QStringLiteral("en_product_keynote.txt"))
                                : allFixtures();
    QString text;
    while (text.split(QLatin1Char(' ')).size() < 20000 && text.size() < (english ? 200000 : 22000))
        text += one + QLatin1Char('\n');
    Metrics m;
    int units = 0;
    for (auto _ : state) {
        Scenario scenario = noisyReading(9);
        scenario.adLibRate = 0.3;
        scenario.adLibPassages = {english ? QStringLiteral("we will take questions after the break so hold on to them")
                                          : QStringLiteral("我们稍后会有提问环节请大家先把问题记下来")};
        scenario.jumpAtUnit = 200;
        scenario.jumpUnits = 9000;
        scenario.maxSeconds = 900;
        if (english)
            scenario = englishReading(scenario);
        FollowSimulation simulation(text, scenario,
                                    english ? std::shared_ptr<SpeechModel>(std::make_shared<EnglishSpeech>(lexicon))
                                            : std::make_shared<ChineseSpeech>());
        units = simulation.pipeline().engine().unitCount();
        m = simulation.run(systemClock());
    }
    report(state, m);
    state.counters["scriptUnits"] = units;
    state.counters["decisionCpuP99us"] = m.decisionCpuP99Micros;
    state.counters["searchingDecisions"] = m.searchingDecisions;
    state.counters["searchingCpuP99us"] = m.searchingDecisionP99Micros;
}

} // namespace

BENCHMARK(BM_DecisionTimesOn20000Words)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EnglishFarSkip)
    ->Arg(60)
    ->Arg(120)
    ->Arg(140)
    ->Arg(150)
    ->Arg(250)
    ->Arg(600)
    ->Arg(-100)
    ->Arg(-250)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TenMinuteSession)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arguments: scenario (0 clean, 1 noisy, 2 disrupted, 3 harsh) and script.
BENCHMARK(BM_QualitySweep)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Iterations(1);
// English: the same scenarios with contractions; scripts in the order listed above.
BENCHMARK(BM_EnglishQualitySweep)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(1);
