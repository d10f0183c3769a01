// Building the settings screen, opened from the prompter: every section, row and text, laid
// out and drawn once at 720 x 900. Target: under 50 ms.
#include "account/AuthProviders.h"
#include "account/BackendClient.h"
#include "account/QtHttpClient.h"
#include "app/ui/SettingsScreen.h"
#include "core/AppLocalizations.h"
#include "core/PackageInfo.h"
#include "core/SharedPreferencesProvider.h"
#include "speech/session/RecognizerProviders.h"

#include "support/BenchApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Times creating a settings screen and rendering it to a pixmap, with provider overrides supplying
// the backend client, preferences, package data and speech languages. The container and window are
// set up once, and each pass builds a new screen in them.
void BM_BuildSettingsScreen(benchmark::State &state)
{
    benchApplication();
    installAppTranslator(EnglishLocalizations::instance());
    QTemporaryDir dir;
    // Nobody is signed in; the client is never asked anything.
    auto backend = std::make_shared<BackendClient>(QUrl(QStringLiteral("https://127.0.0.1:1")), QStringLiteral("anon"),
                                                   std::make_shared<QtHttpClient>(1000));
    ProviderContainer container(
        {backendClientProvider.overrideWithValue(backend),
         sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json")))),
         packageInfoProvider.overrideWithValue(PackageInfo{"1.4.0", "27"}),
         scriptSpeechLanguageProvider.overrideWithValue(DetectedSpeechLanguage{QStringLiteral("ja-JP")}),
         effectiveSpeechLanguageProvider.overrideWithValue(QStringLiteral("ja-JP"))});
    // Declared after the container, so it is destroyed first and the container attached to it
    // outlives it.
    QWidget window;
    attachProviderContainer(&window, &container);
    window.resize(720, 900);
    for (auto _ : state) {
        auto *screen = new SettingsScreen(container, true, &window);
        screen->resize(window.size());
        screen->show();
        // The window is not shown here, so show() alone paints nothing; grab() does the layout and
        // drawing inside the timed part.
        benchmark::DoNotOptimize(screen->grab());
        // Deleting the screen keeps children from piling up in the window; the pause leaves the
        // teardown out of the time.
        state.PauseTiming();
        delete screen;
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_BuildSettingsScreen)->Unit(benchmark::kMillisecond);
