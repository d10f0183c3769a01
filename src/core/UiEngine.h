#pragma once
// A UI engine: an isolated part of the process that runs one application of the library. It has
// a name, its own channel endpoint (a unique name per instance), its own ProviderContainer and
// FrameScheduler, a lifecycle state that the host sends on `oratelle/lifecycle` (UTF-8
// "resumed", "inactive", "hidden", "paused"), and a root object, its root widget, that the host
// places in a view of its own (core/ui/UiEngineView.h; without one the engine runs headless).
// Engines share no objects; they talk only through channels.
//
//   registerUiEngineEntrypoint(u"myMain"_s, [](UiEngine &engine, const QStringList &args) {
//       engine.setRoot(new MyRoot(engine));
//   });
//   UiEngine engine(u"MyEngine"_s);
//   engine.run(u"myMain"_s, {u"ja"_s});   // false when the entry is unknown or throws
//   attachUiEngineView(engine, hostWidget); // the root widget fills hostWidget
//   engine.shutdown();
#include "core/BinaryMessenger.h"
#include "core/FrameScheduler.h"
#include "core/Providers.h"

#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

enum class UiEngineLifecycleState { resumed, inactive, hidden, paused };

inline const QString uiEngineLifecycleChannel = QStringLiteral("oratelle/lifecycle");

QString uiEngineLifecycleName(UiEngineLifecycleState state);
std::optional<UiEngineLifecycleState> parseUiEngineLifecycle(const QString &name);

class UiEngine;
using UiEngineEntrypoint = std::function<void(UiEngine &engine, const QStringList &arguments)>;

// The library's entries by name. Registering a name again replaces its entry.
void registerUiEngineEntrypoint(const QString &name, UiEngineEntrypoint entry);
bool hasUiEngineEntrypoint(const QString &name);

// The engine an object of its tree (a widget below the root) belongs to; null outside any engine.
UiEngine *uiEngineOf(const QObject *object);
// The engine that owns a container (each engine overrides it with itself; none elsewhere).
extern const Provider<UiEngine *> uiEngineProvider;

class UiEngine : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // Frames driven by a QtFrameTicker; tests pump them with a ManualFrameDriver instead.
        bool driveFrames = true;
        // Extra provider overrides of the engine's container (tests: clocks, timers).
        std::vector<ProviderOverride> overrides;
        MessageHub *hub = nullptr;
    };

    explicit UiEngine(const QString &name, Options options);
    explicit UiEngine(const QString &name) : UiEngine(name, Options{}) {}
    ~UiEngine() override;

    QString name() const { return m_name; }
    BinaryMessenger &messenger() { return *m_messenger; }
    QString endpointName() const { return m_messenger->name(); }
    ProviderContainer &container() { return *m_container; }
    FrameScheduler &frames() { return *m_frames; }

    // Runs the named entry once; false when there is none, it throws, or the engine ran or ended.
    bool run(const QString &entrypoint, const QStringList &arguments = {});
    bool isRunning() const { return m_ran && !m_shutDown; }
    // Ends the engine once: the root goes, the endpoint closes, frames stop.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // Set by the entry; the engine owns it and deletes one it replaces.
    void setRoot(QObject *root);
    QObject *root() const { return m_root; }

    UiEngineLifecycleState lifecycleState() const { return m_lifecycle; }
    // As if the platform had sent the state: hidden and paused switch frames off, resumed on.
    void handleLifecycleState(UiEngineLifecycleState state);
    // Frame production is off: frames disabled while hidden or paused.
    bool isFramePumpOff() const;

    // Errors of the engine's own callbacks end here (logged by the application's handler) and
    // the engine goes on.
    void setUncaughtErrorHandler(std::function<void(std::exception_ptr error)> handler);
    void reportUncaughtError(std::exception_ptr error);
    // Runs work, sending anything it throws to the uncaught-error handler.
    void guard(const std::function<void()> &work);

signals:
    void lifecycleStateChanged(UiEngineLifecycleState state);
    void rootChanged();

private:
    QString m_name;
    std::unique_ptr<BinaryMessenger> m_messenger;
    std::shared_ptr<FrameScheduler> m_frames;
    std::unique_ptr<QtFrameTicker> m_ticker;
    std::unique_ptr<ProviderContainer> m_container;
    QPointer<QObject> m_root;
    UiEngineLifecycleState m_lifecycle = UiEngineLifecycleState::resumed;
    std::function<void(std::exception_ptr)> m_errorHandler;
    bool m_ran = false;
    bool m_shutDown = false;
};
