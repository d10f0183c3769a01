#pragma once
// The entry the foreground-task service calls in an execution context of its
// own. The app keeps no background task: its handler does nothing.
class ForegroundTaskHandler
{
public:
    virtual ~ForegroundTaskHandler() = default;
    virtual void onStart() {}
    virtual void onRepeatEvent() {}
    virtual void onDestroy() {}
};

extern "C" void foregroundTaskStartCallback();
// The handler the last call installed in this context (null before).
ForegroundTaskHandler *installedForegroundTaskHandler();
