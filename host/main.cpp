// The Oratelle program: sets up the main window, which runs the library's entry in it.
#include "app/InstallationCheck.h"
#include "app/InstanceChannel.h"
#include "app/ui/AppMain.h"
#include "app/ui/StartupOutputRequest.h"
#include "core/BinaryMessenger.h"
#include "core/CrashCapture.h"
#include "core/LinkService.h"
#include "core/Log.h"
#include "core/QtMessageRouting.h"
#include "core/ui/CrashCapturingApplication.h"
#include "host/HostStartup.h"
#include "host/MainWindow.h"
#include "host/ServiceImportProvider.h"

#include <QTextStream>

int main(int argc, char **argv)
{
    // Qt's own warnings go where the app's log lines go: the build users run prints none.
    routeQtMessagesThroughLog();
    // A link of the account e-mails carries sign-in tokens: out of the arguments, where other
    // users could read them, before anything else looks at them.
    const std::optional<QUrl> link = takeLinkFromArguments(argc, argv);
    LinkService::instance().source().setLaunchLink(link);
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    const HostStartOptions options = parseHostStartOptions(arguments);
    // Answered before any window system is touched, so they work without a display.
    if (!options.refusal.isEmpty()) {
        QTextStream(stderr) << "Oratelle: " << options.refusal << "\n\n" << hostUsageText();
        return 2;
    }
    if (options.help) {
        QTextStream(stdout) << hostUsageText();
        return 0;
    }
    if (options.version) {
        QTextStream(stdout) << hostVersionText();
        return 0;
    }
    if (options.checkInstallation) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Oratelle"));
        QTextStream out(stdout);
        return runInstallationCheck(out);
    }
    // Wayland lets no client place its windows or keep them above others, which the output
    // needs: run through XWayland when the user did not choose a platform.
    preferX11WhenAvailable();
    // Errors that escape event handling are reported as crash blocks, not fatal.
    CrashCapturingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Oratelle"));
    // Matches the installed oratelle.desktop (its icon and name in the desktop's task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("oratelle"));
    const QString instanceName = defaultInstanceName();

    // Text from another program: staged in the import queue; a running instance is told.
    if (options.importTextSource) {
        const ImportTextRead read = readImportText(*options.importTextSource);
        if (!read.text) {
            QTextStream(stderr) << read.failure << Qt::endl;
            return 1;
        }
        const ServiceImportProvider provider;
        if (const std::optional<QString> refusal = provider.createScriptFromSelection(read.text)) {
            QTextStream(stderr) << *refusal << Qt::endl;
            return 1;
        }
        if (sendInstanceNotice(instanceName, serviceImportNotice, QStringLiteral("available")))
            return 0;
    }

    // A link opened while Oratelle runs goes to the running instance.
    if (link && sendInstanceNotice(instanceName, QStringLiteral("link"), QString::fromUtf8(link->toEncoded())))
        return 0;

    // One app per library: a later start brings the running one to the front and ends (two would
    // write to one database).
    if (sendInstanceNotice(instanceName, QStringLiteral("activate"), QStringLiteral("window")))
        return 0;

    // The host's end of the app's channels. Nothing answers "oratelle/device_info": the speech
    // engine keeps its balanced decode profile on every machine.
    BinaryMessenger hostMessenger(QStringLiteral("host"));

    MainWindow::Options windowOptions;
    windowOptions.hostMessenger = &hostMessenger;
    // Demonstrations and checks: the newest script in the teleprompter with its output.
    requestOutputAtStartup(options.openOutput ? parseStartupOutputMode(*options.openOutput) : std::nullopt);
    windowOptions.runMainEngine = [](QMainWindow &window) { appMain(window); };
    MainWindow window(std::move(windowOptions));

    InstanceServer instance(instanceName);
    instance.listen();
    QObject::connect(&instance, &InstanceServer::noticeReceived, &window,
                     [&window](const QString &kind, const QString &value) {
                         if (kind == QLatin1String("link"))
                             LinkService::instance().source().receiveLink(QUrl::fromEncoded(value.toUtf8()));
                         else if (kind == serviceImportNotice)
                             ServiceImportQueue::shared().notifyLibrary();
                         else if (kind != QLatin1String("activate"))
                             return;
                         if (window.isMinimized())
                             window.showNormal();
                         logDebug(QStringLiteral("Another start handed over to this window"));
                         window.raise();
                         window.activateWindow();
                     });

    window.show();
    return app.exec();
}
