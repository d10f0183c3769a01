#pragma once
// The output engine's timers and clock (one set per engine container); tests override them with
// a FakeTimerScheduler and a FakeClock. A zero-delay single shot is the engine's "microtask": a
// call queued to the next turn of the event loop.
#include "core/Clock.h"
#include "core/Providers.h"
#include "core/Timers.h"

#include <memory>

extern const Provider<std::shared_ptr<TimerScheduler>> outputTimerSchedulerProvider;
extern const Provider<std::shared_ptr<Clock>> outputClockProvider;
