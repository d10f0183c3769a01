// The settings window while the user works it. Targets: one slider tick on the UI thread (setter,
// notification, row updated; the preferences file is written by the store's own thread, the
// ticks of a drag together) under 1 ms; one tracking pass under 0.2 ms.
#include "app/ui/AppSettingsBlocks.h"
#include "core/SharedPreferencesProvider.h"
#include "settings/SettingsStore.h"
#include "settings/ui/PrompterTextSettingsBlock.h"
#include "settings/ui/SettingsBlocks.h"
#include "settings/ui/SettingsValueSlider.h"
#include "settings/ui/SettingsWindowView.h"

#include "support/BenchApplication.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
struct SettingsFixture {
    QTemporaryDir dir;
    ProviderContainer container{
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))}};
};

void BM_FontSizeSliderTick(benchmark::State &state)
{
    benchApplication();
    SettingsFixture fixture;
    PrompterTextSettingsBlock block(fixture.container);
    block.resize(680, 900);
    block.show();
    QSlider *slider = block.fontSizeSlider()->slider();
    int tick = slider->value();
    for (auto _ : state) {
        tick = tick == 20 ? 8 : tick + 1;
        slider->setValue(tick);
    }
    if (fixture.container.read(settingsProvider).fontSize != block.fontSizeSlider()->value())
        state.SkipWithError("the setting did not follow the slider");
}
BENCHMARK(BM_FontSizeSliderTick)->Unit(benchmark::kMicrosecond);

void BM_TrackingPass(benchmark::State &state)
{
    benchApplication();
    registerAppSettingsBlocks();
    SettingsFixture fixture;
    SettingsWindowView view([&](SettingsSection section, QWidget *parent, MessageArea *messenger) -> QList<QWidget *> {
        QWidget *block = buildSettingsBlock(section, SettingsBlockContext{fixture.container, parent, messenger});
        return block ? QList<QWidget *>{block} : QList<QWidget *>{};
    });
    view.resize(1100, 700);
    view.show();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    for (auto _ : state)
        view.trackVisibleSettingsSection();
    benchmark::DoNotOptimize(view.selectedSection());
}
BENCHMARK(BM_TrackingPass)->Unit(benchmark::kMicrosecond);
} // namespace
