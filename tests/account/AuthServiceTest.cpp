// The auth client and the account service against the local TLS backend.
#include "AccountFixture.h"
#include "account/AuthErrors.h"
#include "account/NetworkError.h"
#include "account/Pkce.h"
#include "account/ui/AccountAvatar.h"
#include "core/Clock.h"
#include "core/Timers.h"
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// These are only credentials: no such user exists until a test calls addUser() or signs up with
// them.
struct AuthServiceTest : AccountFixture {
    const QString email = QStringLiteral("ada@example.com");
    const QString password = QStringLiteral("secret1");
};

// Answers at once with a fixed token and keeps the nonce it was handed, so a test can compare it
// with the one the auth server received.
class FakeAppleClient : public AppleSignInClient
{
public:
    QString receivedNonce;
    std::optional<QString> token = QStringLiteral("apple-token");
    bool cancel = false;
    QFuture<AppleIdCredential> requestCredential(const QStringList &, const QString &hashedNonce) override
    {
        receivedNonce = hashedNonce;
        // The cancellation arrives through the future, not as an exception out of the call, so it
        // takes the caller's normal error path.
        if (cancel)
            return failedFuture<AppleIdCredential>(std::make_exception_ptr(
                AppleAuthorizationException(QStringLiteral("canceled"), QStringLiteral("closed"))));
        return readyFuture(AppleIdCredential{token});
    }
};

} // namespace

TEST_F(AuthServiceTest, SignUpLinkSignsInASecondClientOverTheSameStore)
{
    // With confirmation required, signing up yields a user but no session; the session comes only
    // with the e-mail's link.
    auth->confirmEmails = true;
    const AuthResponse signUp = waitFor(service()->signUpWithEmail(email, password));
    EXPECT_FALSE(signUp.session);
    ASSERT_TRUE(signUp.user);
    EXPECT_EQ(signUp.user->email, email);
    const TestRequest request = hosts.primary.requestsTo("/auth/v1/signup").last();
    EXPECT_EQ(request.query().queryItemValue("redirect_to", QUrl::FullyDecoded),
              QStringLiteral("io.supabase.oratelle://login-callback"));
    EXPECT_EQ(request.jsonBody().value("code_challenge_method"), QVariant("s256"));
    EXPECT_EQ(request.jsonBody().value("email"), QVariant(email));
    // The verifier has to outlive this client. The link is opened after a restart, and the second
    // client can find the verifier only in the shared store.
    EXPECT_TRUE(store->contains(QString::fromLatin1(authCodeVerifierStorageKey)));
    // Unconfirmed: signing in is refused with the service's words.
    EXPECT_TRUE(failureOf(service()->signInWithEmail(email, password)).contains("Email not confirmed"));

    // A second client (the app started again) opens the e-mail's link.
    BackendClient second(hosts.primary.url(), QStringLiteral("anon-key"), trustingClient(), store);
    QList<AuthStateEvent> *events = recordEvents(second.auth());
    // The listener is added before initialize(), so the initial event cannot be missed.
    second.auth().initialize();
    ASSERT_TRUE(waitUntil([&] { return !events->isEmpty(); }));
    EXPECT_EQ(events->first().event, AuthChangeEvent::initialSession);
    // Signing up stored no session, so the second client starts signed out.
    EXPECT_FALSE(events->first().session);
    waitFor(second.auth().handleLink(auth->signupLink(email)));
    ASSERT_EQ(events->size(), 2);
    EXPECT_EQ(events->last().event, AuthChangeEvent::signedIn);
    EXPECT_EQ(events->last().session->user.email, email);
    // The verifier serves a single exchange and is removed once the link has been used.
    EXPECT_FALSE(store->contains(QString::fromLatin1(authCodeVerifierStorageKey)));

    // A third start restores that session from the store.
    BackendClient third(hosts.primary.url(), QStringLiteral("anon-key"), trustingClient(), store);
    QList<AuthStateEvent> *restored = recordEvents(third.auth());
    third.auth().initialize();
    ASSERT_TRUE(waitUntil([&] { return !restored->isEmpty(); }));
    ASSERT_TRUE(restored->first().session);
    // A refresh would have brought a different token, so equal tokens show that the session was
    // taken from the store as it was.
    EXPECT_EQ(restored->first().session->accessToken, events->last().session->accessToken);
}

