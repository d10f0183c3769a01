#include "core/FrameSchedulerProvider.h"

namespace {
// The scheduler and the ticker that drives it live and die together.
struct DrivenFrameScheduler {
    FrameScheduler scheduler;
    QtFrameTicker ticker{scheduler};
};
} // namespace

const Provider<std::shared_ptr<FrameScheduler>> frameSchedulerProvider(
    [](ProviderRef &) -> std::shared_ptr<FrameScheduler> {
        auto driven = std::make_shared<DrivenFrameScheduler>();
        return std::shared_ptr<FrameScheduler>(driven, &driven->scheduler);
    },
    "frameSchedulerProvider");
