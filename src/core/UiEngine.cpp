/*
 * Runs one UI engine: a named entry point with its own messenger, frame scheduler, provider
 * container and root object. The constructor wires these together and listens for lifecycle
 * messages, run() starts a registered entry point once, and shutdown() takes everything down in a
 * fixed order. Lifecycle states switch the frame scheduler on and off. Exceptions from the entry
 * point, from guarded work and from the frame scheduler's error reporter all end in
 * reportUncaughtError.
 */
#include "core/UiEngine.h"

#include "core/CrashCapture.h"
#include "core/EngineMessengerProvider.h"
#include "core/FrameSchedulerProvider.h"

#include <QAtomicInteger>
#include <QHash>

namespace {
// setRoot stores the engine under this property and uiEngineOf looks it up, so both must use the
// same name.
const char kEngineProperty[] = "oratelleUiEngine";

QHash<QString, UiEngineEntrypoint> &entrypoints()
{
    // Created on first use, so an entry point can be registered from a static initialiser in
    // another source file.
    static QHash<QString, UiEngineEntrypoint> table;
    return table;
}

QString uniqueEndpointName(const QString &name)
{
    // One counter serves all names, so two engines called "main" get distinct endpoints such as
    // "main#1" and "main#2".
    static QAtomicInteger<quint64> counter;
    return name + QLatin1Char('#') + QString::number(++counter);
}
} // namespace

const Provider<UiEngine *> uiEngineProvider([](ProviderRef &) -> UiEngine * { return nullptr; }, "uiEngineProvider");

QString uiEngineLifecycleName(UiEngineLifecycleState state)
{
    switch (state) {
    case UiEngineLifecycleState::resumed:
        return QStringLiteral("resumed");
    case UiEngineLifecycleState::inactive:
        return QStringLiteral("inactive");
    case UiEngineLifecycleState::hidden:
        return QStringLiteral("hidden");
    case UiEngineLifecycleState::paused:
        return QStringLiteral("paused");
    }
    return QString();
}

std::optional<UiEngineLifecycleState> parseUiEngineLifecycle(const QString &name)
{
    // Compares against uiEngineLifecycleName, which keeps both directions in step. A new state
    // must be added to this list as well, or its name will not be recognised.
    for (auto state : {UiEngineLifecycleState::resumed, UiEngineLifecycleState::inactive,
                       UiEngineLifecycleState::hidden, UiEngineLifecycleState::paused}) {
        if (uiEngineLifecycleName(state) == name)
            return state;
    }
    return std::nullopt;
}

void registerUiEngineEntrypoint(const QString &name, UiEngineEntrypoint entry)
{
    entrypoints().insert(name, std::move(entry));
}

bool hasUiEngineEntrypoint(const QString &name)
{
    return entrypoints().contains(name);
}

UiEngine *uiEngineOf(const QObject *object)
{
    // Starts at the object itself and stops at the nearest one carrying the property, so any
    // descendant of a root finds its engine. An object outside such a tree gives null.
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant value = o->property(kEngineProperty);
        if (value.isValid())
            return qobject_cast<UiEngine *>(value.value<QObject *>());
    }
    return nullptr;
}

UiEngine::UiEngine(const QString &name, Options options)
    : m_name(name), m_messenger(std::make_unique<BinaryMessenger>(uniqueEndpointName(name),
                                                                  options.hub ? *options.hub : MessageHub::instance())),
      m_frames(std::make_shared<FrameScheduler>())
{
    if (options.driveFrames)
        m_ticker = std::make_unique<QtFrameTicker>(*m_frames);
    m_frames->setErrorReporter([this](std::exception_ptr error) { reportUncaughtError(error); });
    std::vector<ProviderOverride> overrides{
        engineMessengerProvider.overrideWithValue(m_messenger.get()),
        frameSchedulerProvider.overrideWithValue(m_frames),
        uiEngineProvider.overrideWithValue(this),
    };
    for (auto &o : options.overrides)
        overrides.push_back(std::move(o));
    m_container = std::make_unique<ProviderContainer>(std::move(overrides));
    m_messenger->setMessageHandler(uiEngineLifecycleChannel, [this](const QByteArray &message, BinaryReply reply) {
        if (const auto state = parseUiEngineLifecycle(QString::fromUtf8(message)))
            handleLifecycleState(*state);
        // Replies even when the state name is unknown, so the sender is not left waiting.
        reply(std::nullopt);
    });
}

UiEngine::~UiEngine()
{
    shutdown();
}

bool UiEngine::run(const QString &entrypoint, const QStringList &arguments)
{
    if (m_ran || m_shutDown)
        return false;
    const auto it = entrypoints().constFind(entrypoint);
    if (it == entrypoints().constEnd())
        return false;
    // Set before the call, so an entry point that throws cannot be run again. An unknown name
    // returns earlier and leaves the engine free to run another.
    m_ran = true;
    try {
        (*it)(*this, arguments);
        return true;
    } catch (...) {
        reportUncaughtError(std::current_exception());
        return false;
    }
}

void UiEngine::shutdown()
{
    if (m_shutDown)
        return;
    // Set first, so a nested call made during the teardown returns at once, as does the
    // destructor's call after an explicit shutdown.
    m_shutDown = true;
    // The root goes first, while the container and messenger its objects may still use exist.
    delete m_root.data();
    m_frames->setFramesEnabled(false);
    m_messenger->setMessageHandler(uiEngineLifecycleChannel, {});
    m_ticker.reset();
    m_container.reset();
    m_messenger.reset();
    m_errorHandler = nullptr;
}

void UiEngine::setRoot(QObject *root)
{
    if (m_root == root)
        return;
    // The engine owns its root: the previous one is deleted here, so a caller must not keep using
    // it.
    delete m_root.data();
    m_root = root;
    if (root)
        root->setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
    emit rootChanged();
}

void UiEngine::handleLifecycleState(UiEngineLifecycleState state)
{
    if (m_shutDown)
        return;
    m_lifecycle = state;
    // inactive changes nothing about frames: after hidden they stay off until resumed arrives, and
    // after resumed they keep running.
    if (state == UiEngineLifecycleState::hidden || state == UiEngineLifecycleState::paused)
        m_frames->setFramesEnabled(false);
    else if (state == UiEngineLifecycleState::resumed)
        m_frames->setFramesEnabled(true);
    emit lifecycleStateChanged(state);
}

bool UiEngine::isFramePumpOff() const
{
    // Disabled frames alone are not enough: an engine shut down while resumed has them off too,
    // yet this returns false.
    return !m_frames->framesEnabled() &&
           (m_lifecycle == UiEngineLifecycleState::hidden || m_lifecycle == UiEngineLifecycleState::paused);
}

void UiEngine::setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    m_errorHandler = std::move(handler);
}

void UiEngine::reportUncaughtError(std::exception_ptr error)
{
    // Without a handler, which is also the case once shutdown() has cleared it, the error is
    // reported under the engine's plain name, without the endpoint number.
    if (m_errorHandler)
        m_errorHandler(error);
    else
        reportEscapedException(error, m_name);
}

void UiEngine::guard(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}
