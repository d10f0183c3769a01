/*
 * Turns a callback send into a future; the callback's copy of the completer keeps the result
 * deliverable after sendHttp() has returned.
 */
#include "account/HttpFutures.h"

#include "core/AsyncSupport.h"

QFuture<HttpResponse> sendHttp(HttpClient &client, const HttpRequest &request)
{
    Completer<HttpResponse> completer;
    client.send(request, [completer](HttpResult result) mutable {
        if (result.error)
            completer.completeError(result.error);
        else
            completer.complete(std::move(*result.response));
    });
    return completer.future();
}
