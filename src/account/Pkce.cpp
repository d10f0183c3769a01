/*
 * Makes the verifier and challenge of a code exchange out of system random bytes, SHA-256 and
 * base64url.
 */
#include "account/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString base64Url(const QByteArray &bytes, bool padding)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padding)
        options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(bytes.toBase64(options));
}

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QString generateCodeVerifier()
{
    // 48 bytes are 16 groups of three, each giving four characters: 64 in all, with no padding
    // needed.
    return base64Url(secureRandomBytes(48), false);
}

QString codeChallengeS256(const QString &verifier)
{
    // Hashes the verifier's characters, not the 48 bytes behind them. The 32-byte digest gives 43
    // characters.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256), false);
}

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
