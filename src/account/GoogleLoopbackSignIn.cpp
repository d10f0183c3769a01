/*
 * Runs a browser sign-in from the authorization URL to the account. authenticate() starts a local
 * server and a timer, hands the code's future to exchangeCode() and only then opens the browser.
 * The browser's request, the timer or cancel() completes that code once, with a value or an error,
 * and exchangeCode() turns it into the account or passes the error on. What one sign-in needs
 * lives in a Flow shared through m_flow, while the callbacks hold it weakly. initialize() must
 * have set a client id before authenticate().
 */
#include "account/GoogleLoopbackSignIn.h"

#include "account/BackendConfig.h"
#include "account/HttpFutures.h"
#include "account/Pkce.h"
#include "core/AsyncSupport.h"
#include "core/BuildConfig.h"
#include "core/Log.h"
#include "core/Timers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// The state of one sign-in. Its code must be completed only once, so callers check isCompleted()
// or rely on finish() having stopped the other sources.
struct GoogleLoopbackSignIn::Flow {
    Completer<QString> code; // the authorization code
    std::unique_ptr<QTcpServer> server;
    std::unique_ptr<Timer> timeout;
    QString state;

    void finish()
    {
        // Dropping the timer keeps a later timeout from failing a flow that already has its
        // outcome.
        timeout.reset();
        // The server is empty when finish() has already run. Releasing it also makes the
        // newConnection handler return early from then on.
        if (server)
            server.release()->deleteLater(); // may be inside its own signal
    }
    void fail(const QString &message)
    {
        code.completeError(std::make_exception_ptr(GoogleSignInException(message)));
        finish();
    }
};

