#pragma once
// The frames of one UI engine. Each engine's container makes its own scheduler, driven at about
// 60 Hz by a QtFrameTicker; tests override it with a scheduler they pump by hand:
//   FrameScheduler frames;  ManualFrameDriver driver(frames);
//   ProviderContainer container({frameSchedulerProvider.overrideWithValue(
//       std::shared_ptr<FrameScheduler>(&frames, [](FrameScheduler *) {}))});
#include "core/FrameScheduler.h"
#include "core/Providers.h"

#include <memory>

extern const Provider<std::shared_ptr<FrameScheduler>> frameSchedulerProvider;
