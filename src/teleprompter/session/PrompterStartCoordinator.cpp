/*
 * Drives a start as one coroutine that awaits the prepare action, the countdown and the arm
 * action, publishing a state before each. Cancel and disposal raise the generation and complete
 * whatever internal wait is pending, so the run wakes, sees it is superseded and leaves without
 * publishing. Whoever ends a run early also takes its cancel action, which therefore runs at most
 * once.
 */
#include "teleprompter/session/PrompterStartCoordinator.h"

#include "core/AsyncSupport.h"

namespace {

// The starting race: armed, cancelled, or the arm's failure.
struct ArmOutcome {
    bool cancelled = false;
    std::exception_ptr error;
};

// Takes the action by value so the callable lives in the coroutine's frame; the caller's copy is
// gone once runCancelAction() returns. Both a throw and a failed future end here.
QFuture<void> runIgnoringErrors(PrompterStartCoordinator::Action action)
{
    try {
        {
            const auto pending = action();
            co_await pending;
        }
    } catch (...) {
    }
}

// Turns a throw made before there is a future into a failed future, so both kinds of failure take
// the same path.
QFuture<void> startAction(const PrompterStartCoordinator::Action &action)
{
    try {
        return action();
    } catch (...) {
        return failedFuture(std::current_exception());
    }
}

} // namespace

std::shared_ptr<PrompterStartCoordinator> PrompterStartCoordinator::create(const Clock &clock, TimerScheduler &timers)
{
    return std::shared_ptr<PrompterStartCoordinator>(new PrompterStartCoordinator(clock, timers));
}

PrompterStartCoordinator::PrompterStartCoordinator(const Clock &clock, TimerScheduler &timers)
    : m_clock(clock), m_timers(timers)
{
}

PrompterStartCoordinator::~PrompterStartCoordinator()
{
    m_countdownTicker.reset();
}

