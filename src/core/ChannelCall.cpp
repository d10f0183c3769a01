/*
 * Wraps a callback-style channel call in a future. The reply handler picks one of three outcomes
 * and settles the completer, whose future the caller gets at once.
 */
#include "core/ChannelCall.h"

QFuture<QVariant> invokeChannelMethod(const MethodChannel &channel, const QString &method, const QVariant &arguments)
{
    Completer<QVariant> completer;
    const QString channelName = channel.name();
    // The handler holds copies of the method and channel names, since the reply may come after
    // this function has returned.
    channel.invokeMethod(method, arguments, [completer, method, channelName](const MethodResult &result) mutable {
        if (result.isSuccess())
            completer.complete(result.value());
        else if (result.isError())
            completer.completeError(
                std::make_exception_ptr(PlatformChannelError(result.errorCode(), result.errorMessage())));
        else
            completer.completeError(std::make_exception_ptr(MissingChannelHandlerError(method, channelName)));
    });
    return completer.future();
}