TEST_F(AuthServiceTest, SessionRefreshesOnItsTimerAndEndsWhenRefused)
{
    auth->addUser(email, password);
    auth->expiresIn = 600;
    // Both the scheduler and the client are given this clock, so the expiry and the timer are
    // measured on the same time.
    FakeClock clock(QDateTime::currentDateTime());
    auto timers = std::make_shared<FakeTimerScheduler>(&clock);
    auto client = std::make_shared<AuthClient>(hosts.primary.url(), QStringLiteral("anon-key"), trustingClient(), store,
                                               timers, &clock);
    QList<AuthStateEvent> *events = recordEvents(*client);
    QStringList errors;
    // Two listeners on the same error stream, this one behind the filter and the next one without
    // it, show what the filter holds back.
    client->onAuthStateChange({}, filterNetworkErrors([&](std::exception_ptr error) { errors << errorText(error); }));
    QStringList allErrors;
    client->onAuthStateChange({}, [&](std::exception_ptr error) { allErrors << errorText(error); });

    waitFor(client->signInWithPassword(email, password));
    const QString firstToken = client->currentSession()->accessToken;
    // The session lasts 600 s and is renewed 60 s early, so the refresh is due after 540 s. Only
    // the time is simulated: the refresh itself goes to the local server, so its event has to be
    // awaited.
    timers->advanceMs(540 * 1000); // 60 s before expiry
    ASSERT_TRUE(waitUntil([&] { return events->size() == 2; }));
    EXPECT_EQ(events->last().event, AuthChangeEvent::tokenRefreshed);
    EXPECT_NE(client->currentSession()->accessToken, firstToken);
    // The new token must be in the store as well, or the next start would restore the one that has
    // been replaced.
    EXPECT_TRUE(store->read(QString::fromLatin1(authSessionStorageKey))
                    .result()
                    ->contains(client->currentSession()->accessToken));

    // Offline: the session stays, the error reaches the stream but no filtered listener.
    hosts.primary.refuse();
    // This client was built without a fallback host, so a single refusing host is enough to be
    // offline.
    EXPECT_TRUE(failureOf(client->refreshSession()).contains("AuthRetryableFetchException"));
    EXPECT_TRUE(client->currentSession());
    EXPECT_EQ(allErrors.size(), 1);
    EXPECT_TRUE(errors.isEmpty());

    // Refused: signed out and the store emptied.
    ASSERT_TRUE(hosts.primary.resume());
    // An answer that the refresh token is unknown is final, unlike a lost connection, so the
    // session is dropped and not kept for another try.
    auth->refreshAnswer =
        TestResponse::json(400, QVariantMap{{"error_code", "refresh_token_not_found"},
                                            {"msg", "Invalid Refresh Token: Refresh Token Not Found"}});
    EXPECT_TRUE(failureOf(client->refreshSession()).startsWith("AuthApiException(message: Invalid Refresh Token"));
    EXPECT_FALSE(client->currentSession());
    EXPECT_EQ(events->last().event, AuthChangeEvent::signedOut);
    EXPECT_FALSE(store->contains(QString::fromLatin1(authSessionStorageKey)));
}

TEST_F(AuthServiceTest, ACallRefreshesAnExpiringTokenFirst)
{
    auth->addUser(email, password);
    auth->expiresIn = 30;                                 // inside the 60 s margin at once
    // Nothing advances this scheduler, so the refresh counted below can only come from the call
    // itself.
    auto timers = std::make_shared<FakeTimerScheduler>(); // no refresh by timer here
    auto client =
        std::make_shared<AuthClient>(hosts.primary.url(), QStringLiteral("anon-key"), trustingClient(), store, timers);
    waitFor(client->signInWithPassword(email, password));
    const QString before = client->currentSession()->accessToken;
    // The token has 30 s left, less than the 60 s margin, so bearerToken() renews it first and
    // resolves with the new one.
    const QString token = waitFor(client->bearerToken());
    EXPECT_EQ(auth->refreshCount(), 1);
    EXPECT_NE(token, before);
    EXPECT_TRUE(auth->isValidAccessToken(token));
}

