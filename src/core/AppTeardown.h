#pragma once
// The last stage of a run, after the event loop: the application object is being (or has been)
// destroyed.
#include <QCoreApplication>

// True from the application object's destruction on. No event loop runs again, and Qt deletes
// the events still queued while it holds the event queue's lock: code run from their destructors
// must neither post an event nor finish a future a QFutureWatcher watches, or the process
// deadlocks on that lock.
inline bool appTearingDown()
{
    return QCoreApplication::closingDown() && !QCoreApplication::instance();
}
