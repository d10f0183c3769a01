#pragma once
// Lets the coroutines of core/AsyncSupport.h wait for an actor request:
//   const AlignmentActorReply reply = co_await actorResult(client.sendObservation(...));
#include "alignment/actor/ActorFuture.h"
#include "core/AsyncSupport.h"

template<class T>
QFuture<T> actorResult(const ActorFuture<T> &future)
{
    Completer<T> completer;
    future.onFinished([future, completer]() mutable {
        if (const std::exception_ptr error = future.error())
            completer.completeError(error);
        else
            completer.complete(future.result());
    });
    return completer.future();
}
