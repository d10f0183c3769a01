#pragma once
// The timers of the output-window manager, over core/Timers.h so tests drive them by hand.
#include "core/Timers.h"

#include <functional>
#include <list>
#include <memory>

class PrompterProbeScheduling
{
public:
    virtual ~PrompterProbeScheduling() = default;
    // Replaces any running schedule with one that runs action every intervalSeconds.
    virtual void schedule(double intervalSeconds, std::function<void()> action) = 0;
    virtual void cancel() = 0;
};

class PrompterDebounceScheduling
{
public:
    virtual ~PrompterDebounceScheduling() = default;
    // Replaces the pending action with one that runs once after delaySeconds.
    virtual void schedule(double delaySeconds, std::function<void()> action) = 0;
    virtual void cancel() = 0;
};

class PrompterUserDragTicking
{
public:
    virtual ~PrompterUserDragTicking() = default;
    // Replaces the running ticker with one that runs action 120 times a second.
    virtual void start(std::function<void()> action) = 0;
    virtual void stop() = 0;
};

// Starts a one-shot time-out and returns the function that cancels it. Dropping the returned
// function does not cancel the time-out.
using PrompterProbeTimeoutScheduling =
    std::function<std::function<void()>(double intervalSeconds, std::function<void()> action)>;

class PrompterTimerProbeScheduler final : public PrompterProbeScheduling
{
public:
    explicit PrompterTimerProbeScheduler(std::shared_ptr<TimerScheduler> timers) : m_timers(std::move(timers)) {}
    void schedule(double intervalSeconds, std::function<void()> action) override;
    void cancel() override { m_timer.reset(); }

private:
    std::shared_ptr<TimerScheduler> m_timers;
    std::unique_ptr<Timer> m_timer;
};

class PrompterTimerDebounceScheduler final : public PrompterDebounceScheduling
{
public:
    explicit PrompterTimerDebounceScheduler(std::shared_ptr<TimerScheduler> timers) : m_timers(std::move(timers)) {}
    void schedule(double delaySeconds, std::function<void()> action) override;
    void cancel() override { m_timer.reset(); }

private:
    std::shared_ptr<TimerScheduler> m_timers;
    std::unique_ptr<Timer> m_timer;
};

class PrompterTimerUserDragTicker final : public PrompterUserDragTicking
{
public:
    // 1/120 s rounded to the timer's millisecond grain.
    static constexpr int intervalMs = 8;

    explicit PrompterTimerUserDragTicker(std::shared_ptr<TimerScheduler> timers) : m_timers(std::move(timers)) {}
    void start(std::function<void()> action) override;
    void stop() override { m_timer.reset(); }

private:
    std::shared_ptr<TimerScheduler> m_timers;
    std::unique_ptr<Timer> m_timer;
};

// Time-outs on the given timers; the timers live until they fire or are cancelled.
PrompterProbeTimeoutScheduling timerProbeTimeoutScheduling(std::shared_ptr<TimerScheduler> timers);

int secondsToMs(double seconds);
