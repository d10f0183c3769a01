#include "output/OutputEngineServices.h"

const Provider<std::shared_ptr<TimerScheduler>> outputTimerSchedulerProvider(
    [](ProviderRef &) -> std::shared_ptr<TimerScheduler> { return std::make_shared<QtTimerScheduler>(); },
    "outputTimerSchedulerProvider");

const Provider<std::shared_ptr<Clock>> outputClockProvider(
    [](ProviderRef &) -> std::shared_ptr<Clock> { return std::shared_ptr<Clock>(&appClock(), [](Clock *) {}); },
    "outputClockProvider");
