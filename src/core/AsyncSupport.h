#pragma once
// Single-threaded asynchronous steps written as C++20 coroutines over QFuture.
//
//   QFuture<int> answer();                       // any QFuture-returning function
//   QFuture<QString> describe() {                // a coroutine: returns a QFuture
//       const int value = co_await answer();     // resumes on this thread's event loop
//       co_return QString::number(value);
//   }
//
// A co_await on an unfinished future suspends until it finishes, then resumes from the
// event loop of the thread that awaited (never inside the code that completed it). A failed
// future rethrows its exception at the co_await; a future that was abandoned (its promise
// dropped unfinished) throws FutureAbandonedError (but see Completer for the application's
// teardown). An exception that leaves a coroutine fails its future. Member coroutines must
// keep their object alive across awaits (hold a shared_ptr to it in a local).
#include "core/AppTeardown.h"
#include "core/SanitizedBuild.h"
#include "core/StateError.h" // errorText
#include "core/Timers.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#if defined(ORATELLE_ADDRESS_SANITIZED)
#include <sanitizer/lsan_interface.h>
#endif

// An error whose text is shown as it stands.
class SpeechError : public std::runtime_error
{
public:
    explicit SpeechError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class FutureAbandonedError : public SpeechError
{
public:
    FutureAbandonedError() : SpeechError(QStringLiteral("operation abandoned")) {}
};

class TimeoutError : public SpeechError
{
public:
    explicit TimeoutError(int ms) : SpeechError(QStringLiteral("timed out after %1 ms").arg(ms)) {}
};

namespace async_detail {
template<class T>
struct PromiseBase {
    QPromise<T> promise;
    QFuture<T> get_return_object()
    {
        promise.start();
        return promise.future();
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }
};

template<class T>
struct ValuePromise : PromiseBase<T> {
    template<class U>
    void return_value(U &&value)
    {
        this->promise.addResult(std::forward<U>(value));
        this->promise.finish();
    }
};

struct VoidPromise : PromiseBase<void> {
    void return_void() { promise.finish(); }
};

// Rethrows what a finished future holds; throws FutureAbandonedError for a cancelled one.
template<class T>
void checkFinished(QFuture<T> &future)
{
    future.waitForFinished(); // rethrows a stored exception
    if (future.isCanceled())
        throw FutureAbandonedError();
}
} // namespace async_detail

template<class T, class... Args>
struct std::coroutine_traits<QFuture<T>, Args...> {
    using promise_type = async_detail::ValuePromise<T>;
};
template<class... Args>
struct std::coroutine_traits<QFuture<void>, Args...> {
    using promise_type = async_detail::VoidPromise;
};

template<class T>
struct FutureAwaiter {
    QFuture<T> future;

    bool await_ready() const { return future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle] {
            watcher->deleteLater();
            handle.resume();
        });
        watcher->setFuture(future);
    }
    T await_resume()
    {
        async_detail::checkFinished(future);
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }
};

template<class T>
FutureAwaiter<T> operator co_await(QFuture<T> future)
{
    return FutureAwaiter<T>{std::move(future)};
}

template<class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template<class T = void>
QFuture<T> failedFuture(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::move(error));
    promise.finish();
    return promise.future();
}

// A promise that copies share: the first completion wins, later ones are ignored. When the last
// copy goes unfinished, the future ends cancelled (co_await throws FutureAbandonedError), except
// while the application object is being destroyed: the copy may then sit in an event Qt deletes
// under its event queue's lock, where finishing a watched future deadlocks, and no event loop is
// left to resume anything waiting on it. The future then stays unfinished.
namespace async_detail {
// Kept on purpose as the process ends; the leak checker of a sanitizer build is told so.
inline void keepAtTeardown([[maybe_unused]] const void *object)
{
#if defined(ORATELLE_ADDRESS_SANITIZED)
    __lsan_ignore_object(object);
#endif
}
} // namespace async_detail

template<class T>
class Completer
{
public:
    Completer() : m_state(std::make_shared<State>()) { m_state->promise->start(); }

    QFuture<T> future() const { return m_state->promise->future(); }
    bool isCompleted() const { return m_state->done; }

    template<class U = T>
    void complete(U &&value) requires(!std::is_void_v<T>)
    {
        if (std::exchange(m_state->done, true))
            return;
        m_state->promise->addResult(std::forward<U>(value));
        m_state->promise->finish();
    }
    void complete() requires std::is_void_v<T>
    {
        if (std::exchange(m_state->done, true))
            return;
        m_state->promise->finish();
    }
    void completeError(std::exception_ptr error)
    {
        if (std::exchange(m_state->done, true))
            return;
        m_state->promise->setException(std::move(error));
        m_state->promise->finish();
    }

private:
    struct State {
        std::unique_ptr<QPromise<T>> promise = std::make_unique<QPromise<T>>();
        bool done = false;
        ~State()
        {
            if (!done && appTearingDown())
                async_detail::keepAtTeardown(promise.release()); // left unfinished on purpose, see above
        }
    };
    std::shared_ptr<State> m_state;
};

// What a finished future failed with (FutureAbandonedError for one cancelled without a value);
// null while it is unfinished or when it holds its value.
template<class T>
std::exception_ptr futureFailure(QFuture<T> future)
{
    if (!future.isFinished())
        return nullptr;
    try {
        async_detail::checkFinished(future);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Calls done(future) on this thread's event loop once future has finished.
template<class T, class F>
void whenFinished(QFuture<T> future, F done)
{
    auto *watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(std::move(future));
}

// The outcome of future, or a TimeoutError once ms have passed on timers.
template<class T>
QFuture<T> withTimeout(QFuture<T> future, int ms, TimerScheduler &timers)
{
    Completer<T> completer;
    std::shared_ptr<Timer> timer = timers.singleShot(
        ms, [completer, ms]() mutable { completer.completeError(std::make_exception_ptr(TimeoutError(ms))); });
    whenFinished(future, [completer, timer](QFuture<T> finished) mutable {
        timer->cancel();
        try {
            async_detail::checkFinished(finished);
            if constexpr (std::is_void_v<T>)
                completer.complete();
            else
                completer.complete(finished.result());
        } catch (...) {
            completer.completeError(std::current_exception());
        }
    });
    return completer.future();
}

// Waits for future and swallows whatever it ends with.
template<class T>
QFuture<void> ignoringErrors(QFuture<T> future)
{
    try {
        co_await future;
    } catch (...) {
    }
}
