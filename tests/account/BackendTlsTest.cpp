// The backend's HTTP clients over real TLS against the local test backend:
// 127.0.0.1 plays the backend host, 127.0.0.2 the fallback host.
#include "account/BackendConfig.h"
#include "account/FallbackHostClient.h"
#include "account/HttpFutures.h"
#include "account/NetworkError.h"
#include "support/account/AccountTestSupport.h"

#include <QDateTime>

using namespace std::chrono_literals;

namespace {

// The current time is a plain member that the fallback client reads through a callback, so a test
// ages the ten-minute preference by adding seconds to it instead of waiting. The two hosts are
// told apart by the body of their answers.
struct BackendTlsTest : ::testing::Test {
    TestBackendPair hosts;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

    // A fatal assertion here makes the test framework leave out the test's body, so the tests may
    // take both hosts as running.
    void SetUp() override
    {
        REQUIRE_TEST_CERTIFICATES();
        ASSERT_TRUE(hosts.isValid()) << "127.0.0.2 is not available here";
        for (TestBackend *host : {&hosts.primary, &hosts.fallback}) {
            const QByteArray name = host == &hosts.primary ? "backend" : "fallback";
            // The name is captured by value because the handler is called long after this loop
            // iteration has ended.
            host->setHandler([name](const TestRequest &) { return TestResponse::text(200, name); });
        }
    }

    // The clock callback holds a pointer to the fixture, so the client has to be gone before the
    // fixture is. The tests keep it as a local variable, which ensures that. The 600 seconds are
    // the window that the preference test measures.
    std::shared_ptr<FallbackHostClient> fallbackClient(std::shared_ptr<HttpClient> inner)
    {
        return std::make_shared<FallbackHostClient>(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), 600s,
                                                    std::move(inner), [this] { return now; });
    }

    // The URL names the primary host even in tests that expect the fallback's answer; moving to
    // the other host is the client's job, not the request's.
    HttpRequest get(const QString &path = QStringLiteral("/rest/v1/ora_scripts?select=*")) const
    {
        HttpRequest request;
        request.url = hosts.primary.url(path);
        return request;
    }

    // The body of the answer, or "error: " and the error's text.
    QString outcome(HttpClient &client, const HttpRequest &request)
    {
        // Both results become one string, so a single comparison tells a served body from a
        // failure and shows the error text when it does not match.
        try {
            return QString::fromUtf8(waitFor(sendHttp(client, request)).body);
        } catch (...) {
            // The exception itself is kept as well, because the text alone cannot be passed to
            // isNetworkError.
            lastError = std::current_exception();
            return QStringLiteral("error: ") + errorText(lastError);
        }
    }
    // Set by failures only and not cleared by a success, so it belongs to the latest failed call,
    // which need not be the latest call. Read it right after an outcome that was checked to be an
    // error.
    std::exception_ptr lastError;
};

} // namespace

TEST_F(BackendTlsTest, TrustsTheCaFileOfTheEnvironmentBesideTheSystemOnes)
{
    // Unset: only the system's CAs, which do not know the test CA.
    qunsetenv("ORATELLE_BACKEND_CA_FILE");
    auto systemOnly = createBackendHttpClient();
    EXPECT_TRUE(outcome(*systemOnly, get()).startsWith("error: "));
    EXPECT_FALSE(isNetworkError(lastError)) << "a certificate failure is no network failure";
    // The handshake fails before HTTP begins, so nothing is recorded. That also makes the count of
    // exactly one further down belong to the trusting client alone.
    EXPECT_TRUE(hosts.primary.requests().isEmpty());

    // The variable is set only while the client is created and is removed before the request. The
    // request succeeds all the same, which shows that the CA file is taken in at creation; setting
    // the variable afterwards would not help an existing client.
    qputenv("ORATELLE_BACKEND_CA_FILE", TestCertificates::instance().caFile.toUtf8());
    auto trusting = createBackendHttpClient();
    qunsetenv("ORATELLE_BACKEND_CA_FILE");
    EXPECT_EQ(outcome(*trusting, get()), QStringLiteral("backend"));
    ASSERT_EQ(hosts.primary.requests().size(), 1);
    EXPECT_EQ(hosts.primary.requests()[0].target, QByteArray("/rest/v1/ora_scripts?select=*"));
}