int PrompterStartCoordinator::addListener(Listener listener)
{
    if (m_disposed)
        return 0;
    // Ids start at 1, so the 0 given after disposal matches no listener.
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void PrompterStartCoordinator::emitStartState(const PrompterStartStateRef &state)
{
    if (m_disposed || state == m_state)
        return;
    m_state = state;
    // A listener may add or remove listeners, so the loop walks a copy and looks each id up again:
    // one removed meanwhile is not called, one added waits for the next state.
    const auto listeners = m_listeners;
    for (const auto &[id, listener] : listeners) {
        if (m_listeners.count(id))
            listener(m_state);
    }
}

QFuture<bool> PrompterStartCoordinator::runStartSequence(Action cancel, ErrorReporter onError, Action prepare,
                                                         Action arm)
{
    // Keeps the coordinator alive across the awaits, even if its owner lets go.
    auto self = shared_from_this();
    // The phase is already idle while a cancel action still runs, so the phase alone would let a
    // new start overlap it.
    if (m_disposed || m_state->phase != PrompterStartPhase::idle || m_runningCancel)
        co_return false;
    const int generation = ++m_startGeneration;
    m_pendingCancel = std::move(cancel);
    emitStartState(PrompterStartState::preparing());

    std::exception_ptr failure;
    try {
        {
            const auto pending = startAction(prepare);
            co_await pending;
        }
        if (superseded(generation))
            co_return false;
        {
            const auto pending = runCountdown();
            co_await pending;
        }
        if (superseded(generation))
            co_return false;

        emitStartState(PrompterStartState::starting());
        auto startingWait = std::make_shared<Completer<void>>();
        m_startingWait = startingWait;
        Completer<ArmOutcome> race;
        whenFinished(startAction(arm), [race](QFuture<void> finished) mutable {
            race.complete(ArmOutcome{false, futureFailure(finished)});
        });
        // A cancel ends the race through startingWait without waiting for arm, which may still be
        // running.
        whenFinished(startingWait->future(), [race](QFuture<void>) mutable { race.complete(ArmOutcome{true, {}}); });
        const auto outcomePending = race.future();
        const ArmOutcome outcome = co_await outcomePending;
        if (m_startingWait == startingWait)
            m_startingWait.reset();
        if (outcome.cancelled)
            co_return false;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if (superseded(generation))
            co_return false;
        // The start succeeded, so its cancel action is dropped unrun.
        m_pendingCancel = nullptr;
        emitStartState(PrompterStartState::idle());
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }

    // A failure that arrives after a cancel or disposal is not reported.
    if (superseded(generation))
        co_return false;
    if (onError) {
        try {
            onError(failure, m_state->phase);
        } catch (...) {
        }
    }
    ++m_startGeneration;
    completeStartingWait();
    stopCountdownTimers();
    // Started before idle is published, so a listener that starts again on idle is refused while
    // this action is still running.
    QFuture<void> cancelling = runCancelAction();
    emitStartState(PrompterStartState::idle());
    co_await cancelling;
    co_return false;
}

QFuture<void> PrompterStartCoordinator::runCountdown()
{
    m_countdownStartMicros = m_clock.monotonicMicros();
    auto done = std::make_shared<Completer<void>>();
    m_countdownDone = done;
    countdownTick();
    // The first tick publishes 3 at once, and a listener may cancel in response. That completes
    // done, and no ticker may be started then.
    if (!done->isCompleted()) {
        m_countdownTicker = m_timers.periodic(tickIntervalMs, [this] { countdownTick(); });
    }
    return done->future();
}

void PrompterStartCoordinator::countdownTick()
{
    const qint64 elapsed = m_countdownStartMicros ? m_clock.monotonicMicros() - *m_countdownStartMicros : 0;
    const qint64 remaining = countdownMicros - elapsed;
    if (remaining > 0)
        emitStartState(PrompterStartState::countdown(int((remaining + 999'999) / 1'000'000)));
    else
        stopCountdownTimers();
}

void PrompterStartCoordinator::stopCountdownTimers()
{
    if (m_countdownTicker) {
        m_countdownTicker->cancel();
        m_countdownTicker.reset();
    }
    m_countdownStartMicros.reset();
    // Emptied before completing, so code resumed by the completion finds no old countdown here.
    if (auto done = std::exchange(m_countdownDone, nullptr))
        done->complete();
}

void PrompterStartCoordinator::completeStartingWait()
{
    if (auto wait = std::exchange(m_startingWait, nullptr))
        wait->complete();
}

QFuture<void> PrompterStartCoordinator::runCancelAction()
{
    if (m_runningCancel)
        return m_runningCancel->future;
    Action cancel = std::exchange(m_pendingCancel, nullptr);
    if (!cancel)
        return readyFuture();
    const int id = m_nextCancelId++;
    QFuture<void> action = runIgnoringErrors(cancel);
    // An action that finished at once is not recorded, so a new start is possible right away.
    if (action.isFinished())
        return action;
    m_runningCancel = RunningCancel{id, action};
    // This future finishes after the record is cleared, so a caller that awaited it can start
    // again.
    return forgetCancelWhenDone(action, id);
}

QFuture<void> PrompterStartCoordinator::forgetCancelWhenDone(QFuture<void> action, int id)
{
    auto self = shared_from_this();
    co_await action;
    if (m_runningCancel && m_runningCancel->id == id)
        m_runningCancel.reset();
}

QFuture<void> PrompterStartCoordinator::cancelStartSequence()
{
    auto self = shared_from_this();
    if (m_disposed || m_state->phase == PrompterStartPhase::idle)
        co_return;
    ++m_startGeneration;
    completeStartingWait();
    stopCountdownTimers();
    QFuture<void> cancelling = runCancelAction();
    emitStartState(PrompterStartState::idle());
    co_await cancelling;
}

void PrompterStartCoordinator::dispose()
{
    if (m_disposed)
        return;
    // Set first, so a run woken by the steps below counts as superseded and no further state goes
    // out.
    m_disposed = true;
    ++m_startGeneration;
    completeStartingWait();
    stopCountdownTimers();
    runCancelAction();
    m_listeners.clear();
}
