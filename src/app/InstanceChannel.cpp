#include "app/InstanceChannel.h"

#include "core/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool isOwnUser(const std::optional<uint> &user)
{
    return user && *user == uint(geteuid());
}

// The folder as a private one of this user: made 0700 when missing; an existing one must be a
// folder (not a link) the user owns, and is closed to everyone else.
bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {
    };
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}
} // namespace

std::optional<uint> socketPeerUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 ||
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return uint(credentials.uid);
}

InstanceServer::InstanceServer(QString name, PeerUserReader peerUser, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_peerUser(std::move(peerUser))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            if (!isOwnUser(m_peerUser(socket->socketDescriptor()))) {
                logWarning(QStringLiteral("Refused a start-up notice from another user"), QStringLiteral("App"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    const qsizetype space = line.indexOf(QLatin1Char(' '));
                    if (space > 0)
                        emit noticeReceived(line.left(space), line.mid(space + 1));
                }
            });
        }
    });
}

bool InstanceServer::listen()
{
    // A live instance of this user answers; a socket left behind by a crash does not and is
    // taken over, as is one of another user.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(200) && isOwnUser(m_peerUser(probe.socketDescriptor())))
        return false;
    probe.abort();
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

QString instanceSocketFolder()
{
    // Qt hands out the runtime folder only when it is the user's own and closed to others.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = cache + QStringLiteral("/oratelle-runtime");
    if (cache.isEmpty() || !QDir().mkpath(cache) || !makePrivateFolder(folder))
        return QString();
    return folder;
}

QString defaultInstanceName()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString name =
        QStringLiteral("oratelle-") +
        QString::fromLatin1(QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString folder = instanceSocketFolder();
    // Without a private folder there is no socket: each start runs on its own.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool sendInstanceNotice(const QString &name, const QString &kind, const QString &value, int timeoutMs,
                        const PeerUserReader &peerUser)
{
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Nothing, a link's tokens least of all, goes to a process of another user.
    if (!isOwnUser(peerUser(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write((kind + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
