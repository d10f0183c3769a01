/*
 * Checks how the account code reaches its backend: URL and environment settings, error
 * classification, failover between two hosts, the Qt HTTP client and the decoding of RPC answers.
 * The failover cases run against an in-memory client with scripted outcomes and a clock the test
 * moves by hand, while the Qt client and RPC cases talk to a real server on the loopback address.
 * A shared helper spins an event loop so that callback-style requests can be checked in sequence.
 * Environment variables and the global backend client are shared by the whole process, so the
 * cases that change them put them back.
 */
#include "account/BackendClient.h"
#include "account/BackendConfig.h"
#include "account/FallbackHostClient.h"
#include "account/NetworkError.h"
#include "account/QtHttpClient.h"
#include "core/StateError.h"
#include "core/Timers.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestWait.h"
#include "support/backend/TestBackend.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What a scripted host does with the next request: answer a status or fail.
struct Outcome {
    // Left implicit so that a script can be written as bare numbers, such as {{503}} for one
    // answer with status 503.
    Outcome(int status = 200) : status(status) {}
    // Once a failure is set the status is never looked at, so the 0 in {0, socketError} is only a
    // filler.
    Outcome(int status, NetworkException::Kind failure, QString text = QStringLiteral("boom"))
        : status(status), failure(failure), failureText(std::move(text))
    {
    }
    // A negative status without a failure stands for an error that is not a network one; the fake
    // then delivers a std::logic_error.
    int status;
    std::optional<NetworkException::Kind> failure;
    QString failureText;
};

// Plays every host in memory. The outcome is taken when the request is sent, not when it is
// delivered, so two requests in flight to one host get its script entries in sending order.
// Delivery comes later from the event loop through a lambda that uses this object, which therefore
// has to outlive the deliveries still queued.
class FakeHttpClient : public HttpClient
{
public:
    QMap<QString, QList<Outcome>> script; // per host, consumed in order
    QList<HttpRequest> sent;
    bool closed = false;
    // Runs just before each delivery, failed ones included, which lets a case move its clock
    // between answers.
    std::function<void()> beforeDeliver;

    void send(const HttpRequest &request, HttpCallback done) override
    {
        // Recorded before the outcome is chosen, so attempts that fail are listed too.
        sent.append(request);
        // A host with no script, or with its script used up, answers 200. Cases therefore script
        // only the hosts that should behave otherwise.
        const Outcome outcome =
            script[request.url.host()].isEmpty() ? Outcome{} : script[request.url.host()].takeFirst();
        // Even a zero delay waits for the event loop, so the callback never runs inside send(),
        // much as with a real network client.
        QTimer::singleShot(0, [this, outcome, done = std::move(done)] {
            if (beforeDeliver)
                beforeDeliver();
            // Failure is tested first, then a negative status; only what remains becomes a
            // response. The callback gets either a response or an exception, never both.
            if (outcome.failure) {
                done({std::nullopt, std::make_exception_ptr(NetworkException(*outcome.failure, outcome.failureText))});
            } else if (outcome.status < 0) {
                done({std::nullopt, std::make_exception_ptr(std::logic_error("not a network problem"))});
            } else {
                HttpResponse response;
                response.statusCode = outcome.status;
                done({response, nullptr});
            }
        });
    }
    void close() override { closed = true; }
};

// Turns a callback request into a blocking one by running a local event loop until the callback
// arrives. Queued events, such as the fake's deliveries, are processed meanwhile.
HttpResult sendAndWait(HttpClient &client, const HttpRequest &request)
{
    HttpResult result;
    bool finished = false;
    QEventLoop loop;
    client.send(request, [&](HttpResult r) {
        result = std::move(r);
        finished = true;
        loop.quit();
    });
    // The callback may already have run inside send(). Its quit() would then have come before
    // exec() and had no effect, so the loop must not be entered at all.
    if (!finished) {
        // Tying the timer to the loop drops it when this function returns, so it cannot fire
        // during a later request.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit); // a hung request must not hang the suite
        loop.exec();
    }
    EXPECT_TRUE(finished);
    return result;
}

// The port, path and query are deliberately not the defaults, so a case can tell whether failover
// replaces the host alone.
HttpRequest requestTo(const QString &host, const QByteArray &body = {})
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(QStringLiteral("https://%1:8443/rest/v1/rpc/f?x=1").arg(host));
    request.headers = {{"apikey", "anon"}};
    request.body = body;
    return request;
}