TEST_F(AuthServiceTest, SignOutEndsTheLocalSessionFirstEvenOffline)
{
    auth->addUser(email, password);
    QList<AuthStateEvent> *events = recordEvents(backend->auth());
    waitFor(service()->signInWithEmail(email, password));
    // Taken before the sign-out, because currentSession() is empty afterwards and the logout
    // request has to be compared with it.
    const QString token = backend->auth().currentSession()->accessToken;
    waitFor(service()->signOutEverywhere());
    EXPECT_EQ(events->last().event, AuthChangeEvent::signedOut);
    EXPECT_FALSE(store->contains(QString::fromLatin1(authSessionStorageKey)));
    // The logout request still carries the token of the session that has just ended, so the client
    // has to hold on to it while it drops the session.
    EXPECT_EQ(hosts.primary.requestsTo("/auth/v1/logout").last().header("authorization"), "Bearer " + token.toUtf8());

    // The server no longer knows the token (401): ignored. Offline: the caller hears, the session is gone anyway.
    waitFor(service()->signInWithEmail(email, password));
    hosts.primary.route("POST", "/auth/v1/logout", [](const TestRequest &) {
        return TestResponse::json(401, QVariantMap{{"msg", "invalid JWT"}});
    });
    // An empty text means that the call succeeded: a token the server no longer accepts needs no
    // further logout.
    EXPECT_EQ(failureOf(service()->signOutEverywhere()), QString());
    waitFor(service()->signInWithEmail(email, password));
    // Both hosts have to refuse, since the fixture's backend client could otherwise turn to the
    // second one.
    hosts.primary.refuse();
    hosts.fallback.refuse();
    EXPECT_TRUE(failureOf(service()->signOutEverywhere()).contains("Network error"));
    // The failure is reported to the caller but must not bring the session back.
    EXPECT_FALSE(backend->auth().currentSession());
}

TEST_F(AuthServiceTest, NewPasswordNeedsASession)
{
    // The log is emptied first, so that an empty log at the end shows that no request was made.
    hosts.primary.clearRequests();
    // No request goes out, so the status 400 in this text is set by the client itself and does not
    // come from a server.
    EXPECT_EQ(
        failureOf(backend->auth().updatePassword(QStringLiteral("secret2"))),
        QStringLiteral("AuthSessionMissingException(message: Auth session missing!, statusCode: 400, code: null)"));
    EXPECT_TRUE(hosts.primary.requests().isEmpty());
}

TEST_F(AuthServiceTest, LinksOnlyFromTheAppsCallbackAndTrustedTokens)
{
    auth->addUser(email, password);
    QList<AuthStateEvent> *events = recordEvents(backend->auth());
    const QUrl recovery = auth->recoveryLink(email);
    // The first and third links have the right host under another scheme, the second the right
    // scheme with another host. The rest of the link, tokens included, stays as issued, so only
    // the address can be the reason for passing it over.
    for (const QString &other :
         {QStringLiteral("io.supabase.other://login-callback"), QStringLiteral("io.supabase.oratelle://elsewhere"),
          QStringLiteral("https://login-callback")}) {
        QUrl link = recovery;
        const QUrl replacement(other);
        link.setScheme(replacement.scheme());
        link.setHost(replacement.host());
        // A link that is not the app's is ignored without an error; a failure would be thrown here
        // by waitFor().
        waitFor(backend->auth().handleLink(link));
    }
    QUrl refused = recovery;
    // The address is right, but the server never issued this access token, so the client has to
    // ask the server before it accepts a session from a link.
    refused.setFragment(recovery.fragment().replace("recovery-access", "forged-access"));
    waitFor(backend->auth().handleLink(refused));
    EXPECT_TRUE(events->isEmpty());
    EXPECT_FALSE(backend->auth().currentSession());

    waitFor(backend->auth().handleLink(recovery));
    // Exactly one event: none of the links above may have left one behind.
    ASSERT_EQ(events->size(), 1);
    EXPECT_EQ(events->first().event, AuthChangeEvent::passwordRecovery);
    EXPECT_EQ(events->first().session->user.email, email);
    // A password of six spaces has to arrive unchanged, so neither the client nor the request may
    // trim it.
    const AuthUser updated = waitFor(backend->auth().updatePassword(QStringLiteral("      ")));
    EXPECT_EQ(updated.email, email);
    EXPECT_EQ(auth->user(email)->password, QStringLiteral("      "));
}

