#pragma once
// Certificates for the local HTTPS test backend, made once per process with the
// openssl command into a temporary folder:
//  - a test CA (trusted by the clients under test through caFile),
//  - a server certificate it signed, for 127.0.0.1 and 127.0.0.2 (IP SANs),
//  - a second certificate for the same addresses, signed by another CA that
//    nobody trusts.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

struct TestCertificates {
    QString caFile; // PEM file of the trusted test CA
    QSslCertificate caCertificate;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QSslCertificate untrustedCertificate;
    QSslKey untrustedKey;
    QString error; // why the certificates could not be made; empty when they were

    bool isValid() const { return error.isEmpty(); }
    // Made on first use; later calls return the same set.
    static const TestCertificates &instance();
};