const QString primary = QStringLiteral("backend.example");
const QString fallback = QStringLiteral("fallback.example");
constexpr auto socketError = NetworkException::Kind::socket;

// Wires a failover client to the fake, with a 600 s preference window. The client reads the time
// through a lambda over `now`, so assigning `now` is all it takes to move its clock. `inner` has
// to stay declared before `client`, whose initialiser uses it.
struct FallbackFixture : ::testing::Test {
    std::shared_ptr<FakeHttpClient> inner = std::make_shared<FakeHttpClient>();
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    FallbackHostClient client{primary, fallback, 600s, inner, [this] { return now; }};

    // Lists the hosts in the order they were tried, which is how the cases see whether and in
    // which direction a request was retried.
    QStringList hostsSent() const
    {
        QStringList hosts;
        for (const auto &request : inner->sent)
            hosts << request.url.host();
        return hosts;
    }
    // Gives -1 when there is no response, so a failed request cannot match an expected status.
    int statusOf(const HttpResult &result) const { return result.response ? result.response->statusCode : -1; }
    // Backend host unreachable once, fallback answers: the preference starts.
    void preferFallback()
    {
        // Only the backend is scripted; the fallback has no entry and so answers 200. The request
        // goes backend (fails), then fallback (200). This relies on no preference being active on
        // entry.
        inner->script[primary] = {{0, socketError}};
        // A failed ASSERT here leaves only this helper, and the calling case still runs on.
        ASSERT_EQ(statusOf(sendAndWait(client, requestTo(primary))), 200);
        ASSERT_TRUE(client.isFallbackPreferred());
        // Forgets the two setup requests, so hostsSent() afterwards shows only what the case
        // itself causes.
        inner->sent.clear();
    }
};

} // namespace

// A URL with no usable host gets the "requires a backend URL" message, while a well-formed one
// with another scheme gets the HTTPS message. A port and a path are accepted, as is a numeric
// address.
TEST(BackendConfigTest, ValidateBackendUrlMessages)
{
    struct Case {
        const char *url;
        const char *error; // nullptr: valid
    } cases[] = {
        {"https://project.backend.example", nullptr},
        {"https://127.0.0.1:8443/base", nullptr},
        {"http://project.backend.example", "Supabase requires an HTTPS backend URL"},
        {"ftp://project.backend.example", "Supabase requires an HTTPS backend URL"},
        {"", "Supabase requires a backend URL"},
        {"not a url", "Supabase requires a backend URL"},
        {"https://", "Supabase requires a backend URL"},
        {"https://exa mple.com", "Supabase requires a backend URL"},
    };
    for (const auto &c : cases) {
        try {
            validateBackendUrl(QString::fromUtf8(c.url));
            // Reached only when nothing was thrown, so it fails for a row that expected an error.
            EXPECT_EQ(c.error, nullptr) << c.url;
        } catch (const StateError &e) {
            // Has to be an ASSERT: an unexpected error on a valid row must stop here, before the
            // null text is used for the comparison.
            ASSERT_NE(c.error, nullptr) << c.url;
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.url;
        }
    }
}

TEST(BackendConfigTest, EnvironmentOverridesAndClientTimeout)
{
    // The override is returned as it stands, plain http included; it is validateBackendUrl()
    // without an argument that rejects it afterwards.
    qputenv("ORATELLE_BACKEND_URL", "http://127.0.0.1:1");
    EXPECT_EQ(backendUrl(), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_THROW(validateBackendUrl(), StateError);
    // Unset again because the variable belongs to the process and would otherwise reach later
    // cases.
    qunsetenv("ORATELLE_BACKEND_URL");
    // A value of blanks alone counts as no fallback host.
    qputenv("ORATELLE_FALLBACK_API_HOST", "  ");
    EXPECT_EQ(fallbackApiHost(), std::nullopt);
    qunsetenv("ORATELLE_FALLBACK_API_HOST");

    // The cast also shows that the factory hands out a QtHttpClient here, not one wrapped for
    // failover.
    const auto client = std::dynamic_pointer_cast<QtHttpClient>(createBackendHttpClient());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->connectTimeoutMs(), 8000);
}

