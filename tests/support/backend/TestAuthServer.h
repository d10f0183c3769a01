#pragma once
// The hosted backend's auth service, played on a TestBackend: users with
// passwords, sessions with access and refresh tokens, e-mail confirmation by
// PKCE link, recovery links, identity tokens, and the account-deletion function.
//
//   TestBackend backend; backend.listen(QHostAddress("127.0.0.1"));
//   TestAuthServer auth(backend);
//   auth.addUser("ada@example.com", "secret1");            // confirmed
//   auth.confirmEmails = true;                              // sign-ups wait for their link
//   QUrl link = auth.signupLink("new@example.com");         // io.supabase.oratelle://login-callback?code=...
#include "support/backend/TestBackend.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

class TestAuthServer
{
public:
    struct User {
        QString id; // UUID form
        QString email;
        QString password;
        bool confirmed = true;
        QVariantMap metadata;
        QString createdAt;
        QString lastSignInAt;
    };

    explicit TestAuthServer(TestBackend &backend);

    // Sign-ups need the link of their e-mail before they can sign in.
    bool confirmEmails = false;
    // Lifetime of the sessions handed out.
    int expiresIn = 3600;
    // Answer of the refresh grant when set (a refused refresh, a broken service).
    std::optional<TestResponse> refreshAnswer;
    // Answer of "/functions/v1/delete_account" (default {"success": true}).
    TestResponse deleteAccountAnswer = TestResponse::json(200, QVariantMap{{"success", true}});

    User &addUser(const QString &email, const QString &password, bool confirmed = true);
    // An identity token of the provider that signs in as (or creates) this user.
    void acceptIdToken(const QString &idToken, const QString &email, const QVariantMap &metadata = {});
    std::optional<User> user(const QString &email) const;
    // The confirmation link e-mailed after the last sign-up of this address.
    QUrl signupLink(const QString &email) const;
    // A password-recovery link with a fresh session of this user.
    QUrl recoveryLink(const QString &email);
    // Whether an access token is currently valid.
    bool isValidAccessToken(const QString &token) const { return m_accessTokens.contains(token); }
    int refreshCount() const { return m_refreshCount; }
    // The id of the user whose access token the request bears; empty when none is valid.
    QString bearerUser(const TestRequest &request) const;

private:
    TestResponse sessionFor(User &user);
    TestResponse error(int status, const QString &code, const QString &message) const;
    TestResponse token(const TestRequest &request);

    QMap<QString, User> m_users;                        // by id
    QMap<QString, QString> m_accessTokens;              // token -> user id
    QMap<QString, QString> m_refreshTokens;             // token -> user id
    QMap<QString, std::pair<QString, QString>> m_codes; // code -> user id, challenge
    QMap<QString, QString> m_lastCodeOfUser;
    QMap<QString, std::pair<QString, QVariantMap>> m_idTokens; // token -> email, metadata
    int m_counter = 0;
    int m_refreshCount = 0;
};
