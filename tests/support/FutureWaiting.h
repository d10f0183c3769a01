#pragma once
// Waiting on the event loop in tests, beside TestWait.h: queued work, a future's error.
#include "core/AsyncSupport.h"
#include "core/StateError.h"

#include <QCoreApplication>
#include <QFuture>

// Runs queued work (future callbacks, resumed coroutines) until nothing more is posted.
inline void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The error text a finished future holds, or empty when it succeeded.
template<class T>
QString futureError(QFuture<T> future)
{
    try {
        async_detail::checkFinished(future);
        return QString();
    } catch (...) {
        return errorText(std::current_exception());
    }
}
