#pragma once
// The program's main window: it runs the main engine, keeps its frame in the host defaults,
// serves the host's channels on the host endpoint and owns the output window's objects (bridge
// and window manager). Output engines are made on demand through the resource factory.
#include "core/BinaryMessenger.h"
#include "core/PreferencesStore.h"
#include "core/Timers.h"
#include "host/LinuxMicrophonePermissionHandler.h"
#include "host/PrompterWindowBridge.h"
#include "host/PrompterWindowManager.h"
#include "host/ServiceImportQueue.h"

#include <QMainWindow>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{800, 600};
    static constexpr QSize defaultContentSize{1100, 760};
    static inline const QString frameAutosaveName = QStringLiteral("OratelleMainWindow");
    static constexpr int frameSaveDelayMs = 250;

    // Makes the output resource factory over the bridge (held weakly).
    using ResourceFactoryMaker =
        std::function<PrompterWindowManager::ResourceFactory(std::weak_ptr<PrompterWindowBridge> bridge)>;

    struct Options {
        BinaryMessenger *hostMessenger = nullptr;
        QString mainEndpoint = QStringLiteral("main");
        // host-defaults.json: the frame, the top strip and the output window's preferences.
        std::shared_ptr<PreferencesStore> hostDefaults;
        // Starts the main engine in the window (the program passes appMain).
        std::function<void(QMainWindow &)> runMainEngine;
        LinuxMicrophoneAccess microphone = LinuxMicrophoneAccess::system();
        ServiceImportQueue *importQueue = &ServiceImportQueue::shared();
        std::shared_ptr<TimerScheduler> timers;
        std::shared_ptr<PrompterScreenProviding> screenProvider;
        // Default: output engines running the library's output entry in a PrompterPanel.
        ResourceFactoryMaker makeResourceFactory;
        bool observeScreenChanges = true;
        MessageHub *hub = nullptr;
    };

    // Sets the window up in full before it returns: every host handler is installed before
    // the event loop runs.
    explicit MainWindow(Options options);
    ~MainWindow() override;

    PrompterWindowManager *prompterWindowManager() const { return m_manager.get(); }
    std::shared_ptr<PrompterWindowBridge> prompterWindowBridge() const { return m_bridge; }
    PreferencesStore &hostDefaults() const { return *m_options.hostDefaults; }

    // Writes the current frame under "OratelleMainWindow".
    void saveFrame();
    // At quit: the output closes first (no reason, the window closes, the status is published).
    void prepareForQuit();

protected:
    void moveEvent(QMoveEvent *event) override;

public:
    // A stored frame fitted to the screen it lands on (none: use the default).
    static std::optional<QRectF> fitToScreens(const QRectF &stored, const QSize &minimum);

protected:
    // Quit, Window > Close Window and the close button: screens with unsaved work ask first.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    void restoreFrame();
    void scheduleFrameSave();

    Options m_options;
    std::shared_ptr<PrompterWindowBridge> m_bridge;
    std::shared_ptr<PrompterWindowManager> m_manager;
    std::unique_ptr<Timer> m_frameSave;
    bool m_isSetUp = false;
};
