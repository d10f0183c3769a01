/*
 * Chains sync runs through futures: sync() starts a coroutine that waits for the newest pending
 * run, then runSyncGuarded() checks the setting, calls the sync service and publishes the outcome.
 * A resume passes the checks of autoSyncOnResume() first and then joins the same queue. Both
 * pending slots hold their latest future and are cleared by id once it finishes. The coroutines
 * hold the controller through shared_from_this(), so a shared_ptr must own it, and they can
 * outlast the container, hence the checks of m_disposed and the handle.
 */
#include "account/SyncController.h"

#include "account/AuthProviders.h"
#include "account/ScriptSyncService.h"
#include "core/AsyncSupport.h"
#include "core/Clock.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <map>

namespace {
// The signed-in user's id: the sync state starts again when it changes, not when the user's
// other details do.
const Provider<QString> syncUserIdProvider(
    [](ProviderRef &ref) {
        const std::optional<AuthUser> user = ref.watch(currentUserProvider);
        return user ? user->id : QString();
    },
    "syncUserIdProvider");
} // namespace

const StateProvider<SyncRunState> syncStateProvider(
    [](ProviderRef &ref) {
        // The value is not used; watching it rebuilds this state when the user id changes, so one
        // user's result is not shown to the next.
        ref.watch(syncUserIdProvider);
        return SyncRunState::notSynced();
    },
    "syncStateProvider");

namespace {
// Takes self and previous by value so that the suspended coroutine owns them after sync() has
// returned.
QFuture<void> afterPrevious(std::shared_ptr<SyncController> self, std::optional<QFuture<void>> previous, bool force)
{
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            // The next run goes ahead whatever became of the one before.
        }
    }
    const auto pending = self->runSyncGuarded(force);
    co_await pending;
}
} // namespace

SyncController::SyncController(ProviderContainer &container, const Clock &clock)
    : m_container(container), m_clock(clock), m_lastAutoSyncAt(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
}

SyncController::~SyncController() = default;

SyncRunState SyncController::state() const
{
    return m_container->read(syncStateProvider);
}

void SyncController::setState(const SyncRunState &state)
{
    // The handle gives null once the container has gone; the update is then dropped.
    if (ProviderContainer *container = m_container.get())
        container->notifier(syncStateProvider)->setState(state);
}

QFuture<void> SyncController::sync(bool force)
{
    // The pending future is copied before holdUntilFinished() replaces it: of three calls A, B and
    // C, B waits for A and C waits for B.
    QFuture<void> run = afterPrevious(shared_from_this(), m_pendingSync.future, force);
    holdUntilFinished(&SyncController::m_pendingSync, run);
    return run;
}

void SyncController::holdUntilFinished(PendingRun SyncController::*slot, const QFuture<void> &run)
{
    PendingRun &pending = this->*slot;
    // The id protects a newer run: if run 1 finishes when the slot is already at id 2, the ids
    // differ and the future of run 2 stays. Clearing it would let a third run start beside the
    // second.
    const quint64 id = ++pending.id;
    pending.future = run;
    const std::weak_ptr<SyncController> weak = weak_from_this();
    whenFinished(run, [weak, slot, id](QFuture<void>) {
        if (const auto self = weak.lock(); self && ((*self).*slot).id == id)
            ((*self).*slot).future.reset();
    });
}

QFuture<void> SyncController::runSyncGuarded(bool force)
{
    const auto self = shared_from_this();
    // A run queued behind another may start after the controller's container has gone.
    ProviderContainer *container = m_container.get();
    if (m_disposed || !container)
        co_return;
    if (!force && !container->read(settingsProvider).cloudSyncEnabled) {
        // Clears a failure; a run that did not happen is no success.
        if (state().kind == SyncRunState::Kind::failed)
            setState(SyncRunState::notSynced());
        co_return;
    }
    // The service puts failures in its result, so running gives way to idle or failed unless the
    // controller is disposed during the wait.
    setState(SyncRunState::running());
    const auto pending = container->read(syncServiceProvider)->runSync();
    const SyncResult result = co_await pending;
    if (self->m_disposed)
        co_return;
    if (result.success)
        self->setState(SyncRunState::idle());
    else
        self->setState(SyncRunState::failed(result.error.value_or(QStringLiteral("Unknown error"))));
}

QFuture<void> SyncController::runResumeSyncOnce()
{
    // A finished future may stay in the slot until its callback runs, so isFinished() decides
    // whether there is still a check to join.
    if (m_pendingResumeRun.future && !m_pendingResumeRun.future->isFinished())
        return *m_pendingResumeRun.future;
    QFuture<void> check = autoSyncOnResume();
    holdUntilFinished(&SyncController::m_pendingResumeRun, check);
    return check;
}

QFuture<void> SyncController::autoSyncOnResume()
{
    const auto self = shared_from_this();
    ProviderContainer *container = m_container.get();
    if (m_disposed || !container || !container->read(currentUserProvider))
        co_return;
    const QDateTime now = m_clock.now();
    // Compares microseconds: 299999 ms gives 299999000 and returns, 300000 ms gives 300000000 and
    // goes on. Starting from the epoch lets the first resume through.
    if (m_lastAutoSyncAt.msecsTo(now) * 1000 <= resumeIntervalMicros - 1)
        co_return;
    if (!container->read(settingsRepositoryProvider)->loadSettings().cloudSyncEnabled)
        co_return;
    // Set after the checks and before the wait: a resume while signed out or with sync off does
    // not use up the interval, but a run that fails does.
    m_lastAutoSyncAt = now;
    const auto pending = self->sync(false);
    co_await pending;
}

const Provider<std::shared_ptr<SyncController>> cloudSyncControllerProvider(
    [](ProviderRef &ref) {
        auto controller = std::make_shared<SyncController>(ref.container(), *ref.watch(syncClockProvider));
        // A queued run can keep the controller alive past this point; the flag makes it return
        // before it touches the service.
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    },
    "cloudSyncControllerProvider");

namespace {
class GuiResumeSource final : public AppResumeSource
{
public:
    int onResumed(std::function<void()> onResumed) override
    {
        const int id = ++m_next;
        // The application object is both sender and context, so it must exist before this call,
        // and the connection ends with it.
        m_connections[id] = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                                             [onResumed](Qt::ApplicationState state) {
                                                 if (state == Qt::ApplicationActive)
                                                     onResumed();
                                             });
        return id;
    }
    void remove(int id) override
    {
        // An unknown or already removed id is ignored.
        if (const auto found = m_connections.find(id); found != m_connections.end()) {
            QObject::disconnect(found->second);
            m_connections.erase(found);
        }
    }

private:
    int m_next = 0;
    std::map<int, QMetaObject::Connection> m_connections;
};
} // namespace

std::shared_ptr<AppResumeSource> applicationResumeSource()
{
    return std::make_shared<GuiResumeSource>();
}

const Provider<std::shared_ptr<AppResumeSource>>
    appResumeSourceProvider([](ProviderRef &) { return applicationResumeSource(); }, "appResumeSourceProvider");

QString syncFailureMessage(const QString &error)
{
    // Looks for the code anywhere in the text, so an error that wraps it in more words still gives
    // the upgrade notice.
    if (error.contains(QLatin1String(cloudSyncUpgradeRequired)))
        return QCoreApplication::translate("CloudSync",
                                           "This app version is too old. Upgrade to continue using cloud sync.");
    return QCoreApplication::translate("CloudSync", "Sync failed: ") + error;
}
