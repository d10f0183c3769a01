#pragma once
// Where the backend lives. The values come from the build configuration;
// ORATELLE_BACKEND_URL and ORATELLE_FALLBACK_API_HOST in the environment
// override them (tests and local set-ups point the app at their own servers).
#include "account/HttpClient.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <memory>
#include <optional>

QString backendUrl();
QString backendAnonKey();
// The fallback host name, or none when it is not configured.
std::optional<QString> fallbackApiHost();

// Throws StateError "Supabase requires a backend URL" when the URL does not
// parse or has no host, "Supabase requires an HTTPS backend URL" when its
// scheme is not https.
void validateBackendUrl();
void validateBackendUrl(const QString &url);

// CA certificates trusted beside the system's: those in the PEM file named by
// ORATELLE_BACKEND_CA_FILE (a local backend with its own CA); none when unset.
QList<QSslCertificate> backendExtraCaCertificates();

inline constexpr int backendConnectTimeoutMs = 8000;
// The client of every backend, password-reset and avatar request.
std::shared_ptr<HttpClient> createBackendHttpClient(int connectTimeoutMs = backendConnectTimeoutMs);