TEST(BackendClientSingleton, ReadingBeforeInitialisationFails)
{
    // Another case in the same process may have set the global client, so the uninitialised state
    // is forced first.
    resetBackendClient();
    EXPECT_THROW(backendClient(), StateError);
    initializeBackendClient(QUrl(QStringLiteral("https://b.example")), QStringLiteral("key"),
                            std::make_shared<FakeHttpClient>());
    EXPECT_EQ(backendClient().anonKey(), QStringLiteral("key"));
    // Leaves the global client unset for whatever runs next.
    resetBackendClient();
}

// Both the kind and the text count. A tlsCertificate error reading "bad cert" is not a network
// error, yet the same kind with "HandshakeException: bad cert" is. Errors that are not a
// NetworkException are judged by their text, and a null pointer or a thrown int yields false.
TEST(NetworkErrorTest, ClassifiesKindsAndTexts)
{
    struct Case {
        std::exception_ptr error;
        bool expected;
    } cases[] = {
        {nullptr, false},
        {std::make_exception_ptr(NetworkException(socketError, QStringLiteral("Connection timed out"))), true},
        {std::make_exception_ptr(NetworkException(NetworkException::Kind::tls, QStringLiteral("handshake"))), true},
        {std::make_exception_ptr(NetworkException(NetworkException::Kind::tlsCertificate, QStringLiteral("bad cert"))),
         false},
        {std::make_exception_ptr(
             NetworkException(NetworkException::Kind::tlsCertificate, QStringLiteral("HandshakeException: bad cert"))),
         true},
        {std::make_exception_ptr(NetworkException(NetworkException::Kind::other, QStringLiteral("Protocol error"))),
         false},
        {std::make_exception_ptr(std::runtime_error("AuthRetryableFetchException(message: x)")), true},
        {std::make_exception_ptr(std::runtime_error("Failed host lookup: 'api.example'")), true},
        {std::make_exception_ptr(std::runtime_error("OS Error: Connection reset by peer, errno = 104")), true},
        {std::make_exception_ptr(std::runtime_error("Network is unreachable")), true},
        {std::make_exception_ptr(std::runtime_error("Invalid login credentials")), false},
        {std::make_exception_ptr(42), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isNetworkError(c.error), c.expected) << errorText(c.error).toStdString();
}

// Failover applies to the backend host only. The same socket error that would move a backend
// request to the fallback is handed straight to the caller here.
TEST_F(FallbackFixture, OtherHostsAreSentOnceUnchanged)
{
    inner->script[QStringLiteral("elsewhere.example")] = {{0, socketError}};
    const HttpResult result = sendAndWait(client, requestTo(QStringLiteral("elsewhere.example")));
    EXPECT_TRUE(result.error);
    EXPECT_EQ(hostsSent(), QStringList{QStringLiteral("elsewhere.example")});
}

// Any status from the backend is an answer, even 503. With the preference active the fallback is
// tried first and fails, the backend's 503 is returned and the preference ends. The second request
// then goes to the backend alone, and its 503 does not cause a try at the fallback.
TEST_F(FallbackFixture, BackendAnswersAreFinalWhateverTheStatus)
{
    preferFallback();
    inner->script[fallback] = {{0, socketError}};
    inner->script[primary] = {{503}};
    EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary))), 503);
    EXPECT_EQ(hostsSent(), (QStringList{fallback, primary}));
    EXPECT_FALSE(client.preferFallbackUntil().has_value());

    inner->sent.clear();
    inner->script[primary] = {{503}};
    EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary))), 503);
    EXPECT_EQ(hostsSent(), QStringList{primary});
}

// Follows one failover through its window: the fallback is preferred for 600 s from the moment it
// answered.
TEST_F(FallbackFixture, UnreachableBackendPrefersFallbackForTheWindow)
{
    inner->script[primary] = {{0, socketError}};
    const QByteArray body = "{\"p_channel\":\"self_host\"}";
    EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary, body))), 200);
    ASSERT_EQ(inner->sent.size(), 2);
    // Port, path and query survive the switch and only the host differs. The checks below hold the
    // method, headers and body to the same rule.
    EXPECT_EQ(inner->sent[1].url.toString(), QStringLiteral("https://fallback.example:8443/rest/v1/rpc/f?x=1"));
    EXPECT_EQ(inner->sent[0].body, body);
    EXPECT_EQ(inner->sent[1].body, body);
    EXPECT_EQ(inner->sent[1].method, QByteArray("POST"));
    EXPECT_EQ(inner->sent[1].headers, inner->sent[0].headers);
    EXPECT_EQ(client.preferFallbackUntil(), now.addSecs(600));

    inner->sent.clear();
    // At 599 s the window of 600 s is still open, so the request for the backend goes to the
    // fallback first and its 200 is final.
    now = now.addSecs(599);
    sendAndWait(client, requestTo(primary));
    EXPECT_EQ(hostsSent(), QStringList{fallback});

    // An expired preference stops counting without being cleared.
    inner->sent.clear();
    // Now exactly 600 s have passed. The end of the window is exclusive, so the backend is tried
    // first again.
    now = now.addSecs(1);
    sendAndWait(client, requestTo(primary));
    EXPECT_EQ(hostsSent(), QStringList{primary});
}

