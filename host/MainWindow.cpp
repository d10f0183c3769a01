/*
 * Builds the main window and wires the host side around it: the main engine, the channel handlers,
 * the output bridge and the output window manager. The constructor fills in missing options and
 * then runs setUp, whose steps depend on their order. Moves and resizes restart a delayed save of
 * the frame, which the next start reads back and fits to the screens present. Quitting saves the
 * frame once more and then closes the output. Callbacks handed to other objects hold the window
 * through a QPointer, so they do nothing once it is gone.
 */
#include "host/MainWindow.h"

#include "core/ui/CloseGuards.h"
#include "host/DesktopWindowControlHandler.h"
#include "host/MainWindowPresetStore.h"
#include "host/PrompterOutputResourceFactory.h"
#include "host/PrompterWindowGeometry.h"
#include "library/documents/ServiceImportClient.h"
#include "speech/permission/MicrophonePermission.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

MainWindow::MainWindow(Options options) : m_options(std::move(options))
{
    // Both defaults must be in place before setUp(), which uses the store for the frame and passes
    // the timers on to the manager.
    if (!m_options.timers)
        m_options.timers = std::make_shared<QtTimerScheduler>();
    if (!m_options.hostDefaults)
        m_options.hostDefaults = std::make_shared<PreferencesStore>(PrompterWindowPreferences::defaultPath());
    // Before the main engine connects its own shutdown: the output closes first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::prepareForQuit);
    setUp();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QPointer<MainWindow> self(this);
    // Calling this starts over with a new close event, which passes through the same check again.
    const auto closeAgain = [self] {
        if (self)
            self->close();
    };
    if (!mayCloseMainWindow(closeAgain)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow()
{
    // Released here, while the window is still a whole MainWindow, rather than during member
    // destruction. The bridge is kept until after the manager's share is dropped.
    m_frameSave.reset();
    m_manager.reset();
}

void MainWindow::setUp()
{
    // Runs before the size, title and frame are set, so the values below win over any the engine
    // gives the window during this call.
    if (m_options.runMainEngine)
        m_options.runMainEngine(*this);
    // Needed before the frame steps: restoreOnLaunch fits the saved frame to the window's current
    // minimum size.
    setMinimumSize(minimumContentSize);
    setWindowTitle(QStringLiteral("Oratelle"));
    restoreFrame();
    // If the last run ended docked, the frame restored above may be the strip's. This puts back
    // the one saved before docking, so it has to come second.
    MainWindowPresetStore::restoreOnLaunch(this, *m_options.hostDefaults);

    BinaryMessenger *host = m_options.hostMessenger;
    installDesktopWindowControlHandler(MethodChannel(desktopWindowControlChannel, host), QPointer<QWidget>(this),
                                       m_options.hostDefaults);
    registerLinuxMicrophonePermissionHandler(host, m_options.microphone);
    const MethodChannel importChannel(QString::fromLatin1(serviceImportChannelName), host);
    installServiceImportHandler(importChannel, *m_options.importQueue);
    m_options.importQueue->setChannel(
        MethodChannel(QString::fromLatin1(serviceImportChannelName), host, m_options.mainEndpoint));

    const PrompterWindowPreferences preferences(m_options.hostDefaults);
    const QPointer<MainWindow> self(this);
    // Shared by the bridge and the manager. The screen is looked up at each call, so the answer
    // follows the window.
    const auto mainWindowScreenID = [self]() -> std::optional<quint32> {
        return self ? displayIdOfWindowScreen(self->windowHandle()) : std::nullopt;
    };
    PrompterWindowBridge::Options bridgeOptions{host, m_options.mainEndpoint, preferences};
    bridgeOptions.mainWindowScreenID = mainWindowScreenID;
    bridgeOptions.hub = m_options.hub;
    // The two need each other: the manager is built with the bridge, and the bridge's router gets
    // the manager afterwards.
    m_bridge = PrompterWindowBridge::create(std::move(bridgeOptions));

    PrompterWindowManager::Options managerOptions{m_options.screenProvider, preferences, m_bridge};
    managerOptions.timers = m_options.timers;
    managerOptions.observeScreenChanges = m_options.observeScreenChanges;
    managerOptions.mainWindowScreenID = mainWindowScreenID;
    managerOptions.mainWindow = [self]() -> QWindow * { return self ? self->windowHandle() : nullptr; };
    if (m_options.makeResourceFactory) {
        managerOptions.resourceFactory = m_options.makeResourceFactory(m_bridge);
    } else {
        PrompterOutputResourceFactory::Options factoryOptions;
        factoryOptions.hostMessenger = host;
        factoryOptions.preferencesPath = PreferencesStore::defaultPath();
        factoryOptions.timers = m_options.timers;
        factoryOptions.hub = m_options.hub;
        managerOptions.resourceFactory = PrompterOutputResourceFactory::resourceFactory(m_bridge, factoryOptions);
    }
    m_manager = std::make_shared<PrompterWindowManager>(std::move(managerOptions));
    m_bridge->router().setWindowManager(m_manager);

    // The manager follows the main window from screen to screen.
    winId();
    // winId() above creates the QWindow; without it windowHandle() could be null and the
    // connection would have no sender. The weak pointer keeps the connection from holding the
    // manager alive after the destructor drops it.
    const std::weak_ptr<PrompterWindowManager> manager = m_manager;
    connect(windowHandle(), &QWindow::screenChanged, this, [this, manager] {
        if (const std::shared_ptr<PrompterWindowManager> held = manager.lock())
            held->mainWindowDidChangeScreen(windowHandle());
    });
    m_isSetUp = true;
}

std::optional<QRectF> MainWindow::fitToScreens(const QRectF &stored, const QSize &minimum)
{
    // Available geometry leaves out panels and docks, where the desktop reports them.
    QList<QRectF> available;
    for (const QScreen *screen : QGuiApplication::screens())
        available << QRectF(screen->availableGeometry());
    return PrompterWindowGeometry::fitStoredFrame(stored, available, QSizeF(minimum));
}

void MainWindow::restoreFrame()
{
    const std::optional<QString> saved = m_options.hostDefaults->getString(frameAutosaveName);
    // Fitted to the screen it lands on; none on any screen (a display may have gone since) or not a
    // sane frame at all: the default size.
    const std::optional<QRectF> frame =
        saved ? fitToScreens(PrompterWindowPreferences::rectFromText(*saved), minimumContentSize) : std::nullopt;
    // The saved text is the area without the title bar, which is what setGeometry takes. The
    // fallback sets only a size and leaves the position alone.
    if (frame)
        setGeometry(frame->toAlignedRect());
    else
        resize(defaultContentSize);
}

void MainWindow::saveFrame()
{
    // A direct call also drops a waiting save, since this one covers it.
    m_frameSave.reset();
    // These states have no frame worth restoring, so the last normal one stays stored.
    if (isMinimized() || isMaximized() || isFullScreen())
        return;
    m_options.hostDefaults->setString(frameAutosaveName, PrompterWindowPreferences::rectText(QRectF(geometry())));
}

void MainWindow::scheduleFrameSave()
{
    // Size changes made by setUp() itself are not saved, so restoring a frame does not write it
    // back.
    if (!m_isSetUp)
        return;
    const QPointer<MainWindow> self(this);
    // Each call replaces the timer before it, so a drag restarts the wait: moves at 0, 100 and 200
    // ms leave a timer due at about 450 ms.
    m_frameSave = m_options.timers->singleShot(frameSaveDelayMs, [self] {
        if (self)
            self->saveFrame();
    });
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    scheduleFrameSave();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    scheduleFrameSave();
}

void MainWindow::prepareForQuit()
{
    // Also after the window was closed: its last frame counts.
    if (m_isSetUp)
        saveFrame();
    // The manager is null if quitting begins before setUp() has made it, since the quit signal is
    // connected earlier.
    if (m_manager)
        m_manager->closeOutput(std::nullopt, true, true);
}
