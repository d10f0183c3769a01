#pragma once
// Loads a value once per owner on the global thread pool. Callers that arrive
// while the load runs get the same pending future, so the work runs at most
// once; callers after it get a finished future. The value is published before
// the future finishes, so a waiter always sees it.
#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

template<typename Value>
class OnceLoad
{
public:
    // `load` runs on a pool thread and must not throw; should it throw anyway,
    // the value becomes a default (empty) one so that nothing is tried again.
    QFuture<void> start(std::function<Value()> load)
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->value)
            return QtFuture::makeReadyFuture();
        if (m_state->pending)
            return *m_state->pending;

        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_state->pending = promise->future();
        // The task holds the state, not the owner: an owner destroyed during
        // a load leaves the task finishing harmlessly.
        QThreadPool::globalInstance()->start([state = m_state, promise, load = std::move(load)] {
            Value value;
            try {
                value = load();
            } catch (...) {
                value = Value();
            }
            {
                QMutexLocker lock(&state->mutex);
                state->value = std::move(value);
                state->pending.reset();
            }
            promise->finish();
        });
        return *m_state->pending;
    }

    bool isLoaded() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->value.has_value();
    }

    std::optional<Value> value() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->value;
    }

private:
    struct State {
        mutable QMutex mutex;
        std::optional<Value> value;
        std::optional<QFuture<void>> pending;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