// "expires_in" comes from a link anyone can hand over, or from the server: any number dates the
// session without overflowing the clock's range.
TEST(AuthExpiryTest, AnyLifetimeDatesTheSessionInsideTheClocksRange)
{
    // A fixed time in seconds makes the expected values exact.
    const qint64 now = 1'780'000'000;
    const qint64 latest = std::numeric_limits<qint64>::max();
    // With "60" the session ends at 1780000060. The largest qint64 added to now would overflow, so
    // the result stops at the maximum. "-1780000000" brings the sum to 0, which is not after the
    // epoch, so the session gets an hour: 1780003600.
    const struct {
        const char *expiresIn;
        qint64 expected;
    } cases[] = {
        {"60", now + 60},
        {"9223372036854775807", latest},
        // At or before the epoch: an hour from now, as for a link without an expiry.
        {"-9223372036854775808", now + 3600},
        {"-1780000000", now + 3600},
    };
    for (const auto &c : cases) {
        const QUrl link(QStringLiteral("io.supabase.oratelle://login-callback#access_token=a&refresh_token=r"
                                       "&type=recovery&expires_in=") +
                        QLatin1String(c.expiresIn));
        // readLink() takes the time as an argument and needs no client, so the arithmetic can be
        // tested without a server.
        const std::optional<AuthClient::LinkContent> content = AuthClient::readLink(link, now);
        ASSERT_TRUE(content) << c.expiresIn;
        EXPECT_EQ(content->expiresAt, c.expected) << c.expiresIn;
    }
    // A server's answer is read by a different function, which has to keep to the same upper
    // limit; here the lifetime comes as a number and not as text.
    const std::optional<AuthSession> answer = authSessionFromJson(
        {{"access_token", "a"}, {"refresh_token", "r"}, {"expires_in", QVariant::fromValue(latest)}}, now);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->expiresAt, latest);
}
TEST_F(AuthServiceTest, PasswordResetRequestOnTwoHosts)
{
    // The fallback host is asked only when the first one cannot be reached. The answers 429, 500
    // and 400 are final, so those cases expect no request there.
    struct Case {
        const char *name;
        bool backendRefuses;
        TestResponse backendAnswer;
        QString expectedError; // empty: success
        int fallbackRequests;
    } cases[] = {
        {"backend refuses, fallback answers", true, {}, QString(), 1},
        {"rate limited", false, TestResponse::json(429, QVariantMap{{"msg", "rate limit"}}),
         QStringLiteral("AuthException(message: rate limit, statusCode: 429, code: null)"), 0},
        {"empty msg is not passed over", false, TestResponse::json(500, QVariantMap{{"msg", ""}, {"message", "x"}}),
         QStringLiteral("AuthException(message: 重置邮件发送失败（500）, statusCode: 500, code: null)"), 0},
        {"not JSON", false, TestResponse::text(400, "Bad things"),
         QStringLiteral("AuthException(message: 重置邮件发送失败（400）, statusCode: 400, code: null)"), 0},
    };
    // In the case with the empty msg, the key is present, so "x" under "message" is not used.
    // Being empty, it gives the default text with the status in it, just like the answer that is
    // not JSON.
    for (const auto &c : cases) {
        // The requests are counted for each case, so both logs start empty.
        hosts.primary.clearRequests();
        hosts.fallback.clearRequests();
        if (c.backendRefuses)
            hosts.primary.refuse();
        else
            hosts.primary.route("POST", "/auth/v1/recover", [&c](const TestRequest &) { return c.backendAnswer; });
        EXPECT_EQ(failureOf(service()->sendPasswordResetEmail(email)), c.expectedError) << c.name;
        EXPECT_EQ(hosts.fallback.requestsTo("/auth/v1/recover").size(), c.fallbackRequests) << c.name;
        // Only this case sends anything to the fallback host, so only here does its log have a
        // last entry. The request there has to carry the full body and the key.
        if (c.backendRefuses) {
            const TestRequest request = hosts.fallback.requests().last();
            EXPECT_EQ(request.jsonBody(),
                      (QVariantMap{{"email", email}, {"redirect_to", "https://oratelle.app/reset-password"}}));
            EXPECT_EQ(request.header("apikey"), QByteArray("anon-key"));
            // The host has to listen again, or the next case would not get its prepared answer.
            ASSERT_TRUE(hosts.primary.resume());
        }
    }
    hosts.primary.refuse();
    hosts.fallback.refuse();
    QString failure;
    // authErrorMessage() needs the exception itself, while failureOf() gives only its text.
    try {
        waitFor(service()->sendPasswordResetEmail(email));
    } catch (...) {
        // The user gets one plain sentence, while the error's own text starts with "Network error:
        // " and goes on with the details.
        EXPECT_EQ(authErrorMessage(std::current_exception()),
                  QStringLiteral("Network connection failed. Please try again."));
        failure = errorText(std::current_exception());
    }
    // If nothing were thrown, failure would stay empty and this check would fail, so a skipped
    // catch block cannot go unnoticed.
    EXPECT_TRUE(failure.startsWith("Network error: ")) << failure.toStdString();
}

