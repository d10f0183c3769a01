#pragma once
// Proof keys for code exchange (RFC 7636) and the small encodings they use.
#include <QByteArray>
#include <QString>

// base64url of bytes, with or without "=" padding.
QString base64Url(const QByteArray &bytes, bool padding);
// count bytes from the system's cryptographically secure generator.
QByteArray secureRandomBytes(int count);
// A fresh verifier: 64 characters of the base64url alphabet.
QString generateCodeVerifier();
// The S256 challenge of a verifier: base64url(SHA-256(verifier)) without padding.
QString codeChallengeS256(const QString &verifier);
// The SHA-256 digest of the text's UTF-8 bytes as 64 lower-case hex digits.
QString sha256Hex(const QString &text);