// A preferred fallback that answers 502 or 530, or cannot be reached, is not the last word: the
// same request goes on to the backend, whose 201 reaches the caller and ends the preference.
TEST_F(FallbackFixture, PreferredFallbackFailingHandsBackToBackend)
{
    struct Case {
        Outcome fallbackOutcome;
    } cases[] = {{{502}}, {{530}}, {{0, socketError}}};
    for (const auto &c : cases) {
        // The previous round ended the preference, so each round can set it up afresh from the
        // backend's side.
        preferFallback();
        inner->script[fallback] = {c.fallbackOutcome};
        inner->script[primary] = {{201}};
        EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary))), 201);
        EXPECT_EQ(hostsSent(), (QStringList{fallback, primary}));
        EXPECT_FALSE(client.preferFallbackUntil().has_value());
    }
}

// A 500 is not a retry status, so it counts as a proper answer from the fallback: the caller gets
// it, the backend is not asked and the preference stays.
TEST_F(FallbackFixture, PreferredFallbackOtherAnswersAreReturned)
{
    preferFallback();
    inner->script[fallback] = {{500}};
    EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary))), 500);
    EXPECT_EQ(hostsSent(), QStringList{fallback});
    EXPECT_TRUE(client.isFallbackPreferred());
}

// When the fallback is tried second there is no host left to try, so its retry status is returned
// as it is. Such an answer must not start a preference, or later requests would go first to a host
// that just failed.
TEST_F(FallbackFixture, FallbackRetryStatusInSecondPlaceSetsNoPreference)
{
    for (const int status : {502, 503, 504, 520, 525, 530}) {
        // No round leaves a preference behind, so every round starts at the backend and uses up
        // both scripts.
        inner->script[primary] = {{0, socketError}};
        inner->script[fallback] = {{status}};
        EXPECT_EQ(statusOf(sendAndWait(client, requestTo(primary))), status);
        EXPECT_FALSE(client.preferFallbackUntil().has_value()) << status;
    }
    // Checks the neighbours directly, without a request: 501 and 505 lie just outside 502 to 504,
    // and 519 and 531 just outside 520 and 530.
    for (const int status : {500, 501, 505, 519, 531}) {
        EXPECT_FALSE(FallbackHostClient::isRetryStatus(status)) << status;
    }
}

// Only network errors move a request to the other host. A logic_error and a rejected certificate
// both stop at the backend with their own text. When both hosts fail with network errors, the
// caller gets the error of the host tried last.
TEST_F(FallbackFixture, NonNetworkErrorsAndLastHostErrorsReachTheCaller)
{
    inner->script[primary] = {{-1}};
    HttpResult result = sendAndWait(client, requestTo(primary));
    EXPECT_EQ(errorText(result.error), QStringLiteral("not a network problem"));
    EXPECT_EQ(hostsSent(), QStringList{primary});

    inner->sent.clear();
    inner->script[primary] = {{0, NetworkException::Kind::tlsCertificate, QStringLiteral("certificate rejected")}};
    result = sendAndWait(client, requestTo(primary));
    EXPECT_EQ(errorText(result.error), QStringLiteral("certificate rejected"));
    EXPECT_EQ(hostsSent(), QStringList{primary});

    inner->sent.clear();
    // The two texts differ so that the result shows whose error was passed on.
    inner->script[primary] = {{0, socketError, QStringLiteral("first")}};
    inner->script[fallback] = {{0, socketError, QStringLiteral("second")}};
    result = sendAndWait(client, requestTo(primary));
    EXPECT_EQ(errorText(result.error), QStringLiteral("second"));
    EXPECT_EQ(hostsSent(), (QStringList{primary, fallback}));
}

