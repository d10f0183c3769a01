/*
 * Generates two CAs and a server certificate under each by running openssl, then loads the results
 * into Qt objects. Each server certificate is signed with its CA's files, so that CA has to be
 * made first. The first failure stops the chain and its message travels up into the error field of
 * the result, which callers check through isValid().
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Blocks until openssl ends, for at most 60 seconds. A missing program also makes
// waitForFinished() return false. File names in the arguments are relative to folder.
bool runOpenssl(const QString &folder, const QStringList &arguments, QString &error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // openssl reports errors on stderr; merging the channels brings them into readAll() below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("openssl %1 failed: %2")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeCa(const QString &folder, const QString &name, const QString &commonName, QString &error)
{
    // The key is written without a passphrase (-nodes), because nothing supplies one when it is
    // used for signing.
    return runOpenssl(folder,
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       name + ".key", "-out", name + ".pem", "-days", "3650", "-subj", "/CN=" + commonName, "-addext",
                       "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                      error);
}

bool makeServer(const QString &folder, const QString &ca, const QString &name, QString &error)
{
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the certificate extensions");
        return false;
    }
    // Clients compare the IP they connect to with these alternative names, so both hosts of a
    // TestBackendPair are listed.
    extensions.write("subjectAltName=IP:127.0.0.1,IP:127.0.0.2\nbasicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    // Closing flushes the text to disk before openssl, a separate process, reads it.
    extensions.close();
    return runOpenssl(folder,
                      {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       name + ".key", "-out", name + ".csr", "-subj", "/CN=127.0.0.1"},
                      error) &&
           runOpenssl(folder,
                      {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                       "-CAcreateserial", "-out", name + ".pem", "-days", "3650", "-extfile", "server.ext"},
                      error);
}

TestCertificates make()
{
    // Static, so the folder and the file behind caFile last until the process ends instead of
    // vanishing on return.
    static QTemporaryDir folderHolder;
    TestCertificates result;
    if (!folderHolder.isValid()) {
        result.error = QStringLiteral("no temporary folder");
        return result;
    }
    const QString folder = folderHolder.path();
    QString error;
    if (!makeCa(folder, "ca", "Oratelle Test CA", error) || !makeServer(folder, "ca", "server", error) ||
        !makeCa(folder, "other-ca", "Untrusted Test CA", error) ||
        !makeServer(folder, "other-ca", "untrusted", error)) {
        result.error = error;
        return result;
    }
    result.caFile = folder + "/ca.pem";
    result.caCertificate = QSslCertificate(readFile(result.caFile));
    result.serverCertificate = QSslCertificate(readFile(folder + "/server.pem"));
    // The algorithm has to match the prime256v1 keys made above, or the key loads as null.
    result.serverKey = QSslKey(readFile(folder + "/server.key"), QSsl::Ec);
    result.untrustedCertificate = QSslCertificate(readFile(folder + "/untrusted.pem"));
    result.untrustedKey = QSslKey(readFile(folder + "/untrusted.key"), QSsl::Ec);
    // readFile() gives empty data for an unreadable file, which loads as a null object and is
    // caught here.
    if (result.caCertificate.isNull() || result.serverCertificate.isNull() || result.serverKey.isNull() ||
        result.untrustedCertificate.isNull() || result.untrustedKey.isNull())
        result.error = QStringLiteral("the generated certificates do not load");
    return result;
}

} // namespace

const TestCertificates &TestCertificates::instance()
{
    // A failed attempt is kept as well, so later calls return the same error without running
    // openssl again.
    static const TestCertificates certificates = make();
    return certificates;
}
