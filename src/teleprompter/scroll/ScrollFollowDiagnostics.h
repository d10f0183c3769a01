#pragma once
// Counters of follow scrolling, one set of each kind per UI engine (held by that engine's
// container), shared by every prompter view running on it, and the services the scroll-follow
// objects of one engine use.
#include "core/Clock.h"
#include "core/FrameScheduler.h"
#include "core/Providers.h"

#include <QString>
#include <memory>
#include <optional>

// Frame timing of the glides: reported at most once a second.
struct ScrollFollowTickDiagnostics {
    int tickCount = 0;
    int slowFrames32 = 0;
    int slowFrames50 = 0;
    int slowFrames100 = 0;
    int suppressedAnimations = 0;
    qint64 maxIntervalMicros = 0;
    // Clock time of the last report; none until the first, so the first tick reports at once.
    std::optional<qint64> lastReportMicros;
};

// Follow-scroll requests: reported once a second and after every issued scroll.
struct FollowScrollDiagnostics {
    int requests = 0;
    int skipped = 0;
    int animatedTargets = 0;
    int snappedTargets = 0;
    double maxAbsDelta = 0;
    std::optional<qint64> lastReportMicros;
};

// Re-layouts of the script text and anchor estimates: reported at most once a second.
struct ScriptLayoutDiagnostics {
    int painterRebuilds = 0;
    int anchorQueries = 0;
    std::optional<qint64> lastReportMicros;
};

extern const Provider<std::shared_ptr<ScrollFollowTickDiagnostics>> scrollFollowTickDiagnosticsProvider;
extern const Provider<std::shared_ptr<FollowScrollDiagnostics>> followScrollDiagnosticsProvider;
extern const Provider<std::shared_ptr<ScriptLayoutDiagnostics>> scriptLayoutDiagnosticsProvider;

// What the scroll-follow objects of one UI engine share. The clock measures the cooldowns, the
// snap suppression and the report intervals.
struct ScrollFollowEnvironment {
    std::shared_ptr<FrameScheduler> frames;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<ScrollFollowTickDiagnostics> tickDiagnostics;
    std::shared_ptr<FollowScrollDiagnostics> scrollDiagnostics;
    std::shared_ptr<ScriptLayoutDiagnostics> layoutDiagnostics;
};

// The engine's frames and diagnostics from its container, with the given clock.
ScrollFollowEnvironment scrollFollowEnvironment(ProviderContainer &container, std::shared_ptr<Clock> clock);
// Frames and a clock with diagnostics of their own, for a view outside any container.
ScrollFollowEnvironment standaloneScrollFollowEnvironment(std::shared_ptr<FrameScheduler> frames,
                                                          std::shared_ptr<Clock> clock);

// A number in the log lines of follow scrolling, with a fixed number of decimals.
inline QString decimalText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Whether at least intervalMicros have passed on the clock since `since` (always when none).
inline bool elapsedAtLeast(const Clock &clock, const std::optional<qint64> &since, qint64 intervalMicros)
{
    return !since || clock.monotonicMicros() - *since >= intervalMicros;
}
