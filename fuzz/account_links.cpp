// Account links as another program or the command line hands them over, and the session an
// auth answer or the keyring holds (JSON). Any text gives a link content or none, and its
// logged form never depends on the query, the fragment or the user info.
#include "account/AuthClient.h"
#include "account/AuthTypes.h"
#include "core/LinkService.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    const qint64 now = 1'780'000'000;
    // As typed after the app's scheme, and as one whole argument.
    for (const QString &argument : {QStringLiteral("io.supabase.oratelle://login-callback") + text, text}) {
        const std::optional<QUrl> link = linkFromArguments({argument});
        if (!link)
            continue;
        // The logged form is the same without the query, the fragment and the user info.
        QUrl bare = *link;
        bare.setQuery(QString());
        bare.setFragment(QString());
        bare.setUserInfo(QString());
        fuzzCheck(redactedLink(*link) == redactedLink(bare));
        if (const std::optional<AuthClient::LinkContent> content = AuthClient::readLink(*link, now)) {
            fuzzCheck(content->code || (!content->accessToken.isEmpty() && content->expiresAt > 0));
        }
    }
    const QVariantMap json = QJsonDocument::fromJson(bytes).object().toVariantMap();
    if (const std::optional<AuthSession> session = authSessionFromJson(json, now))
        fuzzCheck(!session->accessToken.isEmpty() && !session->refreshToken.isEmpty());
    return 0;
}
