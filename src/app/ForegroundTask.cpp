/*
 * Keeps one handler per thread; each start callback destroys that thread's previous one,
 * invalidating earlier pointers.
 */
#include "app/ForegroundTask.h"

#include <memory>

namespace {
thread_local std::unique_ptr<ForegroundTaskHandler> handler;
}

extern "C" void foregroundTaskStartCallback()
{
    handler = std::make_unique<ForegroundTaskHandler>();
}

ForegroundTaskHandler *installedForegroundTaskHandler()
{
    return handler.get();
}
