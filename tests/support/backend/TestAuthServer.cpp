/*
 * Plays an account service in memory by answering the backend's auth routes. Users are stored by
 * id; access tokens, refresh tokens and sign-up codes lead back to such an id, while accepted ID
 * tokens lead to an email. The sign-ins handled here end in sessionFor, which issues a token pair,
 * and later requests find their user through the bearer token. The handlers hold a pointer to this
 * object, so it has to live as long as the backend may call them.
 */
#include "TestAuthServer.h"

#include <QCryptographicHash>
#include <QUuid>

namespace {
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}
} // namespace

TestAuthServer::TestAuthServer(TestBackend &backend)
{
    backend.route("POST", "/auth/v1/signup", [this](const TestRequest &request) {
        const QVariantMap body = request.jsonBody();
        const QString email = body.value("email").toString();
        // Checked before adding, because users are stored under a fresh id and a second one with
        // the same email would be accepted.
        if (user(email))
            return error(422, "user_already_exists", "User already registered");
        // With confirmEmails off the user counts as confirmed at once and gets a session in this
        // same answer.
        User &created = addUser(email, body.value("password").toString(), !confirmEmails);
        if (!confirmEmails)
            return sessionFor(created);
        const QString code = QStringLiteral("code-%1").arg(++m_counter);
        // The challenge is stored with the code so that the "pkce" grant can compare it later. The
        // answer below holds neither code nor tokens; a test gets the code through signupLink.
        m_codes.insert(code, {created.id, body.value("code_challenge").toString()});
        m_lastCodeOfUser.insert(created.id, code);
        QVariantMap answer{{"id", created.id},
                           {"email", created.email},
                           {"created_at", created.createdAt},
                           {"user_metadata", created.metadata}};
        return TestResponse::json(200, answer);
    });
    backend.route("POST", "/auth/v1/token", [this](const TestRequest &request) { return token(request); });
    // This route and recover report success and change nothing; tests take the links from
    // signupLink and recoveryLink instead.
    backend.route("POST", "/auth/v1/resend",
                  [](const TestRequest &) { return TestResponse::json(200, QVariantMap()); });
    backend.route("POST", "/auth/v1/recover",
                  [](const TestRequest &) { return TestResponse::json(200, QVariantMap()); });
    backend.route("POST", "/auth/v1/logout", [this](const TestRequest &request) {
        // Skips the seven characters of "Bearer ". Removing the token doubles as the check: a
        // second logout with it finds nothing and gets 401.
        const QString token = QString::fromUtf8(request.header("authorization").mid(7));
        if (!m_accessTokens.remove(token))
            return error(401, "bad_jwt", "invalid JWT");
        return TestResponse{204, QByteArray()};
    });
    backend.route("GET", "/auth/v1/user", [this](const TestRequest &request) {
        const QString id = bearerUser(request);
        if (id.isEmpty())
            return error(401, "bad_jwt", "invalid JWT");
        // The empty id is ruled out first, since operator[] would add a blank user for an unknown
        // key.
        const User &found = m_users[id];
        return TestResponse::json(200, QVariantMap{{"id", found.id},
                                                   {"email", found.email},
                                                   {"created_at", found.createdAt},
                                                   {"last_sign_in_at", found.lastSignInAt},
                                                   {"user_metadata", found.metadata}});
    });
    backend.route("PUT", "/auth/v1/user", [this](const TestRequest &request) {
        const QString id = bearerUser(request);
        if (id.isEmpty())
            return error(401, "bad_jwt", "invalid JWT");
        // A reference, so the new password lands in the stored user and the next password grant
        // compares against it.
        User &found = m_users[id];
        const QString password = request.jsonBody().value("password").toString();
        // A missing password reads as empty and is refused here too; five characters fail, six
        // pass, and a refusal leaves the old password in place.
        if (password.size() < 6)
            return error(422, "weak_password", "Password should be at least 6 characters.");
        found.password = password;
        return TestResponse::json(200, QVariantMap{{"id", found.id},
                                                   {"email", found.email},
                                                   {"created_at", found.createdAt},
                                                   {"last_sign_in_at", found.lastSignInAt},
                                                   {"user_metadata", found.metadata}});
    });
    // The answer is read per request, so a test can change it after construction. No user is
    // removed here.
    backend.route("POST", "/functions/v1/delete_account", [this](const TestRequest &) { return deleteAccountAnswer; });
}

// Returns the stored user and not the local one, so callers can go on changing it. It does not
// look for an existing email; that is up to the caller.
TestAuthServer::User &TestAuthServer::addUser(const QString &email, const QString &password, bool confirmed)
{
    User created;
    created.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    created.email = email;
    created.password = password;
    created.confirmed = confirmed;
    created.createdAt = nowText();
    return m_users.insert(created.id, created).value();
}

// Creates no user yet: that happens at the first "id_token" grant, if the email is still unknown.
void TestAuthServer::acceptIdToken(const QString &idToken, const QString &email, const QVariantMap &metadata)
{
    m_idTokens.insert(idToken, {email, metadata});
}

// Searches by value because the users are keyed by id, and compares emails exactly, case included.
// The result is a copy, so callers that change a user go back to m_users with its id.
std::optional<TestAuthServer::User> TestAuthServer::user(const QString &email) const
{
    for (const User &candidate : m_users) {
        if (candidate.email == email)
            return candidate;
    }
    return std::nullopt;
}

