/*
 * Runs probes, debounces, drag ticks and time-outs on the shared TimerScheduler. The three classes
 * each hold a single timer and replace it on a new start, while the time-out function can have
 * several pending at once.
 */
#include "host/PrompterTimerServices.h"

#include <cmath>

int secondsToMs(double seconds)
{
    // Rounds to the nearest millisecond where a cast would cut: 0.0166 s gives 17, not 16.
    return int(std::lround(seconds * 1000));
}

void PrompterTimerProbeScheduler::schedule(double intervalSeconds, std::function<void()> action)
{
    m_timer.reset();
    m_timer = m_timers->periodic(secondsToMs(intervalSeconds), std::move(action));
}

void PrompterTimerDebounceScheduler::schedule(double delaySeconds, std::function<void()> action)
{
    m_timer.reset();
    m_timer = m_timers->singleShot(secondsToMs(delaySeconds), std::move(action));
}

void PrompterTimerUserDragTicker::start(std::function<void()> action)
{
    m_timer.reset();
    m_timer = m_timers->periodic(intervalMs, std::move(action));
}

PrompterProbeTimeoutScheduling timerProbeTimeoutScheduling(std::shared_ptr<TimerScheduler> timers)
{
    // The pending time-outs are owned here, not by their cancel functions.
    auto pending = std::make_shared<std::list<std::shared_ptr<Timer>>>();
    return [timers, pending](double intervalSeconds, std::function<void()> action) -> std::function<void()> {
        // Finished timers leave the list here, at the next call, and not from their own action.
        pending->remove_if([](const std::shared_ptr<Timer> &timer) { return !timer->isActive(); });
        std::shared_ptr<Timer> timer = timers->singleShot(secondsToMs(intervalSeconds), std::move(action));
        pending->push_back(timer);
        // Weak, so a cancel after that sweep does nothing.
        std::weak_ptr<Timer> weak = timer;
        return [weak] {
            if (std::shared_ptr<Timer> held = weak.lock())
                held->cancel();
        };
    };
}
