/*
 * Reports the refused Apple request through the returned future, not by throwing, and makes
 * nonces: 16 bytes give 22 base64url characters plus two of padding.
 */
#include "account/SignInClients.h"

#include "account/Pkce.h"
#include "core/AsyncSupport.h"

QFuture<AppleIdCredential> UnavailableAppleSignInClient::requestCredential(const QStringList &, const QString &)
{
    return failedFuture<AppleIdCredential>(std::make_exception_ptr(AppleAuthorizationException(
        QStringLiteral("notHandled"), QStringLiteral("Sign in with Apple is not available here"))));
}

QString generateRawNonce()
{
    return base64Url(secureRandomBytes(16), true);
}
