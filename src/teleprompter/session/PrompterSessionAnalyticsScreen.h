#pragma once
// What session analytics reads and writes of a teleprompter screen: the current session record
// and its counters (set when a session starts, cleared when it ends), the app's lifecycle state
// as the screen last heard it, and whether the screen is still mounted, exiting or disposed.
#include "teleprompter/session/PromptingSessionServices.h"

class PrompterSessionAnalyticsScreen
{
public:
    virtual ~PrompterSessionAnalyticsScreen() = default;
    virtual std::optional<PrompterSessionAnalytics> &sessionAnalytics() = 0;
    virtual PromptingSessionCounters &sessionCounters() = 0;
    virtual AppLifecycleState appLifecycleState() const = 0;
    virtual bool isScreenMounted() const = 0;
    virtual bool isScreenExiting() const = 0;
    virtual bool isScreenDisposed() const = 0;
};
