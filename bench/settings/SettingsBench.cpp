// Settings load and save through the preferences store, and the JSON form alone.
#include "core/PreferencesStore.h"
#include "settings/SettingsStore.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Five fields are changed from the defaults, among them numbers with a fraction, text and an enum,
// so the JSON benchmarks meet several kinds of value.
AppSettings sampleSettings()
{
    return settingsCopyWith(defaultAppSettings(), {.fontSize = 44.5,
                                                   .themeMode = QStringLiteral("dark"),
                                                   .language = QStringLiteral("zh-Hant"),
                                                   .textMirrorMode = TextMirrorMode::horizontal,
                                                   .prompterLetterSpacing = 0.75});
}

// The store and the repository are made once and serve all passes, so opening the file is not part
// of the time.
void BM_SettingsLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    store->setString(appSettingsKey, settingsToJsonText(sampleSettings()));
    SettingsRepository repository(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.loadSettings());
}
BENCHMARK(BM_SettingsLoad);

// Opening the store from disk as a fresh process does, then loading the settings.
void BM_SettingsLoadFromDisk(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // This store is a temporary that is gone at the end of the statement. The stores opened in the
    // loop therefore depend on what it left in the file.
    PreferencesStore(path).setString(appSettingsKey, settingsToJsonText(sampleSettings()));
    for (auto _ : state) {
        // Both objects are new in each pass, so opening and closing the store count as well as the
        // load.
        SettingsRepository repository(std::make_shared<PreferencesStore>(path));
        benchmark::DoNotOptimize(repository.loadSettings());
    }
}
BENCHMARK(BM_SettingsLoadFromDisk);

// A setter's write: the normalised record as JSON, written atomically to the store's file.
void BM_SettingsSave(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsRepository repository(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))));
    // The same record is saved every time. It is normalised inside the loop, so that cost belongs
    // to the save.
    const AppSettings settings = sampleSettings();
    for (auto _ : state)
        repository.saveSettingsJson(normalizeSettings(settings));
}
BENCHMARK(BM_SettingsSave);

// Only the conversion to text is timed, with no store or file involved.
void BM_SettingsToJsonText(benchmark::State &state)
{
    const AppSettings settings = sampleSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(settingsToJsonText(settings));
}
BENCHMARK(BM_SettingsToJsonText);

// The way back from JSON, with the bytes prepared outside the loop. Text that does not parse would
// give an empty object here, not an error.
void BM_SettingsFromJson(benchmark::State &state)
{
    const QByteArray text = settingsToJsonText(sampleSettings()).toUtf8();
    for (auto _ : state) {
        QJsonObject json = QJsonDocument::fromJson(text).object();
        // The migration changes the object in place, so it has to come before settingsFromJson
        // reads the fields.
        migrateLegacySettingsJson(json);
        benchmark::DoNotOptimize(normalizeSettings(settingsFromJson(json)));
    }
}
BENCHMARK(BM_SettingsFromJson);

} // namespace
