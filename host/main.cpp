// The Oratelle program: opens the main window and runs the library's entry in it.
#include "app/AppMain.h"
#include "app/InstallationCheck.h"
#include "app/InstanceChannel.h"
#include "core/BinaryMessenger.h"
#include "core/CrashCapture.h"
#include "core/LinkService.h"
#include "speech/permission/LinuxDeviceInfoHandler.h"
#include "speech/permission/LinuxMicrophonePermissionHandler.h"

#include <QMainWindow>
#include <QTextStream>
#include <cstring>

int main(int argc, char **argv)
{
    // Errors that escape event handling are reported as crash blocks, not fatal.
    CrashCapturingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Oratelle"));
    // Matches the installed oratelle.desktop (its icon and name in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("oratelle"));

    if (argc > 1 && std::strcmp(argv[1], checkInstallationOption) == 0) {
        QTextStream out(stdout);
        return runInstallationCheck(out);
    }

    // A link opened while Oratelle runs goes to the running instance.
    const QString instanceName = defaultInstanceName();
    const auto link = linkFromArguments(QCoreApplication::arguments().mid(1));
    if (link && sendInstanceNotice(instanceName, QStringLiteral("link"), QString::fromUtf8(link->toEncoded())))
        return 0;

    // The host's end of the app's channels.
    BinaryMessenger hostMessenger(QStringLiteral("host"));
    registerLinuxMicrophonePermissionHandler(&hostMessenger);
    registerLinuxDeviceInfoHandler(&hostMessenger);

    QMainWindow window;
    window.setObjectName(QStringLiteral("OratelleMainWindow"));
    window.setWindowTitle(QStringLiteral("Oratelle"));
    window.setMinimumSize(800, 600);
    window.resize(1100, 760);

    InstanceServer instance(instanceName);
    instance.listen();
    QObject::connect(&instance, &InstanceServer::noticeReceived, &window, [&window](const QString &kind, const QString &value) {
        if (kind != QLatin1String("link"))
            return;
        LinkService::instance().source().receiveLink(QUrl::fromEncoded(value.toUtf8()));
        window.raise();
        window.activateWindow();
    });

    appMain(window);
    window.show();
    return app.exec();
}
