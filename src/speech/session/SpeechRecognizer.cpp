/*
 * Serialises a recogniser's start, stop and other queued work by linking each operation behind the
 * last one. Each call stores the new tail of the chain and hands its caller a separate future, so
 * an error reaches that caller and not the next operation.
 */
#include "speech/session/SpeechRecognizer.h"

#include "core/AsyncSupport.h"

namespace {
// The arguments are taken by value because the coroutine outlives the call that started it.
QFuture<void> runAfter(QFuture<void> previous, std::function<QFuture<void>()> operation, Completer<void> caller)
{
    const auto pending = ignoringErrors(previous);
    co_await pending;
    std::exception_ptr failure;
    try {
        // The call sits inside the try so that an operation that throws before returning a future
        // also fails only its caller.
        const QFuture<void> outcome = operation();
        co_await outcome;
    } catch (...) {
        failure = std::current_exception();
    }
    // The chain itself never fails: a failing operation does not stop the ones behind it.
    if (failure)
        caller.completeError(failure);
    else
        caller.complete();
}
} // namespace

QFuture<void> SpeechRecognizer::enqueueRecognizerOp(std::function<QFuture<void>()> operation)
{
    Completer<void> caller;
    m_operationChain = runAfter(m_operationChain, std::move(operation), caller);
    return caller.future();
}

QFuture<void> SpeechRecognizer::enqueueStart()
{
    return enqueueRecognizerOp([self = shared_from_this()] { return self->startStream(); });
}

QFuture<void> SpeechRecognizer::enqueueStop()
{
    return enqueueRecognizerOp([self = shared_from_this()] { return self->stopStream(); });
}

void SpeechRecognizer::resetOperationChain()
{
    // Operations already queued still wait for the old tail; only those added from here on start
    // at once, and they may overlap with it.
    m_operationChain = readyFuture();
}