QUrl TestAuthServer::signupLink(const QString &email) const
{
    const auto found = user(email);
    // The latest code for the user, or an empty one for an unknown email. The link still carries a
    // code after it has been exchanged, and using it again gets 400.
    const QString code = found ? m_lastCodeOfUser.value(found->id) : QString();
    return QUrl(QStringLiteral("io.supabase.oratelle://login-callback?code=") + code);
}

QUrl TestAuthServer::recoveryLink(const QString &email)
{
    auto found = user(email);
    if (!found)
        return QUrl();
    // The tokens are registered here and travel in the link itself, so no code exchange is needed.
    // The counter moves once per pair: from 4 it gives recovery-access-5 and recovery-refresh-5.
    const QString access = QStringLiteral("recovery-access-%1").arg(++m_counter);
    const QString refresh = QStringLiteral("recovery-refresh-%1").arg(m_counter);
    m_accessTokens.insert(access, found->id);
    m_refreshTokens.insert(refresh, found->id);
    return QUrl(QStringLiteral("io.supabase.oratelle://login-callback#access_token=%1&expires_in=%2&refresh_token=%3"
                               "&token_type=bearer&type=recovery")
                    .arg(access)
                    .arg(expiresIn)
                    .arg(refresh));
}

// Needs the stored user, not a copy, or the sign-in time would be lost. Earlier tokens stay in the
// maps, so one user can hold several sessions. The lifetime is just reported to the client;
// nothing here expires a token by time.
TestResponse TestAuthServer::sessionFor(User &user)
{
    user.lastSignInAt = nowText();
    const QString access = QStringLiteral("access-%1").arg(++m_counter);
    const QString refresh = QStringLiteral("refresh-%1").arg(m_counter);
    m_accessTokens.insert(access, user.id);
    m_refreshTokens.insert(refresh, user.id);
    return TestResponse::json(200, QVariantMap{{"access_token", access},
                                               {"token_type", "bearer"},
                                               {"expires_in", expiresIn},
                                               {"refresh_token", refresh},
                                               {"user", QVariantMap{{"id", user.id},
                                                                    {"email", user.email},
                                                                    {"created_at", user.createdAt},
                                                                    {"last_sign_in_at", user.lastSignInAt},
                                                                    {"user_metadata", user.metadata}}}});
}

TestResponse TestAuthServer::error(int status, const QString &code, const QString &message) const
{
    return TestResponse::json(status, QVariantMap{{"code", status}, {"error_code", code}, {"msg", message}});
}

// Gives an empty id for a missing header, another scheme or an unknown token alike, which the
// callers turn into 401.
QString TestAuthServer::bearerUser(const TestRequest &request) const
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return QString();
    return m_accessTokens.value(QString::fromUtf8(header.mid(7)));
}

TestResponse TestAuthServer::token(const TestRequest &request)
{
    const QString grant = request.query().queryItemValue("grant_type");
    const QVariantMap body = request.jsonBody();
    if (grant == "password") {
        auto found = user(body.value("email").toString());
        // An unknown email and a wrong password get the same answer. The password comes before the
        // confirmation check, so "email_not_confirmed" appears just for correct credentials.
        if (!found || found->password != body.value("password").toString())
            return error(400, "invalid_credentials", "Invalid login credentials");
        if (!found->confirmed)
            return error(400, "email_not_confirmed", "Email not confirmed");
        return sessionFor(m_users[found->id]);
    }
    if (grant == "refresh_token") {
        // Counted before the preset answer, so tests also see attempts that are made to fail;
        // those leave the refresh token unspent.
        ++m_refreshCount;
        if (refreshAnswer)
            return *refreshAnswer;
        // take() makes the token single-use: the new session brings its successor, and sending the
        // old one again gets 400.
        const QString id = m_refreshTokens.take(body.value("refresh_token").toString());
        if (id.isEmpty())
            return error(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        return sessionFor(m_users[id]);
    }
    if (grant == "id_token") {
        // The entry stays in place, so the same ID token can sign in repeatedly. The provider must
        // be given, but its value is not compared.
        const auto known = m_idTokens.constFind(body.value("id_token").toString());
        if (known == m_idTokens.cend() || body.value("provider").toString().isEmpty())
            return error(400, "bad_oauth_callback", "Bad ID token");
        auto found = user(known->first);
        // A known email signs in to the existing account instead of creating a second one. The
        // metadata is merged: new values replace those under the same key, and other keys stay.
        User &signedIn = found ? m_users[found->id] : addUser(known->first, QString());
        signedIn.metadata.insert(known->second);
        return sessionFor(signedIn);
    }
    if (grant == "pkce") {
        // Taken before the check, so a wrong verifier uses up the code as well. An unknown code
        // gives an empty id, which is refused below.
        const auto code = m_codes.take(body.value("auth_code").toString());
        // Rebuilds the challenge from the verifier: the 32 hash bytes become 43 URL-safe
        // characters without padding, the form the challenge stored at sign-up must have to match.
        const QString challenge = QString::fromLatin1(
            QCryptographicHash::hash(body.value("code_verifier").toString().toUtf8(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        if (code.first.isEmpty() || code.second != challenge)
            return error(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
        User &confirmed = m_users[code.first];
        // Exchanging the code confirms the email, so password sign-ins work from here on.
        confirmed.confirmed = true;
        return sessionFor(confirmed);
    }
    return error(400, "unsupported_grant_type", "unsupported grant type");
}