TEST_F(FallbackFixture, ConcurrentFallbackAnswerDoesNotExtendPreference)
{
    // Two requests in flight, both fail over; the clock moves 10 s per answer.
    const QDateTime start = now;
    // Four deliveries are expected: the backend fails at 10 s and 20 s, and the fallback answers
    // at 30 s and 40 s. The preference must end at 30 + 600 = 630 s; if the second answer renewed
    // it, it would be 640 s.
    inner->beforeDeliver = [this] { now = now.addSecs(10); };
    inner->script[primary] = {{0, socketError}, {0, socketError}};
    int finished = 0;
    QEventLoop loop;
    const auto onDone = [&](HttpResult result) {
        EXPECT_EQ(statusOf(result), 200);
        if (++finished == 2)
            loop.quit();
    };
    // Both requests are sent before the loop runs, so neither sees a preference and both start at
    // the backend.
    client.send(requestTo(primary), onDone);
    client.send(requestTo(primary), onDone);
    loop.exec();
    // The first fallback answer (third delivery) set the preference; the second kept it.
    EXPECT_EQ(client.preferFallbackUntil(), start.addSecs(30 + 600));
}

TEST_F(FallbackFixture, CloseClosesTheInnerClient)
{
    client.close();
    EXPECT_TRUE(inner->closed);
}

TEST(QtHttpClientTest, RefusedConnectionIsANetworkError)
{
    // The port stays bound while it refuses, so nothing else can answer on it.
    TestBackend refusing(false);
    ASSERT_TRUE(refusing.listen(QHostAddress::LocalHost));
    refusing.refuse();
    QtHttpClient client(8000);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusing.port()));
    const HttpResult result = sendAndWait(client, request);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(isNetworkError(result.error));

    // After close() a request is still answered through its callback, with an error, so a caller
    // waiting for it is not left hanging.
    client.close();
    const HttpResult closed = sendAndWait(client, request);
    EXPECT_EQ(errorText(closed.error), QStringLiteral("HTTP client is closed"));
}

// The peer accepts the connection and reads the request, so the limit given to the client is met
// here while waiting for an answer, not while connecting.
TEST(QtHttpClientTest, APeerThatReadsAndNeverAnswersTimesOutForEveryMethod)
{
    TestBackend silent(false);
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    silent.setBehaviour(TestBackend::Behaviour::hold);
    QtHttpClient client(300); // a shortened limit
    for (const QByteArray method : {"GET", "POST", "PATCH", "PUT", "DELETE", "HEAD"}) {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/rest/v1/ora_scripts").arg(silent.port()));
        // GET and HEAD go without a body; the other methods carry one, so the wait begins only
        // after an upload.
        if (method != "GET" && method != "HEAD")
            request.body = R"({"title":"Talk"})";
        const HttpResult result = sendAndWait(client, request);
        ASSERT_TRUE(result.error) << method.constData();
        EXPECT_TRUE(isNetworkError(result.error)) << method.constData();
        EXPECT_EQ(errorText(result.error), QStringLiteral("Network error: Connection timed out")) << method.constData();
        // Exactly one request also shows that the client did not quietly send it again after the
        // timeout.
        EXPECT_EQ(silent.requests().size(), 1) << "the request arrived whole: " << method.constData();
        // Cleared so that the count of 1 holds for each method separately.
        silent.clearRequests();
    }
}

// An answer that keeps trickling in never falls silent, so only a limit on the whole answer can
// end it. The fake timers let the case reach that limit without waiting for it.
TEST(QtHttpClientTest, APeerThatKeepsSendingAByteNowAndThenMeetsTheDeadline)
{
    TestBackend slow(false);
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    slow.setBehaviour(TestBackend::Behaviour::trickle);
    slow.setHandler([](const TestRequest &) { return TestResponse::text(200, QByteArray(100000, 'x')); });
    auto timers = std::make_shared<FakeTimerScheduler>();
    // The deadline is 60000 ms. The cap of 1 << 20 = 1048576 bytes is well above the 100000-byte
    // body, so only the deadline can end this request.
    QtHttpClient client(8000, {}, HttpLimits{60000, 1 << 20}, timers);
    HttpRequest request;
    request.url = slow.url(QStringLiteral("/auth/v1/token?grant_type=password"));
    std::optional<HttpResult> result;
    client.send(request, [&](HttpResult r) { result = std::move(r); });
    // Time is moved only once bytes have arrived, so that the deadline falls in the middle of the
    // body.
    ASSERT_TRUE(waitUntil([&] { return slow.trickledBytes() >= 3; })) << "the body is on its way";
    timers->advanceMs(59999);
    // Gives a result that is already queued the chance to arrive; without it, a deadline firing
    // too early could go unnoticed by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result) << "bytes still move before the deadline";
    // 59999 + 1 reaches the 60000 ms deadline exactly.
    timers->advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->error);
    EXPECT_TRUE(isNetworkError(result->error));
    EXPECT_EQ(errorText(result->error), QStringLiteral("Network error: The answer timed out before it was complete"));
}