TEST_F(AuthServiceTest, DeleteAccountReadsTheFunctionsAnswer)
{
    auth->addUser(email, password);
    waitFor(service()->signInWithEmail(email, password));
    // Only an object with a true "success" counts. The same object inside a list is a malformed
    // answer, a false "success" gives the default text, and an "error" beside it replaces that
    // text.
    struct Case {
        TestResponse answer;
        QString expected;
    } cases[] = {
        {TestResponse::json(200, QVariantMap{{"success", true}}), QString()},
        {TestResponse::json(200, QVariantList{QVariantMap{{"success", true}}}),
         QStringLiteral("AuthException(message: 删除账号失败：返回格式异常, statusCode: null, code: null)")},
        {TestResponse::json(200, QVariantMap{{"success", false}}),
         QStringLiteral("AuthException(message: 删除账号失败, statusCode: null, code: null)")},
        {TestResponse::json(200, QVariantMap{{"success", false}, {"error", "not allowed"}}),
         QStringLiteral("AuthException(message: not allowed, statusCode: null, code: null)")},
    };
    for (const auto &c : cases) {
        auth->deleteAccountAnswer = c.answer;
        // The loop goes on with the same session after the successful first case, so this call
        // must not end the local session; clearing it is left to the caller.
        EXPECT_EQ(failureOf(service()->deleteAccountOnServer()), c.expected);
    }
    const TestRequest request = hosts.primary.requestsTo("/functions/v1/delete_account").last();
    EXPECT_EQ(request.jsonBody(), (QVariantMap{{"hard_delete", true}}));
    EXPECT_EQ(request.header("authorization"), "Bearer " + backend->auth().currentSession()->accessToken.toUtf8());
}

TEST_F(AuthServiceTest, AppleIsUnavailableHereAndItsNonceIsHashed)
{
    hosts.primary.clearRequests();
    // config() does not turn Apple on, so the refusal comes from the service itself, before
    // anything is sent.
    EXPECT_EQ(
        failureOf(service()->signInWithApple()),
        QStringLiteral(
            "AuthException(message: Apple Sign In is unavailable for this build., statusCode: null, code: null)"));
    EXPECT_TRUE(hosts.primary.requests().isEmpty());

    const QString nonce = generateRawNonce();
    // The shape of 16 bytes in padded URL-safe Base64: 128 bits need 22 characters of six bits,
    // and "==" fills up the last group to 24.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}==$")).match(nonce).hasMatch())
        << nonce.toStdString();
    // The well-known digest of "abc" pins both the algorithm and the lower-case hexadecimal form.
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    AuthServiceConfig withApple = config();
    withApple.appleSignInAvailable = true;
    auto apple = std::make_shared<FakeAppleClient>();
    auth->acceptIdToken(QStringLiteral("apple-token"), QStringLiteral("apple@example.com"));
    // A service built by hand, because the container's own one was configured without Apple.
    auto service = std::make_shared<AuthService>(backend, withApple, googleClient, apple, avatars);
    waitFor(service->signInWithApple());
    const QVariantMap sent = hosts.primary.requestsTo("/auth/v1/token").last().jsonBody();
    EXPECT_EQ(sent.value("provider"), QVariant("apple"));
    // Apple is given only the hash, while the auth server gets the raw nonce and can hash it to
    // compare. If both got the same value, this check would fail.
    EXPECT_EQ(sha256Hex(sent.value("nonce").toString()), apple->receivedNonce);
    apple->cancel = true;
    EXPECT_TRUE(failureOf(service->signInWithApple()).contains("Apple Sign In aborted by user"));
}

