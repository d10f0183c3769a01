// A registration with four owners: the merge and the in-place update of the menu bar's
// actions. Target: under 1 ms.
#include "app/ui/MenuBarHost.h"
#include "core/SharedPreferencesProvider.h"
#include "core/ui/MenuCommandRegistry.h"

#include "support/BenchApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Times one owner registering its menu commands again while three others stay registered. An owner
// gets the slots whose number plus its own is even, so owners 0 and 2 overlap on the even slots
// and 1 and 3 on the odd ones.
MenuCommandHandlers filled(int owner)
{
    MenuCommandHandlers handlers;
    for (MenuSlot slot : allMenuSlots) {
        if ((int(slot) + owner) % 2 == 0)
            handlers.slot(slot) = [] {};
    }
    return handlers;
}

void BM_RegisterWithFourOwnersAndUpdateTheMenus(benchmark::State &state)
{
    benchApplication();
    QTemporaryDir dir;
    ProviderContainer container(
        {sharedPreferencesProvider.overrideWithValue(PreferencesStore::open(dir.filePath(QStringLiteral("p.json"))))});
    MenuBarHost host(container, new QWidget);
    auto registry = container.notifier(menuCommandRegistryProvider);
    int owners[4];
    for (int i = 0; i < 4; ++i)
        registry->registerMenuCommands(&owners[i], filled(i));
    // Round 1 fills the odd slots owner 3 already had, round 2 the even ones, so from the second
    // pass on its set flips.
    int round = 0;
    for (auto _ : state)
        registry->registerMenuCommands(&owners[3], filled(++round));
}
} // namespace

BENCHMARK(BM_RegisterWithFourOwnersAndUpdateTheMenus)->Unit(benchmark::kMicrosecond);
