#pragma once
// One running Oratelle per user and data folder. A later start with something
// for the running one (a link of the account e-mails) hands it over a local
// socket and exits. Notices are short typed lines ("link <url>"); the socket is
// reachable by the same user only.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QString name, QObject *parent = nullptr);
    // Listens, removing a socket left behind by a crashed instance.
    bool listen();
    QString name() const { return m_name; }

signals:
    void noticeReceived(const QString &kind, const QString &value);

private:
    QString m_name;
    QLocalServer m_server;
};

// The socket name of this user's data folder.
QString defaultInstanceName();
// True when a running instance took the notice.
bool sendInstanceNotice(const QString &name, const QString &kind, const QString &value, int timeoutMs = 1000);
