/*
 * Wires the account service to local servers and records what it emits, so that a test can drive a
 * sign-in or a deletion from end to end and then inspect both sides. SetUp builds the backend
 * client over two hosts, then the Google client, the avatar cache and the analytics, and hands
 * them to a provider container as overrides; service() reads the account service from there. The
 * fake Google keeps the challenge of the consent request so that the token request after it can be
 * checked. Tests change fields or routes before the call they examine.
 */
#pragma once
// The account service wired to the local TLS backend (127.0.0.1) and its
// fallback host (127.0.0.2), an in-memory secret store, a fake browser for
// Google's consent page, and a recording analytics client.
#include "account/AuthProviders.h"
#include "account/AuthService.h"
#include "account/FallbackHostClient.h"
#include "account/GoogleLoopbackSignIn.h"
#include "core/Providers.h"
#include "core/analytics/AnalyticsService.h"
#include "support/account/AccountTestSupport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QUrlQuery>

// Remembers every event the app hands to analytics.
class RecordingAnalyticsClient : public AnalyticsClient
{
public:
    struct Event {
        QString name;
        QVariantMap properties;
    };
    QList<Event> events;
    bool setup(const AnalyticsConfig &) override { return true; }
    // A missing property map is stored as an empty one, so a test can read the properties without
    // a check.
    void capture(const QString &event, const std::optional<QVariantMap> &properties) override
    {
        events.append({event, properties.value_or(QVariantMap())});
    }
    void identify(const QString &, const QVariantMap &, const QVariantMap &) override {}
    void reset() override {}
    void screen(const QString &) override {}
    void flush() override {}
    // Keeps the order of capture and gives an empty list for an event that never came, so tests
    // can compare size() directly.
    QList<Event> named(const QString &name) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.name == name)
                found.append(event);
        }
        return found;
    }
};

// Google's consent and token endpoints on plain HTTP; the "browser" fetches the
// consent page, which redirects to the app's loopback address with a code.
struct FakeGoogle {
    TestBackend server{false};
    QString idToken;
    // Written by the consent route and compared by the token route. It belongs to the latest
    // consent request, so two overlapping sign-ins would overwrite each other's value.
    QString challenge;
    QString redirectUri;
    QString state;
    QString answerError; // e.g. "access_denied"
    QString overrideState;

    FakeGoogle()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")));
        // The handlers capture this, so the object must stay at its address once the routes are
        // registered.
        server.route("GET", "/o/oauth2/auth", [this](const TestRequest &request) {
            const QUrlQuery query = request.query();
            challenge = query.queryItemValue("code_challenge");
            redirectUri = query.queryItemValue("redirect_uri");
            state = query.queryItemValue("state");
            QUrl target(redirectUri);
            QUrlQuery answer;
            if (answerError.isEmpty())
                answer.addQueryItem("code", "google-code");
            else
                answer.addQueryItem("error", answerError);
            // The state goes back with an error as well as with a code, so the app can match
            // either answer to its request.
            answer.addQueryItem("state", overrideState.isEmpty() ? state : overrideState);
            target.setQuery(answer);
            return TestResponse::redirect(target);
        });
        server.route("POST", "/token", [this](const TestRequest &request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            const QString verifier = form.queryItemValue("code_verifier");
            // PKCE's S256 rule: the challenge is the unpadded Base64url form of the verifier's
            // SHA-256 digest. The 32 bytes give 43 characters without the trailing "="; with it,
            // no unpadded challenge would match.
            const QString expected =
                QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (form.queryItemValue("code") != "google-code" || expected != challenge)
                return TestResponse::json(400, QVariantMap{{"error", "invalid_grant"}});
            // The token is read when the request arrives, so a test may set it after the fixture
            // is built.
            return TestResponse::json(200, QVariantMap{{"id_token", idToken}, {"token_type", "Bearer"}});
        });
    }

    GoogleLoopbackSignIn::Config config() const
    {
        GoogleLoopbackSignIn::Config config;
        config.authorizationEndpoint = server.url("/o/oauth2/auth");
        config.tokenEndpoint = server.url("/token");
        return config;
    }

    // Opens the consent page and follows its redirect, as a browser would.
    GoogleLoopbackSignIn::UrlOpener browser()
    {
        return [this](const QUrl &url) {
            openedUrls.append(url);
            auto client = std::make_shared<QtHttpClient>(8000);
            HttpRequest request;
            request.url = url;
            // The callback holds a copy of the shared pointer, which keeps the client alive after
            // the opener has returned.
            client->send(request, [client](HttpResult) {});
            return true;
        };
    }
    QList<QUrl> openedUrls;
};

