#pragma once
// Listens for deep links (the link that launched the app, and later ones) and
// only logs them; nothing routes on them. Links can carry sign-in tokens, so a
// logged link never shows its query, fragment or user info.
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

// Where links come from. The default gives the launching link that main()
// took from the command line (setLaunchLink); later links arrive through
// receiveLink.
class DeepLinkSource : public QObject
{
    Q_OBJECT
public:
    // Throws when the platform cannot tell.
    virtual std::optional<QUrl> initialLink();
    void setLaunchLink(std::optional<QUrl> link) { m_launchLink = std::move(link); }
    void receiveLink(const QUrl &link) { emit linkReceived(link); }
    void reportError(const QString &error) { emit streamError(error); }

signals:
    void linkReceived(const QUrl &link);
    void streamError(const QString &error);

private:
    std::optional<QUrl> m_launchLink;
};

class LinkService
{
public:
    explicit LinkService(DeepLinkSource *source);
    static LinkService &instance();

    DeepLinkSource &source() const { return *m_source; }
    bool isListening() const { return m_listening; }
    void setListening() { m_listening = true; }

private:
    DeepLinkSource *m_source;
    bool m_listening = false;
};

// The link as it may be logged: scheme, host, port and path only.
QString redactedLink(const QUrl &link);
// The first command-line argument that is a link with a custom scheme.
std::optional<QUrl> linkFromArguments(const QStringList &arguments);
// The same link, taken out of the process's arguments: its bytes are overwritten (every user can
// read a process's arguments, /proc/PID/cmdline) and the later arguments move up. For main(),
// before anything else reads argv.
std::optional<QUrl> takeLinkFromArguments(int &argc, char **argv);
void initLinkService(LinkService &service);
