#pragma once
// Spins the event loop until a condition holds. The limit only guards against a hang;
// tests never depend on how long anything takes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
