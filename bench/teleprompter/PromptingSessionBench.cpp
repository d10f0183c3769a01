// Prompting-session costs: keep-awake request bursts and the sentence start of a long run of
// text without a separator.
#include "PrompterBenchSupport.h"

#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/follow/SentenceBoundaries.h"
#include "teleprompter/session/KeepAwakeSerializer.h"
#include "teleprompter/session/PrompterDisplayState.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 1,000 requests while one apply runs: each only records the wish.
void KeepAwakeBurst(benchmark::State &state)
{
    ensureGuiApplication();
    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    for (auto _ : state) {
        state.PauseTiming();
        // The owner is shared by the whole program, so it is cleared before create() and again
        // after the run; each pass starts without a serializer from the last.
        KeepAwakeSerializer::clearOwner();
        Completer<void> running;
        int applies = 0;
        // The first apply stays unfinished until running.complete(); later ones finish at once.
        // The callback holds running and applies by reference, so both must outlive the
        // serializer's work.
        auto serializer = KeepAwakeSerializer::create(
            [&](bool) {
                ++applies;
                return applies == 1 ? running.future() : readyFuture();
            },
            timers);
        serializer->request(true, {});
        // The burst must meet an apply that is already running, so events are handled until the
        // callback has been entered.
        while (applies == 0)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        // Even numbers ask for true and odd ones for false, so the wish flips each time and ends
        // at false, the opposite of the apply in progress.
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(serializer->request(i % 2 == 0, {}));
        state.PauseTiming();
        // Lets the held apply finish and waits for whatever follows from the burst, outside the
        // timing and before the locals used by the callback go out of scope.
        running.complete();
        while (serializer->isRunning())
            QCoreApplication::processEvents();
        KeepAwakeSerializer::clearOwner();
        state.ResumeTiming();
    }
}
BENCHMARK(KeepAwakeBurst)->Unit(benchmark::kMicrosecond);

void SentenceStartBefore(benchmark::State &state)
{
    // One letter repeated gives the search no sentence end to stop at, and it starts from the last
    // character, index 119,999.
    const QString text(120'000, QLatin1Char('a'));
    for (auto _ : state)
        benchmark::DoNotOptimize(sentenceStartBefore(text, text.size() - 1));
}
BENCHMARK(SentenceStartBefore)->Unit(benchmark::kMicrosecond);

// One focus publication through the display state to a listener, 20,000-word script.
void DisplayStateRecompute(benchmark::State &state)
{
    ensureGuiApplication();
    QTemporaryDir dir;
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store),
                                 effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US"))});
    // Set before the listener is attached, so preparing the script is not part of what the loop
    // measures.
    container.notifier(preparedScriptProvider)->setState(std::optional<ScriptContent>(benchContent(20000)));
    qint64 delivered = 0;
    // The listener adds up a field of each state it gets, which gives the delivered state a use
    // that the compiler can't drop.
    auto listening = container.listen(prompterDisplayStateProvider,
                                      [&](const PrompterDisplayState &, const PrompterDisplayState &next) {
                                          delivered += next.focus.lockedCharIndex;
                                      });
    auto focus = container.notifier(visualFocusProvider);
    qint64 at = 0;
    for (auto _ : state) {
        // The position moves by one on each pass, so no publication equals the one before it.
        ++at;
        focus->setState(VisualFocusState{at, at, at + 10, 100000});
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(DisplayStateRecompute)->Unit(benchmark::kMicrosecond);

} // namespace
