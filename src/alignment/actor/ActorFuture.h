#pragma once
// The actor client's results are plain QFutures. ActorPromise is a copyable handle on the
// QPromise behind one, for a client that keeps it in tables and lambdas; it settles once and
// runs its own continuations synchronously when it settles (in the order they were added; one
// added after it settled runs at once), all on the thread that owns the client.
#include "core/AsyncSupport.h"

#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

template<typename T>
using ActorFuture = QFuture<T>;

template<typename T>
class ActorPromise
{
public:
    ActorPromise() { m_state->promise.start(); }

    ActorFuture<T> future() const { return m_state->promise.future(); }
    bool isFinished() const { return m_state->finished; }
    // Both answer false (and do nothing) when already settled.
    bool complete(T value)
    {
        if (isFinished())
            return false;
        m_state->promise.addResult(std::move(value));
        settle();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (isFinished())
            return false;
        m_state->promise.setException(std::move(error));
        settle();
        return true;
    }
    void onFinished(std::function<void()> continuation) const
    {
        if (isFinished())
            continuation();
        else
            m_state->continuations.push_back(std::move(continuation));
    }

    bool sameAs(const ActorPromise &other) const { return m_state == other.m_state; }

    static ActorFuture<T> failed(std::exception_ptr error) { return failedFuture<T>(std::move(error)); }
    static ActorFuture<T> completed(T value) { return readyFuture<T>(std::move(value)); }

private:
    void settle()
    {
        m_state->finished = true;
        m_state->promise.finish();
        auto continuations = std::move(m_state->continuations);
        m_state->continuations.clear();
        for (auto &continuation : continuations)
            continuation();
    }
    struct State {
        QPromise<T> promise;
        bool finished = false;
        std::vector<std::function<void()>> continuations;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

using ActorDone = std::monostate;
