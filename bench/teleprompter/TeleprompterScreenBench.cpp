// Teleprompter screen costs: a focus publication reaching the screen, one fade frame of both
// bars and one pop frame of the countdown number, painted offscreen at 1440 x 900.
#include "PrompterBenchSupport.h"

#include "core/FrameSchedulerProvider.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "library/ScriptProviders.h"
#include "settings/SettingsStore.h"
#include "speech/session/RecognizerProviders.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "teleprompter/chrome/ui/DesktopPrompterChrome.h"
#include "teleprompter/follow/FollowProviders.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/ui/TeleprompterScreen.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Sizes both the widgets and the images they are painted into, so a whole frame fits its image.
const QSize screenSize(1440, 900);

// A published focus reaching the screen: rewind state, menu record and debug lines.
void PrompterScreenFocusUpdate(benchmark::State &state)
{
    // Qt needs its application object before the first widget is made.
    ensureGuiApplication();
    QuietLogs quiet;
    // Declared before the store and the container, so the directory is removed only after both are
    // gone.
    QTemporaryDir dir;
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    FrameScheduler frames; // never pumped: the session is not prepared, the screen is built by hand
    ManualFrameDriver driver(frames);
    // The scheduler lives on the stack, so its shared_ptr gets a deleter that does nothing; the
    // default one would delete a stack object. Being declared earlier, the scheduler also outlives
    // the container.
    ProviderContainer container({
        sharedPreferencesProvider.overrideWithValue(store),
        effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("en-US")),
        frameSchedulerProvider.overrideWithValue(std::shared_ptr<FrameScheduler>(&frames, [](FrameScheduler *) {})),
    });
    {
        // Debug mode goes on before the screen is built, because the check after the loop reads
        // the debug panel.
        AppSettings settings = container.read(settingsProvider);
        settings.debugMode = true;
        container.notifier(settingsProvider)->updateSettings(settings);
    }
    container.notifier(preparedScriptProvider)->setState(std::optional<ScriptContent>(benchContent(5000)));
    FakeClock clock;
    FakeTimerScheduler timers(&clock);
    TeleprompterScreenEnvironment environment;
    environment.clock = &clock;
    environment.timers = &timers;
    // Answers at once with a finished future and ignores the flag, so the benchmark asks nothing
    // of the system's power settings.
    environment.keepAwake = [](bool) { return readyFuture(); };
    auto *screen = new TeleprompterScreen(container, environment);
    screen->resize(screenSize);
    screen->showPrompter();
    auto focus = container.notifier(visualFocusProvider);
    qint64 at = 0;
    for (auto _ : state) {
        // Counting up first makes each published state differ from the last, starting with {1, 6,
        // 11, 100000}. After the loop, at still holds the last value published, which the check
        // relies on.
        ++at;
        focus->setState(VisualFocusState{at, at + 5, at + 10, 100000});
    }
    // The debug panel shows the last published position.
    bool seen = false;
    // After three iterations, for example, one label has to read exactly "Locked: 3"; a single hit
    // is enough.
    for (const QLabel *line : screen->debugPanel()->findChildren<QLabel *>())
        seen = seen || line->text() == QStringLiteral("Locked: %1").arg(at);
    // Turns the run into an error, so that no time is reported for updates that never arrived.
    if (!seen)
        state.SkipWithError("the screen did not see the focus");
    // Deleted by hand while the container, clock and timers it was given are still alive; they are
    // locals and go only when the function returns.
    delete screen;
}
BENCHMARK(PrompterScreenFocusUpdate)->Unit(benchmark::kMicrosecond);

// One frame of the bars fading out, both painted.
void ChromeFadeFrame(benchmark::State &state)
{
    ensureGuiApplication();
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    FakeTimerScheduler timers;
    DesktopPrompterChromeInputs inputs;
    inputs.title = QStringLiteral("Oratelle Demo Script");
    inputs.statusText = QStringLiteral("Listening");
    inputs.isListening = true;
    inputs.canStop = true;
    inputs.canRewind = true;
    auto noop = [] {};
    inputs.onBack = inputs.onStartPause = inputs.onStop = inputs.onToggleMirror = noop;
    inputs.onDecreaseFont = inputs.onIncreaseFont = inputs.onRewind = noop;
    DesktopPrompterChrome chrome(frames, timers, PrompterChromeTheme(), inputs);
    auto *content = new QWidget;
    // A plain QWidget fills its area with the palette's Window colour only when this is set.
    content->setAutoFillBackground(true);
    QPalette black = content->palette();
    black.setColor(QPalette::Window, Qt::black);
    content->setPalette(black);
    chrome.setContent(content);
    chrome.resize(screenSize);
    QImage image(screenSize, QImage::Format_ARGB32_Premultiplied);
    bool shown = true;
    for (auto _ : state) {
        // No scheduled frame means the last fade has ended. Flipping the visibility starts the
        // next one, in the other direction, with the timer paused so that only fade frames are
        // measured.
        if (!frames.hasScheduledFrame()) {
            state.PauseTiming();
            shown = !shown;
            inputs.controlsVisible = shown;
            chrome.setInputs(inputs);
            driver.pump(); // the first frame of a fade starts its clock
            state.ResumeTiming();
        }
        driver.pump();
        QPainter painter(&image);
        // Each bar is drawn at its own position within its parent, so both land in their places in
        // the image. Advancing the fade and painting are timed together.
        chrome.topFade()->render(&painter, chrome.topFade()->pos());
        chrome.bottomFade()->render(&painter, chrome.bottomFade()->pos());
    }
}
BENCHMARK(ChromeFadeFrame)->Unit(benchmark::kMicrosecond);

// One frame of the countdown number popping in, over the whole prompter.
void CountdownFrame(benchmark::State &state)
{
    ensureGuiApplication();
    FrameScheduler frames;
    ManualFrameDriver driver(frames);
    CountdownOverlayView overlay(frames, 3, [] {});
    overlay.resize(screenSize);
    QImage image(screenSize, QImage::Format_ARGB32_Premultiplied);
    int seconds = 3;
    for (auto _ : state) {
        if (!frames.hasScheduledFrame()) {
            state.PauseTiming();
            // Steps 3, 2, 1 and back to 3. The overlay is built showing 3, so the first change
            // goes to 2 and is a real one.
            seconds = seconds == 1 ? 3 : seconds - 1;
            overlay.setRemainingSeconds(seconds);
            driver.pump();
            state.ResumeTiming();
        }
        driver.pump();
        // Clears the last frame, which would otherwise show through wherever the overlay is
        // translucent. The fill is part of the measured time.
        image.fill(Qt::black);
        overlay.render(&image);
    }
}
BENCHMARK(CountdownFrame)->Unit(benchmark::kMicrosecond);

} // namespace