TEST_F(AuthServiceTest, GoogleThroughTheBrowserCachesTheAvatar)
{
    hosts.primary.route("GET", "/avatar.png", [](const TestRequest &) {
        return TestResponse{200, "PNGBYTES", "image/png"};
    });
    // Three parts joined by dots, as in a JWT, but only the middle one holds encoded data. The
    // local auth server accepts the token because the exact string is registered on the next line.
    google.idToken =
        QStringLiteral("header.") + base64Url(R"({"email":"g@example.com"})", false) + QStringLiteral(".sig");
    auth->acceptIdToken(google.idToken, QStringLiteral("g@example.com"),
                        {{"avatar_url", hosts.primary.url("/avatar.png").toString()}, {"full_name", "G"}});
    const AuthResponse response = waitFor(service()->signInWithGoogle());
    ASSERT_TRUE(response.user);
    const QUrlQuery consent(google.openedUrls.last());
    // The spaces between the scopes travel encoded, so the value has to be decoded before it is
    // compared.
    EXPECT_EQ(consent.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid email profile"));
    EXPECT_EQ(consent.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    EXPECT_EQ(consent.queryItemValue("client_id"), QStringLiteral("test-client-id"));
    // The file is named after the user's id and ends in .jpg although the server sends image/png,
    // so the ending says nothing about the format.
    const QString file = QDir(documents.path()).filePath("avatars/" + response.user->id + ".jpg");
    // The sign-in may resolve before the picture has been stored, so the file has to be awaited.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    QFile avatar(file);
    ASSERT_TRUE(avatar.open(QIODevice::ReadOnly));
    // These bytes are no valid image, so finding them in the file shows that the cache stores what
    // it receives without decoding it.
    EXPECT_EQ(avatar.readAll(), QByteArray("PNGBYTES"));
}

TEST_F(AuthServiceTest, GoogleRefusalWrongStateAndSilenceEndAsCanceled)
{
    google.answerError = QStringLiteral("access_denied");
    EXPECT_EQ(failureOf(service()->signInWithGoogle()), QStringLiteral("Google sign-in canceled"));

    // A wrong state is answered 400 and the wait goes on, until five minutes have passed.
    google.answerError.clear();
    google.overrideState = QStringLiteral("forged");
    auto timers = std::make_shared<FakeTimerScheduler>();
    // The fixture's client was built without a scheduler of the test's own; with this one the five
    // minutes can pass at once.
    auto client = std::make_shared<GoogleLoopbackSignIn>(
        google.config(), google.browser(), [] { return std::make_shared<QtHttpClient>(8000); }, timers);
    client->initialize(QStringLiteral("test-client-id"));
    QFuture<GoogleAccount> waiting = client->authenticate();
    ASSERT_TRUE(waitUntil([&] { return !google.state.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(client->isWaiting());
    EXPECT_FALSE(waiting.isFinished());
    // 5 * 60 * 1000 = 300000 ms, the whole wait.
    timers->advanceMs(5 * 60 * 1000);
    EXPECT_EQ(failureOf(waiting), QStringLiteral("Google sign-in canceled"));
    // Classified as cancelled, so callers can tell a user who gave up from a sign-in that failed.
    EXPECT_EQ(
        classifyAuthError(std::make_exception_ptr(GoogleSignInException(QStringLiteral("Google sign-in canceled")))),
        AuthErrorCode::cancelled);
}

TEST_F(AuthServiceTest, AvatarsOnlyFromTheWebForUserIds)
{
    const QString id = QStringLiteral("2f1c9c1e-0d7e-4c1b-9a55-0d8f1e2a3b4c");
    hosts.primary.route("GET", "/missing.png", [](const TestRequest &) { return TestResponse::text(404, "no"); });
    // Each of these calls ends without a picture and without an exception: a local file, an id
    // that is not a user id, a missing page and an empty address. The id becomes the file name, so
    // "../escape" would otherwise lead out of the avatars folder.
    EXPECT_FALSE(waitFor(avatars->cacheAvatar(id, QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(waitFor(avatars->cacheAvatar(QStringLiteral("../escape"), hosts.primary.url("/a.png").toString())));
    EXPECT_FALSE(waitFor(avatars->cacheAvatar(id, hosts.primary.url("/missing.png").toString())));
    EXPECT_FALSE(waitFor(avatars->cacheAvatar(id, QString())));
    EXPECT_FALSE(avatars->cachedAvatar(id));
    // The folder is there even though nothing was stored in it.
    EXPECT_TRUE(QDir(documents.path()).exists("avatars"));
}

TEST_F(AuthServiceTest, NetworkErrorsNeverReachTheProviders)
{
    auth->addUser(email, password);
    // Kept in a variable so that the subscription lasts until the end of the test.
    auto changes = container->listen(authStateChangesProvider, [](const auto &, const auto &) {});
    waitFor(service()->signInWithEmail(email, password));
    // A copy of the state before the failure; an error passed on to the provider would make the
    // later comparison fail.
    const auto signedIn = container->read(authStateChangesProvider);
    ASSERT_TRUE(signedIn.valueOrNull());
    EXPECT_EQ(signedIn.valueOrNull()->event, AuthChangeEvent::signedIn);
    EXPECT_EQ(container->read(currentUserProvider)->email, email);

    hosts.primary.refuse();
    hosts.fallback.refuse();
    // The returned text is not needed: what counts is that the failed refresh leaves both
    // providers as they were.
    failureOf(backend->auth().refreshSession());
    EXPECT_EQ(container->read(authStateChangesProvider), signedIn);
    EXPECT_EQ(container->read(currentUserProvider)->email, email);
}

TEST_F(AuthServiceTest, AccountAvatarShowsTheCachedPictureOrAPlaceholder)
{
    const QString id = QStringLiteral("2f1c9c1e-0d7e-4c1b-9a55-0d8f1e2a3b4c");
    // With neither an address nor a cached file there is nothing to load, so the placeholder shows
    // at once.
    EXPECT_EQ(AccountAvatar(avatars, id, std::nullopt).shown(), AccountAvatar::Shown::placeholder);
    hosts.primary.route("GET", "/broken.png", [](const TestRequest &) { return TestResponse::text(404, "no"); });
    // The variable holds for the whole process, so it is set only around this one construction;
    // left in place, it would reach the tests that follow.
    qputenv("ORATELLE_BACKEND_CA_FILE", TestCertificates::instance().caFile.toUtf8());
    AccountAvatar failing(avatars, id, hosts.primary.url("/broken.png").toString());
    qunsetenv("ORATELLE_BACKEND_CA_FILE");
    // The constructor returns before the 404 has arrived, so the first state is loading and the
    // failure has to be awaited.
    EXPECT_EQ(failing.shown(), AccountAvatar::Shown::loading);
    ASSERT_TRUE(waitUntil([&] { return failing.shown() != AccountAvatar::Shown::loading; }));
    EXPECT_EQ(failing.shown(), AccountAvatar::Shown::failed);

    QPixmap red(8, 8);
    red.fill(Qt::red);
    // The format is named, so it is not derived from the ending of the file name.
    ASSERT_TRUE(red.save(avatars->avatarFile(id), "PNG"));
    // The address is the one that has just failed, so the picture can only come from the cached
    // file, and it is there without a loading state.
    AccountAvatar cached(avatars, id, hosts.primary.url("/broken.png").toString());
    EXPECT_EQ(cached.shown(), AccountAvatar::Shown::picture);
    // The source is 8 by 8 pixels, so a red point at (20, 20) shows that it is scaled up. A single
    // solid colour stays the same when scaled, which allows an exact comparison.
    EXPECT_EQ(cached.grab().toImage().pixelColor(20, 20), QColor(Qt::red));
}
