#pragma once
// A small timer abstraction so code with delays and cadences can be driven by hand in tests.
//
//   TimerScheduler &timers = ...;                 // QtTimerScheduler in the app
//   std::unique_ptr<Timer> t = timers.singleShot(300, [this] { sync(); });
//   t.reset();                                    // cancels; so does t->cancel()
//
// Tests drive them by hand with FakeTimerScheduler (tests/support).
#include <QtGlobal>
#include <functional>
#include <memory>

// A started timer. Destroying it cancels it; callbacks never run after cancel().
class Timer
{
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class TimerScheduler
{
public:
    virtual ~TimerScheduler() = default;
    // Runs callback once after intervalMs (0 means: on the next turn of the event loop).
    virtual std::unique_ptr<Timer> singleShot(int intervalMs, std::function<void()> callback) = 0;
    // Runs callback every intervalMs until cancelled.
    virtual std::unique_ptr<Timer> periodic(int intervalMs, std::function<void()> callback) = 0;
};

// QTimer-backed timers on the calling thread (which needs an event loop).
class QtTimerScheduler final : public TimerScheduler
{
public:
    std::unique_ptr<Timer> singleShot(int intervalMs, std::function<void()> callback) override;
    std::unique_ptr<Timer> periodic(int intervalMs, std::function<void()> callback) override;
};