// The cap is inclusive: a body of 1024 bytes passes and one of 1025 fails. A body without an
// announced length has to be measured as it arrives, so both ways are covered. Unlike a timeout,
// this failure does not count as a network error.
TEST(QtHttpClientTest, AnswersLargerThanTheCapFailWithoutBeingKept)
{
    TestBackend host(false);
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    QtHttpClient client(8000, {}, HttpLimits{60000, 1024});
    struct Case {
        const char *name;
        qsizetype bodySize;
        bool announceLength;
        bool fits;
    } cases[] = {
        {"exactly the cap", 1024, true, true},
        {"an announced length over the cap", 1025, true, false},
        {"an unannounced body over the cap", 100000, false, false},
        {"an unannounced body within the cap", 1000, false, true},
    };
    for (const Case &c : cases) {
        // Holds the current row by reference, which works because its request finishes within the
        // same round and the next round installs a new handler.
        host.setHandler([&c](const TestRequest &) {
            TestResponse response = TestResponse::text(200, QByteArray(c.bodySize, 'x'));
            response.announceLength = c.announceLength;
            return response;
        });
        HttpRequest request;
        request.url = host.url(QStringLiteral("/rest/v1/ora_scripts"));
        const HttpResult result = sendAndWait(client, request);
        if (c.fits) {
            ASSERT_TRUE(result.response) << c.name << ": " << errorText(result.error).toStdString();
            EXPECT_EQ(result.response->body.size(), c.bodySize) << c.name;
        } else {
            ASSERT_TRUE(result.error) << c.name;
            EXPECT_FALSE(isNetworkError(result.error)) << c.name << ": the other host would send the same";
            EXPECT_EQ(errorText(result.error),
                      QStringLiteral("The answer is larger than 1024 bytes, more than any answer may be"))
                << c.name;
        }
    }
}

// Destroying the client must not swallow the callback of a pending request. The result may arrive
// only through the event loop, after the client is gone, hence the second wait.
TEST(QtHttpClientTest, ARequestInFlightFailsWhenItsClientGoes)
{
    TestBackend silent(false);
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    silent.setBehaviour(TestBackend::Behaviour::hold);
    auto client = std::make_unique<QtHttpClient>(8000);
    HttpRequest request;
    request.url = silent.url(QStringLiteral("/rest/v1/ora_scripts"));
    std::optional<HttpResult> result;
    client->send(request, [&](HttpResult r) { result = std::move(r); });
    // Makes sure the server is holding the request, so that the client really goes while an answer
    // is pending.
    ASSERT_TRUE(waitUntil([&] { return silent.heldCount() == 1; }));
    client.reset();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(errorText(result->error), QStringLiteral("HTTP client is closed"));
}

