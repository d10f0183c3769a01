#pragma once
// Runs one start of voice follow through preparing, a 3 s countdown and starting, and publishes
// the state the start overlay draws. A generation counter makes every await point notice a newer
// run, a cancel or the disposal; at most one run and one cancel action are active at a time.
//
//   auto coordinator = PrompterStartCoordinator::create(clock, timers);
//   QFuture<bool> started = coordinator->runStartSequence(cancel, onError, prepare, arm);
//   coordinator->cancelStartSequence();   // from the overlay's cancel, Stop, exit, background
#include "core/Clock.h"
#include "core/Timers.h"
#include "teleprompter/session/PrompterStartState.h"

#include <QFuture>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

template<class T>
class Completer;

class PrompterStartCoordinator : public std::enable_shared_from_this<PrompterStartCoordinator>
{
public:
    using Action = std::function<QFuture<void>()>;
    using ErrorReporter = std::function<void(std::exception_ptr error, PrompterStartPhase phase)>;
    using Listener = std::function<void(const PrompterStartStateRef &state)>;

    static constexpr int countdownMicros = 3'000'000;
    static constexpr int tickIntervalMs = 50;

    static std::shared_ptr<PrompterStartCoordinator> create(const Clock &clock, TimerScheduler &timers);
    ~PrompterStartCoordinator();

    // true once the run has reached the end of the starting phase; false when refused (not idle,
    // a cancel action still running, disposed), cancelled, superseded or failed.
    QFuture<bool> runStartSequence(Action cancel, ErrorReporter onError, Action prepare, Action arm);
    // Aborts a run in any phase; completes when its cancel action has finished. Idle: nothing.
    QFuture<void> cancelStartSequence();
    // Once: no state is published afterwards; the cancel action still runs in the background.
    void dispose();

    const PrompterStartStateRef &startState() const { return m_state; }
    PrompterStartPhase phase() const { return m_state->phase; }
    int addListener(Listener listener);
    void removeListener(int id) { m_listeners.erase(id); }
    bool isDisposed() const { return m_disposed; }
    int startGeneration() const { return m_startGeneration; }
    bool isCancelRunning() const { return m_runningCancel.has_value(); }

private:
    PrompterStartCoordinator(const Clock &clock, TimerScheduler &timers);
    void emitStartState(const PrompterStartStateRef &state);
    bool superseded(int generation) const { return m_disposed || m_startGeneration != generation; }
    QFuture<void> runCountdown();
    void countdownTick();
    void stopCountdownTimers();
    void completeStartingWait();
    QFuture<void> runCancelAction();
    QFuture<void> forgetCancelWhenDone(QFuture<void> action, int id);

    const Clock &m_clock;
    TimerScheduler &m_timers;
    PrompterStartStateRef m_state = PrompterStartState::idle();
    std::map<int, Listener> m_listeners;
    int m_nextListenerId = 1;
    std::unique_ptr<Timer> m_countdownTicker;
    std::optional<qint64> m_countdownStartMicros;
    std::shared_ptr<Completer<void>> m_countdownDone;
    std::shared_ptr<Completer<void>> m_startingWait;
    Action m_pendingCancel;
    struct RunningCancel {
        int id;
        QFuture<void> future;
    };
    std::optional<RunningCancel> m_runningCancel;
    int m_nextCancelId = 1;
    int m_startGeneration = 0;
    bool m_disposed = false;
};