// With the clock at 12:00:00 the refused request sets the preference to end at 12:10:00. At
// 12:09:59 the fallback still answers, at 12:10:00 the backend does. That leaves two requests on
// the fallback and one on the backend, since the refused attempt was not recorded.
TEST_F(BackendTlsTest, RefusedBackendPrefersTheFallbackForTenMinutes)
{
    hosts.primary.refuse();
    auto client = fallbackClient(trustingClient());
    EXPECT_EQ(outcome(*client, get()), QStringLiteral("fallback"));
    EXPECT_EQ(client->preferFallbackUntil(), now.addSecs(600));

    // The backend is reachable again before the clock moves, so the fallback's next answer can
    // only come from the remembered preference and not from another failed attempt.
    ASSERT_TRUE(hosts.primary.resume());
    now = now.addSecs(599);
    EXPECT_EQ(outcome(*client, get()), QStringLiteral("fallback"));
    // The end of the window is exclusive: at exactly 600 seconds the preference no longer holds.
    now = now.addSecs(1);
    EXPECT_EQ(outcome(*client, get()), QStringLiteral("backend"));
    EXPECT_EQ(hosts.fallback.requests().size(), 2);
    EXPECT_EQ(hosts.primary.requests().size(), 1);
}

// A host with a bad certificate did answer, so this counts as a refusal to trust it and not as an
// outage. Treating it as a network error would hide the problem behind the fallback.
TEST_F(BackendTlsTest, UntrustedCertificateFailsAtOnceWithoutFallback)
{
    hosts.primary.setBehaviour(TestBackend::Behaviour::untrustedCertificate);
    auto client = fallbackClient(trustingClient());
    EXPECT_TRUE(outcome(*client, get()).startsWith("error: "));
    EXPECT_FALSE(isNetworkError(lastError));
    EXPECT_FALSE(errorText(lastError).contains("Network error"));
    EXPECT_TRUE(hosts.fallback.requests().isEmpty());
    // Stricter than the empty request list: a connection that was opened and dropped before
    // sending a request would show up here only.
    EXPECT_EQ(hosts.fallback.connectionCount(), 0);
}

TEST_F(BackendTlsTest, BrokenBackendTransportsMoveOnToTheFallback)
{
    struct Case {
        TestBackend::Behaviour behaviour;
        const char *name;
    } cases[] = {
        {TestBackend::Behaviour::plainHttp, "plain HTTP on the TLS port"},
        {TestBackend::Behaviour::stallHandshake, "a handshake that never ends"},
        {TestBackend::Behaviour::reset, "a connection reset after the request"},
    };
    // A new client for each case is essential. The first case leaves its client preferring the
    // fallback, and with the clock standing still a reused one would go straight there and not
    // touch the next broken transport.
    for (const auto &c : cases) {
        hosts.primary.setBehaviour(c.behaviour);
        // The stalled handshake ends only through this limit, so it sets how long that case takes.
        auto client = fallbackClient(trustingClient(300)); // a shortened connect limit
        EXPECT_EQ(outcome(*client, get()), QStringLiteral("fallback")) << c.name;
        EXPECT_TRUE(client->isFallbackPreferred()) << c.name;
    }
}

