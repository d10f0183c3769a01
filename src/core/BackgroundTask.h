#pragma once
// Runs one function on a pool thread and hands its result (or its exception) back as a
// QFuture; a co_await on it resumes on the awaiting thread's event loop.
//
//   const ImportedDocument document = co_await runInBackground([bytes] { return parse(bytes); });
//
// The function must not touch widgets or objects owned by another thread. The global pool is
// waited for when the application object goes away; work that quitting must not wait for runs
// on a pool of its own that is never destroyed (see DocumentImport.cpp).
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

template<class F>
auto runInBackground(F function, QThreadPool *pool = QThreadPool::globalInstance()) -> QFuture<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    pool->start([promise, function = std::move(function)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                function();
            } else {
                promise->addResult(function());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
