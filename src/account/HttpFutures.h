#pragma once
// An HttpClient request as a QFuture: the response (whatever its status) or the
// transport error. The caller keeps the client alive until the future finishes.
#include "account/HttpClient.h"

#include <QFuture>

QFuture<HttpResponse> sendHttp(HttpClient &client, const HttpRequest &request);