struct AccountFixture : ::testing::Test {
    TestBackendPair hosts;
    std::unique_ptr<TestAuthServer> auth;
    std::shared_ptr<InMemorySecretStore> store = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<BackendClient> backend;
    FakeGoogle google;
    std::shared_ptr<GoogleLoopbackSignIn> googleClient;
    QTemporaryDir documents;
    std::shared_ptr<AvatarCache> avatars;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient = std::make_shared<RecordingAnalyticsClient>();
    std::shared_ptr<AnalyticsService> analytics =
        std::make_shared<AnalyticsService>(analyticsClient, "key", "https://a.example");
    std::unique_ptr<ProviderContainer> container;
    // Read once in SetUp, so a derived fixture has to change it before calling SetUp here.
    int httpTimeoutMs = 8000; // how long the backend's connections may stay silent

    void SetUp() override
    {
        REQUIRE_TEST_CERTIFICATES();
        // Skipping returns from this SetUp with auth, backend and container still null, so a
        // derived SetUp has to check IsSkipped() before using them.
        if (!hosts.isValid())
            GTEST_SKIP() << "127.0.0.2 is not available here";
        auth = std::make_unique<TestAuthServer>(hosts.primary);
        backend = std::make_shared<BackendClient>(
            hosts.primary.url(), QStringLiteral("anon-key"),
            std::make_shared<FallbackHostClient>(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                                                 std::chrono::seconds(600), trustingClient(httpTimeoutMs)),
            store);
        googleClient = std::make_shared<GoogleLoopbackSignIn>(google.config(), google.browser(),
                                                              [] { return std::make_shared<QtHttpClient>(8000); });
        avatars = std::make_shared<AvatarCache>(documents.path(), [] { return trustingClient(); });
        analytics->setupAnalytics();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            backendClientProvider.overrideWithValue(backend), authServiceConfigProvider.overrideWithValue(config()),
            googleSignInClientProvider.overrideWithValue(std::static_pointer_cast<GoogleSignInClient>(googleClient)),
            avatarCacheProvider.overrideWithValue(avatars), analyticsServiceProvider.overrideWithValue(analytics)});
    }

    // Returned by value, so a test can switch one option in its copy and build a service of its
    // own from it.
    AuthServiceConfig config() const
    {
        AuthServiceConfig config;
        config.googleSignInAvailable = true;
        config.googleServerClientId = QStringLiteral("test-client-id");
        config.passwordResetUrl = QStringLiteral("https://oratelle.app/reset-password");
        config.backendUrl = hosts.primary.url().toString();
        config.anonKey = QStringLiteral("anon-key");
        config.fallbackApiHost = QStringLiteral("127.0.0.2");
        config.makeHttpClient = [] { return trustingClient(); };
        return config;
    }

    std::shared_ptr<AuthService> service() { return container->read(authServiceProvider); }

    // The events of the client from now on.
    QList<AuthStateEvent> *recordEvents(AuthClient &client)
    {
        auto *events = new QList<AuthStateEvent>;
        // The fixture owns the list, so callers must not delete the pointer they get.
        recorded.emplace_back(events);
        client.onAuthStateChange([events](const AuthStateEvent &event) { events->append(event); });
        return events;
    }
    // The lists are held through pointers because the listeners keep their addresses: when the
    // vector grows, only the pointers move.
    std::vector<std::unique_ptr<QList<AuthStateEvent>>> recorded;
};
