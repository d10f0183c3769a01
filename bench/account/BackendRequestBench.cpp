// The cost the backend's HTTP path adds to each request: the fallback client's
// own work (no network), an authenticated request to the local TLS backend over
// a kept-alive connection, and the fail-over from a refusing backend host.
#include "account/BackendClient.h"
#include "account/FallbackHostClient.h"
#include "account/HttpFutures.h"
#include "account/QtHttpClient.h"
#include "core/Log.h"
#include "support/backend/TestBackend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

// Creates the application on the first call and returns the same one afterwards. The argument
// count and vector are static because QCoreApplication keeps references to them, so they must live
// as long as it does. The log sink is assigned on every call, not just the first.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_account";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    debugLogSink = [](const QString &) {}; // the fail-over's retry lines
    return app;
}

// Answers at once, inside send: only the fallback client's own work is measured.
class ImmediateHttpClient : public HttpClient
{
public:
    void send(const HttpRequest &, HttpCallback done) override
    {
        HttpResponse response;
        response.statusCode = 200;
        done({response, nullptr});
    }
    void close() override {}
};

HttpRequest authenticatedGet(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    request.headers = {
        {"apikey", "anon-key"}, {"Authorization", "Bearer access-token"}, {"Accept", "application/json"}};
    return request;
}

// Turns the callback interface into a blocking call by running this thread's event loop until the
// callback fires. The callback writes to locals of this function by reference, so it must have run
// before the function returns. It yields true only for a response with status 200; a result
// without a response gives false.
bool sendAndSpin(HttpClient &client, const HttpRequest &request)
{
    bool done = false;
    bool ok = false;
    client.send(request, [&](HttpResult result) {
        ok = result.response && result.response->statusCode == 200;
        done = true;
    });
    // If the callback already ran inside send, the loop is skipped. Otherwise each pass sleeps
    // until an event arrives instead of polling.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return ok;
}

void FallbackHostOverhead(benchmark::State &state)
{
    FallbackHostClient client(QStringLiteral("backend.example"), QStringLiteral("fallback.example"), 600s,
                              std::make_shared<ImmediateHttpClient>());
    // The URL names the first of the client's two hosts, and the 2 KB body makes the request carry
    // a payload.
    HttpRequest request =
        authenticatedGet(QUrl(QStringLiteral("https://backend.example/rest/v1/ora_scripts?select=*")));
    request.method = "POST";
    request.body = QByteArray(2048, 'x');
    for (auto _ : state) {
        // The flag is read right after send, without an event loop. This works only because the
        // inner client calls back before send returns; one that answered later would write to a
        // variable that no longer exists.
        bool done = false;
        client.send(request, [&](HttpResult) { done = true; });
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(FallbackHostOverhead)->Unit(benchmark::kMicrosecond);

// Members are initialised in declaration order, so the application exists before the server
// sockets are made. Both hosts get the same handler, an empty JSON array with status 200, so a
// request that fails over still counts as a success in sendAndSpin.
struct TlsHosts {
    QCoreApplication &app = application(); // before the servers
    TestBackendPair hosts;
    TlsHosts()
    {
        for (TestBackend *host : {&hosts.primary, &hosts.fallback})
            host->setHandler([](const TestRequest &) { return TestResponse::json(200, QVariantList{}); });
    }
};

// The test certificate authority is passed in because the local servers use test certificates that
// the system's own store does not know.
std::shared_ptr<QtHttpClient> trustingClient()
{
    return std::make_shared<QtHttpClient>(8000, QList<QSslCertificate>{TestCertificates::instance().caCertificate});
}

void BackendRequestTls(benchmark::State &state)
{
    TlsHosts tls;
    if (!tls.hosts.isValid() || !TestCertificates::instance().isValid()) {
        state.SkipWithError("no local TLS backend");
        return;
    }
    FallbackHostClient client(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), 600s, trustingClient());
    const HttpRequest request =
        authenticatedGet(tls.hosts.primary.url(QStringLiteral("/rest/v1/ora_scripts?select=*")));
    sendAndSpin(client, request); // the handshake happens once
    for (auto _ : state) {
        if (!sendAndSpin(client, request))
            state.SkipWithError("request failed");
    }
    // A count that grew with the iterations would mean that new handshakes are part of the
    // measured time.
    state.counters["connections"] = tls.hosts.primary.connectionCount();
}
BENCHMARK(BackendRequestTls)->Unit(benchmark::kMillisecond);

void BackendFailoverTls(benchmark::State &state)
{
    TlsHosts tls;
    if (!tls.hosts.isValid() || !TestCertificates::instance().isValid()) {
        state.SkipWithError("no local TLS backend");
        return;
    }
    tls.hosts.primary.refuse();
    // The clock jumps past the preference window each time, so every request
    // tries the refusing backend host first.
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock lambda captures now by reference, so moving the variable in the loop moves the
    // client's clock without any waiting.
    FallbackHostClient client(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), 600s, trustingClient(),
                              [&now] { return now; });
    const HttpRequest request =
        authenticatedGet(tls.hosts.primary.url(QStringLiteral("/rest/v1/ora_scripts?select=*")));
    // The first fail-over runs untimed, so the initial connection to the fallback host is not in
    // the results.
    sendAndSpin(client, request);
    for (auto _ : state) {
        // The client is given a window of 600 s. A fallback chosen at time t is preferred until t
        // + 600, and the next request comes at t + 601, one second too late to profit from it.
        now = now.addSecs(601);
        if (!sendAndSpin(client, request))
            state.SkipWithError("request failed");
    }
}
BENCHMARK(BackendFailoverTls)->Unit(benchmark::kMillisecond);

} // namespace
