/*
 * Opens a MainWindow whose timers, microphone access, import queue and output engines are replaced
 * through its options. Tests call its channels from the library endpoint and read the results from
 * the fakes. The options capture the harness or point into it, so it must outlive each window it
 * opens.
 */
#pragma once
// A main window on a hub of its own, with a stand-in main engine and fake output engines.
#include "HostTestSupport.h"

#include "host/MainWindow.h"
#include "support/FakeTimerScheduler.h"

#include <QLabel>

struct MainWindowHarness {
    // Inside the initialiser, defaults names the parameter. The fallback path needs folder, which
    // is therefore declared before the defaults member.
    explicit MainWindowHarness(std::shared_ptr<PreferencesStore> defaults = {})
        : defaults(defaults ? std::move(defaults)
                            : std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("host-defaults.json"))))
    {
    }

    // Successive calls share one store and one set of fakes, so opening again after closing acts
    // as a relaunch with the saved preferences.
    std::unique_ptr<MainWindow> open()
    {
        MainWindow::Options options;
        options.hostMessenger = &host;
        options.hostDefaults = defaults;
        options.runMainEngine = [this](QMainWindow &window) {
            ++mainEngineRuns;
            window.setCentralWidget(new QLabel(QStringLiteral("main engine")));
        };
        // No real sound hardware or settings program is touched: the device is null and no program
        // is found.
        options.microphone.device = [] { return QAudioDevice(); };
        options.microphone.opens = [](const QAudioDevice &) { return true; };
        options.microphone.findProgram = [](const QString &) { return QString(); };
        options.microphone.launch = [](const QString &, const QStringList &) { return false; };
        options.importQueue = &queue;
        options.timers = timers;
        options.observeScreenChanges = false;
        options.hub = &hub;
        // The bridge is ignored, since the fake engines need none.
        options.makeResourceFactory = [this](std::weak_ptr<PrompterWindowBridge>) {
            return [this] { return engines.make(); };
        };
        return std::make_unique<MainWindow>(std::move(options));
    }

    MethodResult call(const QString &channel, const QString &method, const QVariant &arguments = QVariant())
    {
        return callAndWait(library.messenger, channel, method, arguments);
    }

    QTemporaryDir folder;
    std::shared_ptr<PreferencesStore> defaults;
    MessageHub hub;
    BinaryMessenger host{QStringLiteral("host"), hub};
    RecordingEndpoint library{QStringLiteral("main"), prompterOutputMainChannelName, hub};
    std::shared_ptr<FakeTimerScheduler> timers = std::make_shared<FakeTimerScheduler>();
    QTemporaryDir appData;
    ServiceImportQueue queue{[this] { return appData.path(); }};
    FakeOutputEngines engines;
    int mainEngineRuns = 0;
};
