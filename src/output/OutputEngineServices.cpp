/*
 * Supplies the output side's timers and clock as providers. The timer scheduler wraps each
 * callback before passing it to a Qt scheduler, so that it runs through the engine's guard.
 */
#include "output/OutputEngineServices.h"

#include "core/UiEngine.h"

#include <QPointer>

namespace {
// The engine's timers: a callback that throws is caught at the engine's boundary (its
// uncaught-error handler logs it) and the engine goes on.
class EngineGuardedTimers final : public TimerScheduler
{
public:
    explicit EngineGuardedTimers(UiEngine *engine) : m_engine(engine) {}
    std::unique_ptr<Timer> singleShot(int intervalMs, std::function<void()> callback) override
    {
        return m_inner.singleShot(intervalMs, guarded(std::move(callback)));
    }
    std::unique_ptr<Timer> periodic(int intervalMs, std::function<void()> callback) override
    {
        return m_inner.periodic(intervalMs, guarded(std::move(callback)));
    }

private:
    std::function<void()> guarded(std::function<void()> callback) const
    {
        // The lambda holds its own copies of the pointer and callback and does not depend on this
        // scheduler. Once the engine is destroyed the QPointer is null, and the callback runs
        // unguarded.
        return [engine = m_engine, callback = std::move(callback)] {
            if (engine)
                engine->guard(callback);
            else
                callback();
        };
    }
    QtTimerScheduler m_inner;
    QPointer<UiEngine> m_engine;
};
} // namespace

const Provider<std::shared_ptr<TimerScheduler>> outputTimerSchedulerProvider(
    [](ProviderRef &ref) -> std::shared_ptr<TimerScheduler> {
        return std::make_shared<EngineGuardedTimers>(ref.read(uiEngineProvider));
    },
    "outputTimerSchedulerProvider");

// appClock() hands out a reference, so the shared pointer gets a deleter that does nothing:
// dropping the last copy must not delete the clock.
const Provider<std::shared_ptr<Clock>> outputClockProvider(
    [](ProviderRef &) -> std::shared_ptr<Clock> { return std::shared_ptr<Clock>(&appClock(), [](Clock *) {}); },
    "outputClockProvider");
