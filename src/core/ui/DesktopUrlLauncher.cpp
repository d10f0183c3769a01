/*
 * Opens web addresses, mail links and folders through QDesktopServices; launch passes on only what
 * canLaunch accepts.
 */
#include "core/ui/DesktopUrlLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool DesktopUrlLauncher::canLaunch(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // This starts a process and waits for it, so checking a mailto address can block the caller
    // for seconds.
    if (scheme == QLatin1String("mailto"))
        return !defaultHandlerFor(scheme).isEmpty();
    return false;
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    if (!canLaunch(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopUrlLauncher::openFolder(const QString &path)
{
    // Folders skip canLaunch, which would refuse their file scheme.
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString DesktopUrlLauncher::defaultHandlerFor(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess process;
    process.start(xdgMime,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // A false result covers both a timeout and a failed start. The second wait lets the killed
    // process end before QProcess is destroyed.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

ProviderOverride desktopUrlLauncher()
{
    return urlLauncherProvider.overrideWith(
        [](ProviderRef &) -> std::shared_ptr<UrlLauncher> { return std::make_shared<DesktopUrlLauncher>(); });
}