// Uses the bare client without the fallback wrapper, so the timeout reaches the test instead of
// being covered by the other host. The same client object serves all four requests: anything a
// timed-out handshake left behind in it would spoil the later ones.
TEST_F(BackendTlsTest, AfterAHandshakeThatNeverCameTheNextRequestWorksOnceTheBackendIsBack)
{
    auto client = trustingClient(300); // a shortened connect limit
    hosts.primary.setBehaviour(TestBackend::Behaviour::stallHandshake);
    // Two failures in a row check that the second attempt times out just as the first did, with
    // the same text and the same classification.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(outcome(*client, get()), QStringLiteral("error: Network error: Connection timed out"));
        EXPECT_TRUE(isNetworkError(lastError));
    }
    hosts.primary.setBehaviour(TestBackend::Behaviour::answer);
    EXPECT_EQ(outcome(*client, get()), QStringLiteral("backend"));
    EXPECT_EQ(outcome(*client, get()), QStringLiteral("backend")) << "and the one after it";
}

// The fallback must not swallow the error when it fails too: the caller still gets one that
// isNetworkError accepts, with the usual prefix in its text.
TEST_F(BackendTlsTest, BothHostsDownIsANetworkErrorThatSaysSo)
{
    hosts.primary.refuse();
    hosts.fallback.refuse();
    auto client = fallbackClient(trustingClient());
    EXPECT_TRUE(outcome(*client, get()).startsWith("error: Network error: "));
    EXPECT_TRUE(isNetworkError(lastError));
}

// Shows two things at once: the future stays open while the server holds the answer, and a status
// such as 418 is delivered as an ordinary response with its body and not thrown as an exception.
TEST_F(BackendTlsTest, HeldAnswersWaitForRelease)
{
    hosts.primary.setBehaviour(TestBackend::Behaviour::hold);
    hosts.primary.setHandler([](const TestRequest &) {
        return TestResponse::json(418, QVariantMap{{"msg", "teapot"}});
    });
    auto client = trustingClient();
    QFuture<HttpResponse> answer = sendHttp(*client, get());
    // Waiting until the server has the request gives the next check its meaning; before that the
    // future would be unfinished simply because nothing had been sent yet.
    ASSERT_TRUE(waitUntil([&] { return hosts.primary.heldCount() == 1; }));
    EXPECT_FALSE(answer.isFinished());
    hosts.primary.releaseHeld();
    const HttpResponse response = waitFor(answer);
    EXPECT_EQ(response.statusCode, 418);
    EXPECT_EQ(response.body, QByteArray(R"({"msg":"teapot"})"));
}

// The apikey header stays the same throughout, while the bearer token changes: it is the key
// itself when signed out and the session's access token after signing in.
TEST_F(BackendTlsTest, CallsCarryTheKeyAndTheSessionsToken)
{
    TestAuthServer auth(hosts.primary);
    auth.addUser(QStringLiteral("ada@example.com"), QStringLiteral("secret1"));
    hosts.primary.route("POST", "/rest/v1/rpc/ping", [](const TestRequest &) { return TestResponse::json(200, 1); });
    BackendClient client(hosts.primary.url(), QStringLiteral("anon-key"), fallbackClient(trustingClient()));

    // Makes one call, waits for its callback and hands back the latest request recorded for that
    // path, so the headers checked are those of the call just made.
    const auto ping = [&] {
        bool done = false;
        client.rpc(QStringLiteral("ping"), {}, [&](const QVariant &, std::exception_ptr error) {
            EXPECT_FALSE(error) << errorText(error).toStdString();
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return hosts.primary.requestsTo("/rest/v1/rpc/ping").last();
    };
    TestRequest signedOut = ping();
    EXPECT_EQ(signedOut.header("apikey"), QByteArray("anon-key"));
    EXPECT_EQ(signedOut.header("authorization"), QByteArray("Bearer anon-key"));

    // Signing in goes through the auth part of the same client object, which is how the next ping
    // comes to use the new token without being given it.
    const AuthResponse response =
        waitFor(client.auth().signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret1")));
    ASSERT_TRUE(response.session);
    TestRequest signedIn = ping();
    EXPECT_EQ(signedIn.header("apikey"), QByteArray("anon-key"));
    EXPECT_EQ(signedIn.header("authorization"), "Bearer " + response.session->accessToken.toUtf8());
}
