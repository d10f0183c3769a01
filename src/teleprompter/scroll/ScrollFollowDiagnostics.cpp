/*
 * Builds the bundle of services and counters that scroll-follow objects work with. The three
 * providers create zeroed counters, and reading them through a container gives that container's
 * views one shared set, while the standalone builder makes a private set.
 */
#include "teleprompter/scroll/ScrollFollowDiagnostics.h"

#include "core/FrameSchedulerProvider.h"

const Provider<std::shared_ptr<ScrollFollowTickDiagnostics>>
    scrollFollowTickDiagnosticsProvider([](ProviderRef &) { return std::make_shared<ScrollFollowTickDiagnostics>(); },
                                        "scrollFollowTickDiagnosticsProvider");

const Provider<std::shared_ptr<FollowScrollDiagnostics>>
    followScrollDiagnosticsProvider([](ProviderRef &) { return std::make_shared<FollowScrollDiagnostics>(); },
                                    "followScrollDiagnosticsProvider");

const Provider<std::shared_ptr<ScriptLayoutDiagnostics>>
    scriptLayoutDiagnosticsProvider([](ProviderRef &) { return std::make_shared<ScriptLayoutDiagnostics>(); },
                                    "scriptLayoutDiagnosticsProvider");

// The shared counters store clock times of their last report, so environments made from one
// container need clocks with the same time base.
ScrollFollowEnvironment scrollFollowEnvironment(ProviderContainer &container, std::shared_ptr<Clock> clock)
{
    return {container.read(frameSchedulerProvider), std::move(clock),
            container.read(scrollFollowTickDiagnosticsProvider), container.read(followScrollDiagnosticsProvider),
            container.read(scriptLayoutDiagnosticsProvider)};
}

// New counters on each call: two environments built here share no counts and no report times.
ScrollFollowEnvironment standaloneScrollFollowEnvironment(std::shared_ptr<FrameScheduler> frames,
                                                          std::shared_ptr<Clock> clock)
{
    return {std::move(frames), std::move(clock), std::make_shared<ScrollFollowTickDiagnostics>(),
            std::make_shared<FollowScrollDiagnostics>(), std::make_shared<ScriptLayoutDiagnostics>()};
}
