#pragma once
// One running Oratelle per user and data folder. A later start with something
// for the running one (a link of the account e-mails) hands it over a local
// socket and exits. Notices are short typed lines ("link <url>"). Links carry
// sign-in tokens, so only the same user reaches the socket: it lies in a folder
// only the user can enter, and each end checks the other's user id before a
// byte is sent or read.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The user id of the process at the other end of a connected local socket, or none when the
// system cannot tell.
using PeerUserReader = std::function<std::optional<uint>(qintptr socketDescriptor)>;
// The kernel's answer (SO_PEERCRED).
std::optional<uint> socketPeerUser(qintptr socketDescriptor);

class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QString name, PeerUserReader peerUser = socketPeerUser, QObject *parent = nullptr);
    // Listens, removing a socket left behind by a crashed instance.
    bool listen();
    QString name() const { return m_name; }

signals:
    void noticeReceived(const QString &kind, const QString &value);

private:
    QString m_name;
    PeerUserReader m_peerUser;
    QLocalServer m_server;
};

// The folder of the socket: the user's runtime folder ($XDG_RUNTIME_DIR, taken only when it is
// the user's own and 0700), else a folder made 0700 for it under the user's cache folder. Empty
// when neither can be had.
QString instanceSocketFolder();
// The socket path of this user's data folder.
QString defaultInstanceName();
// True when a running instance of the same user took the notice.
bool sendInstanceNotice(const QString &name, const QString &kind, const QString &value, int timeoutMs = 1000,
                        const PeerUserReader &peerUser = socketPeerUser);