namespace {

QByteArray page(int status, const QString &text)
{
    const QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Oratelle</title></head>"
                            "<body style=\"font-family:sans-serif;margin:3em\"><p>" +
                            text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    // Content-Length counts the bytes of the UTF-8 body, not its characters, so translated text
    // with accents is not cut short. Any status but 200 gets the reason "Bad Request".
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Answers one request of the browser; completes the flow when it carries the outcome.
void onBrowserRequest(const std::shared_ptr<GoogleLoopbackSignIn::Flow> &flow, QTcpSocket *socket,
                      const QByteArray &head)
{
    // "GET /oauth2/callback?code=abc&state=xyz HTTP/1.1" splits into three parts, of which the
    // second is the target. value() gives an empty array for a missing part, so a malformed line
    // falls through to the 400 below.
    const QList<QByteArray> start = head.left(head.indexOf('\r')).split(' ');
    // The target holds only path and query; the prefix makes it a full URL that QUrl can take
    // apart.
    const QUrl target(QString::fromUtf8("http://127.0.0.1" + start.value(1)));
    const QUrlQuery query(target);
    const auto reply = [socket](int status, const QString &text) {
        socket->write(page(status, text));
        socket->disconnectFromHost();
    };
    // The state is compared before error or code is read, so a request that does not belong to
    // this sign-in can neither end it nor supply a code.
    if (start.value(0) != "GET" || target.path() != GoogleLoopbackSignIn::callbackPath ||
        query.queryItemValue(QStringLiteral("state")) != flow->state) {
        reply(400, QStringLiteral("Bad request"));
        return;
    }
    const QString error = query.queryItemValue(QStringLiteral("error"));
    if (!error.isEmpty()) {
        reply(200,
              QCoreApplication::translate("GoogleLoopbackSignIn",
                                          "Sign-in was canceled. You can close this page and return to Oratelle."));
        // "access_denied" is the user's refusal and gets the same message as cancel(); other
        // errors keep their name in the message.
        flow->fail(error == QLatin1String("access_denied") ? GoogleLoopbackSignIn::canceledMessage
                                                           : QStringLiteral("Google sign-in failed: ") + error);
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"));
    // Neither an error nor a code: the flow stays open for another request.
    if (code.isEmpty()) {
        reply(400, QStringLiteral("Bad request"));
        return;
    }
    reply(200, QCoreApplication::translate("GoogleLoopbackSignIn",
                                           "Signed in. You can close this page and return to Oratelle."));
    flow->code.complete(code);
    flow->finish();
}

// Waits for the code, then trades it for tokens. The parameters are taken by value because the
// coroutine uses them after authenticate() has returned.
QFuture<GoogleAccount> exchangeCode(QFuture<QString> codeFuture, std::shared_ptr<HttpClient> client, QUrl tokenEndpoint,
                                    QUrlQuery form)
{
    // When the flow failed, this rethrows its exception, so the caller of authenticate() gets that
    // error and no token request is sent.
    const QString code = co_await codeFuture;
    form.addQueryItem(QStringLiteral("code"), code);
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = tokenEndpoint;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = form.toString(QUrl::FullyEncoded).toUtf8();
    const QFuture<HttpResponse> answer = sendHttp(*client, request);
    const HttpResponse response = co_await answer;
    // The client was made for this one exchange, so nothing else sends through it.
    client->close();
    // A body that is not JSON becomes an empty object, so the lookups below find nothing instead
    // of failing.
    const QJsonObject json = QJsonDocument::fromJson(response.body).object();
    // The message takes the answer's "error" text, or the status when there is none, as in "Google
    // sign-in failed: 400".
    if (response.statusCode != 200)
        throw GoogleSignInException(QStringLiteral("Google sign-in failed: ") +
                                    json.value(QStringLiteral("error")).toString(QString::number(response.statusCode)));
    GoogleAccount account;
    const QString idToken = json.value(QStringLiteral("id_token")).toString();
    // A 200 answer without an identity token is not an error here; the account is returned with
    // its fields as constructed.
    if (!idToken.isEmpty()) {
        account.idToken = idToken;
        // The token's payload names the account; it is checked by the backend, not here.
        const QByteArray payload =
            QByteArray::fromBase64(idToken.section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
        account.email = QJsonDocument::fromJson(payload).object().value(QStringLiteral("email")).toString();
    }
    co_return account;
}

} // namespace

GoogleLoopbackSignIn::Config GoogleLoopbackSignIn::Config::fromBuild()
{
    // timeoutMs is not set here and keeps its default of 300000 ms.
    Config config;
    config.clientSecret = QString::fromUtf8(buildconfig::googleClientSecret);
    config.authorizationEndpoint = QUrl(QString::fromUtf8(buildconfig::googleAuthorizationEndpoint));
    config.tokenEndpoint = QUrl(QString::fromUtf8(buildconfig::googleTokenEndpoint));
    return config;
}

GoogleLoopbackSignIn::GoogleLoopbackSignIn(Config config, UrlOpener opener,
                                           std::function<std::shared_ptr<HttpClient>()> makeHttpClient,
                                           std::shared_ptr<TimerScheduler> timers)
    : m_config(std::move(config)),
      m_opener(opener ? std::move(opener) : UrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })),
      m_makeHttpClient(makeHttpClient ? std::move(makeHttpClient) : std::function<std::shared_ptr<HttpClient>()>([] {
          return createBackendHttpClient();
      })),
      m_timers(timers ? std::move(timers) : std::make_shared<QtTimerScheduler>())
{
}

GoogleLoopbackSignIn::~GoogleLoopbackSignIn()
{
    // Completes a waiting future with the canceled error, so its holder is not left waiting for
    // good.
    cancel();
}

void GoogleLoopbackSignIn::initialize(const QString &serverClientId)
{
    m_clientId = serverClientId;
}

bool GoogleLoopbackSignIn::isWaiting() const
{
    return m_flow && !m_flow->code.isCompleted();
}

void GoogleLoopbackSignIn::cancel()
{
    // Without this check a finished flow would have its code completed a second time.
    if (isWaiting())
        m_flow->fail(canceledMessage);
}

QFuture<void> GoogleLoopbackSignIn::signOut()
{
    cancel();
    return readyFuture();
}

QFuture<GoogleAccount> GoogleLoopbackSignIn::authenticate()
{
    // Has to come before m_flow is replaced, since cancel() reaches the earlier flow only through
    // it.
    cancel(); // one browser sign-in at a time
    auto flow = std::make_shared<Flow>();
    m_flow = flow;
    flow->state = base64Url(secureRandomBytes(16), false);
    flow->server = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free port, which serverPort() reports once listen() has
    // succeeded.
    if (m_clientId.isEmpty() || !flow->server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        // Completes the code so that isWaiting() does not report a sign-in that never began. The
        // detailed reason stays in this flow; the caller gets the general message below.
        flow->fail(QStringLiteral("Google sign-in failed: ") +
                   (m_clientId.isEmpty() ? QStringLiteral("no client id") : flow->server->errorString()));
        return failedFuture<GoogleAccount>(
            std::make_exception_ptr(GoogleSignInException(QStringLiteral("Google sign-in is not available"))));
    }
    const QString redirectUri =
        QStringLiteral("http://127.0.0.1:%1%2").arg(flow->server->serverPort()).arg(callbackPath);
    // The browser is given only the challenge derived from the verifier. The verifier itself goes
    // out with the token request, which ties the code to this sign-in.
    const QString verifier = generateCodeVerifier();
    QUrlQuery query{{QStringLiteral("client_id"), m_clientId},
                    {QStringLiteral("redirect_uri"), redirectUri},
                    {QStringLiteral("response_type"), QStringLiteral("code")},
                    {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                    {QStringLiteral("code_challenge"), codeChallengeS256(verifier)},
                    {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                    {QStringLiteral("state"), flow->state}};
    QUrl authorization = m_config.authorizationEndpoint;
    authorization.setQuery(query);

    // The flow owns the server and the timer, and they hold these callbacks. A shared pointer in
    // them would form a cycle and keep the flow alive for good.
    std::weak_ptr<Flow> weak = flow;
    QObject::connect(flow->server.get(), &QTcpServer::newConnection, flow->server.get(), [weak] {
        const auto flow = weak.lock();
        if (!flow || !flow->server)
            return;
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = flow->server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A request may arrive in pieces, so each socket gathers its own bytes until the blank
            // line that ends the head.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const auto flow = weak.lock();
                // The outcome may have come over another connection in the meantime; this request
                // is turned away and cannot complete the code again.
                if (!flow || flow->code.isCompleted()) {
                    socket->write(page(400, QStringLiteral("Bad request")));
                    socket->disconnectFromHost();
                    return;
                }
                onBrowserRequest(flow, socket, *buffer);
            });
        }
    });
    // The time runs from here, before the browser opens, and ends the wait with the same message
    // as a cancel.
    flow->timeout = m_timers->singleShot(m_config.timeoutMs, [weak] {
        if (const auto flow = weak.lock())
            flow->fail(canceledMessage);
    });

    // The token request must repeat the redirect address of the authorization request exactly, so
    // both use the one string with the port in it.
    QUrlQuery form{{QStringLiteral("client_id"), m_clientId},
                   {QStringLiteral("redirect_uri"), redirectUri},
                   {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                   {QStringLiteral("code_verifier"), verifier}};
    if (!m_config.clientSecret.isEmpty())
        form.addQueryItem(QStringLiteral("client_secret"), m_config.clientSecret);
    // Set up before the browser is opened, so a failure to open it reaches the caller through this
    // same future.
    QFuture<GoogleAccount> account =
        exchangeCode(flow->code.future(), m_makeHttpClient(), m_config.tokenEndpoint, form);
    if (!m_opener(authorization))
        flow->fail(QStringLiteral("Google sign-in failed: no browser could be opened"));
    return account;
}
