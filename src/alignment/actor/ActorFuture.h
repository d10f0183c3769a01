#pragma once
// A pending result on one thread (the UI thread): completes once with a value or
// fails once with an exception. Continuations run synchronously when it settles, in
// the order they were added; one added after it settled runs at once. No locking:
// producer and consumers share the thread.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

template <typename T>
class ActorFuture {
public:
    bool isFinished() const { return m_state->value.has_value() || m_state->error; }
    bool hasValue() const { return m_state->value.has_value(); }
    std::exception_ptr error() const { return m_state->error; }
    // The value; rethrows the failure; must be finished.
    const T &result() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }
    void onFinished(std::function<void()> continuation) const
    {
        if (isFinished())
            continuation();
        else
            m_state->continuations.push_back(std::move(continuation));
    }
    bool sameAs(const ActorFuture &other) const { return m_state == other.m_state; }

private:
    template <typename>
    friend class ActorPromise;
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::function<void()>> continuations;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <typename T>
class ActorPromise {
public:
    ActorFuture<T> future() const { return m_future; }
    bool isFinished() const { return m_future.isFinished(); }
    // Both answer false (and do nothing) when already settled.
    bool complete(T value)
    {
        if (isFinished())
            return false;
        m_future.m_state->value = std::move(value);
        settle();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (isFinished())
            return false;
        m_future.m_state->error = std::move(error);
        settle();
        return true;
    }

    static ActorFuture<T> failed(std::exception_ptr error)
    {
        ActorPromise promise;
        promise.fail(std::move(error));
        return promise.future();
    }
    static ActorFuture<T> completed(T value)
    {
        ActorPromise promise;
        promise.complete(std::move(value));
        return promise.future();
    }

private:
    void settle()
    {
        auto continuations = std::move(m_future.m_state->continuations);
        m_future.m_state->continuations.clear();
        for (auto &continuation : continuations)
            continuation();
    }
    ActorFuture<T> m_future;
};

using ActorDone = std::monostate;
