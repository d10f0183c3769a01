#pragma once
// Work that follows a successful start without holding up the gate: read the
// settings and, unless the user opted out of analytics (checked again after
// 2 s), switch product analytics on. Never fails; any error ends it silently.
#include <functional>
#include <memory>

class ProviderContainer;
class StartupRun;
class TimerScheduler;

// The analytics duties (set up the service, send the first-open event, start
// the auth bridge). Unset ones are skipped.
struct PostStartupAnalytics {
    // Returns whether analytics could be set up.
    std::function<bool()> setupAnalytics;
    std::function<void()> logAppFirstOpen;
    std::function<void()> startAuthAnalytics;
};

inline constexpr int postStartupRecheckDelayMs = 2000;

void runPostStartup(StartupRun *run, ProviderContainer &container, TimerScheduler &timers,
                    const PostStartupAnalytics &analytics);