namespace {
// Threads of this process that Qt's network access runs on ("QNetworkAccessManager thread").
int networkThreads()
{
    // Counts through /proc, where Linux lists each thread of the process as a directory.
    int count = 0;
    for (const QFileInfo &task :
         QDir(QStringLiteral("/proc/self/task")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(task.filePath() + QStringLiteral("/comm"));
        // Linux keeps only 15 characters of a thread name, so the full name would never match and
        // a shorter prefix is compared. A thread that ends between the listing and the open is
        // simply not counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccess"))
            ++count;
    }
    return count;
}
} // namespace

TEST(QtHttpClientTest, ItsNetworkThreadEndsWithItEvenWithoutAnEventLoopAfterwards)
{
    // A client that goes as the program ends leaves no thread behind to receive events for
    // objects already gone.
    TestBackend host(false);
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    // Clients of the cases before this one (same process) are gone; their threads may still be
    // on their way out.
    for (int poll = 0; poll < 200 && networkThreads() > 0; ++poll)
        QThread::msleep(10);
    // The poll above allows up to 200 x 10 ms = 2 s for older threads to vanish. Starting from 0
    // makes the later count belong to this client alone.
    const int before = networkThreads();
    ASSERT_EQ(before, 0) << "a client gone before this case left its network thread running";
    auto client = std::make_unique<QtHttpClient>(8000);
    HttpRequest request;
    request.url = host.url(QStringLiteral("/rest/v1/ora_scripts"));
    // A completed request ensures that the network thread is running before it is counted.
    ASSERT_TRUE(sendAndWait(*client, request).response);
    EXPECT_EQ(networkThreads(), before + 1);
    client.reset();
    // The thread has finished its work; the system may take a moment to remove it. No event is
    // processed meanwhile, so nothing left for later can end it.
    for (int poll = 0; poll < 200 && networkThreads() > before; ++poll)
        QThread::msleep(10);
    EXPECT_EQ(networkThreads(), before);
}

// Sends one RPC per row through a real client and server. A JSON body becomes the matching
// QVariant, while both "null" and an empty 204 become a null one without an error. For error
// statuses the text is the JSON "message" if there is one, otherwise the raw body.
TEST(BackendRpcTest, CallsTheFunctionAndDecodesItsResult)
{
    struct Case {
        TestResponse answer;
        // Not compared in rows that expect an error, where only the error text is checked.
        QVariant expected;
        const char *error; // nullptr: success
    } cases[] = {
        {{200, R"([{"version":"1.2.0","build_number":12}])"},
         QVariantList{QVariantMap{{"version", "1.2.0"}, {"build_number", 12}}},
         nullptr},
        {{200, R"({"version":"1.2.0"})"}, QVariantMap{{"version", "1.2.0"}}, nullptr},
        {{200, "null"}, QVariant(), nullptr},
        {{204, ""}, QVariant(), nullptr},
        {{404, R"({"code":"PGRST202","message":"Could not find the function"})"},
         QVariant(),
         "Could not find the function"},
        {{500, "oops"}, QVariant(), "oops"},
        {{200, "<html>"}, QVariant(), "The backend's answer is not JSON"},
        // Long answers are decoded off the UI thread, with the same outcomes.
        {{200, "[\"" + QByteArray(300000, 'x') + "\"]"}, QVariantList{QString(300000, u'x')}, nullptr},
        {{200, "<" + QByteArray(300000, 'x')}, QVariant(), "The backend's answer is not JSON"},
        {{400, R"({"message":"cloud_sync_upgrade_required","details":")" + QByteArray(300000, 'x') + "\"}"},
         QVariant(),
         "cloud_sync_upgrade_required"},
    };
    TestBackend server(false);
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    // The base URL ends in a slash, yet the path checked at the end has no doubled one.
    BackendClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())), QStringLiteral("anon-key"),
                         createBackendHttpClient());
    for (const auto &c : cases) {
        server.setHandler([&c](const TestRequest &) { return c.answer; });
        QVariant result;
        std::exception_ptr error;
        bool finished = false;
        QEventLoop loop;
        client.rpc(QStringLiteral("get_latest_app_release"),
                   {{QStringLiteral("p_channel"), QStringLiteral("self_host")},
                    {QStringLiteral("p_platform"), QStringLiteral("macos")}},
                   [&](const QVariant &r, std::exception_ptr e) {
                       result = r;
                       error = e;
                       // Needed as a separate flag, since a null result without an error is a
                       // valid outcome and looks the same as no callback at all.
                       finished = true;
                       loop.quit();
                   });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!finished)
            loop.exec();
        ASSERT_TRUE(finished);
        if (c.error) {
            EXPECT_EQ(errorText(error), QString::fromUtf8(c.error)) << c.answer.body.constData();
        } else {
            EXPECT_FALSE(error) << errorText(error).toStdString();
            EXPECT_EQ(result, c.expected) << c.answer.body.constData();
        }
    }
    // Every row sends the same call, so looking at the last request is enough.
    const TestRequest &request = server.requests().last();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path(), QByteArray("/rest/v1/rpc/get_latest_app_release"));
    EXPECT_EQ(request.headers.value("apikey"), QByteArray("anon-key"));
    // The anonymous key is sent twice, as the apikey header and as the bearer token.
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer anon-key"));
    // Compared as maps, so the order of the keys in the JSON text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object().toVariantMap(),
              (QVariantMap{{"p_channel", "self_host"}, {"p_platform", "macos"}}));
}
