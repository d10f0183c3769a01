#include "app/InstanceChannel.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QStandardPaths>

InstanceServer::InstanceServer(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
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
    // A live instance answers; a socket left behind by a crash does not and is taken over.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

QString defaultInstanceName()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QStringLiteral("oratelle-") +
           QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool sendInstanceNotice(const QString &name, const QString &kind, const QString &value, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write((kind + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
