#pragma once
// Runs the event loop until a condition holds. The limit only stops a hung test; no test
// depends on how long anything takes.
#include <QFuture>
#include <QtCore/qtestsupport_core.h>
#include <functional>

inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 30000)
{
    return QTest::qWaitFor(condition, limitMs);
}

template<class T>
bool waitUntilFinished(const QFuture<T> &future, int limitMs = 30000)
{
    return waitUntil([&] { return future.isFinished(); }, limitMs);
}
