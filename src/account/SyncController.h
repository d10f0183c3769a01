#pragma once
// The one place from which script synchronisation starts. Runs are queued one
// behind the other in call order (never merged, never overlapping); unforced
// runs do nothing while cloud sync is off. The state of the latest run is
// published through syncStateProvider for the screens.
#include "core/ProviderContainerHandle.h"
#include "core/Providers.h"
#include "library/SyncRequester.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Clock;

struct SyncRunState {
    // notSynced: no run has succeeded for the signed-in user in this run of the app (the state
    // again after a user change); idle: the last run succeeded.
    enum class Kind { notSynced, idle, running, failed };
    Kind kind = Kind::idle;
    QString message; // of a failed run

    static SyncRunState notSynced() { return {Kind::notSynced, {}}; }
    static SyncRunState idle() { return {}; }
    static SyncRunState running() { return {Kind::running, {}}; }
    static SyncRunState failed(const QString &message) { return {Kind::failed, message}; }
    bool operator==(const SyncRunState &) const = default;
};

extern const StateProvider<SyncRunState> syncStateProvider;

class SyncController : public SyncRequester, public std::enable_shared_from_this<SyncController>
{
public:
    // The least time between two automatic runs on resume.
    static constexpr qint64 resumeIntervalMicros = 300'000'000;

    SyncController(ProviderContainer &container, const Clock &clock);
    ~SyncController() override;

    QFuture<void> sync(bool force = false) override;
    // One run with the cloud-sync check and the state updates.
    QFuture<void> runSyncGuarded(bool force);
    // The resume check; a second resume while one is in progress joins it.
    QFuture<void> runResumeSyncOnce();
    QFuture<void> autoSyncOnResume();

    SyncRunState state() const;
    // Runs that finish afterwards change nothing.
    void dispose() { m_disposed = true; }

private:
    // A run still in progress; the id tells a later run's slot from this one's.
    struct PendingRun {
        std::optional<QFuture<void>> future;
        quint64 id = 0;
    };

    void setState(const SyncRunState &state);
    // Keeps run in the slot until it finishes, unless a later run has taken the slot by then.
    void holdUntilFinished(PendingRun SyncController::*slot, const QFuture<void> &run);

    // Queued runs start after the ones before them, possibly once the container has gone.
    ProviderContainerHandle m_container;
    const Clock &m_clock;
    QDateTime m_lastAutoSyncAt;
    PendingRun m_pendingSync;
    PendingRun m_pendingResumeRun;
    bool m_disposed = false;
};

// The concrete controller of the engine; the app points syncControllerProvider at it.
extern const Provider<std::shared_ptr<SyncController>> cloudSyncControllerProvider;

// Tells when the app comes back to the foreground.
class AppResumeSource
{
public:
    virtual ~AppResumeSource() = default;
    // Calls onResumed on every return to the active state until the returned id is removed.
    virtual int onResumed(std::function<void()> onResumed) = 0;
    virtual void remove(int id) = 0;
};

// QGuiApplication::applicationStateChanged to Qt::ApplicationActive.
std::shared_ptr<AppResumeSource> applicationResumeSource();
extern const Provider<std::shared_ptr<AppResumeSource>> appResumeSourceProvider;

// The sync error as shown: the upgrade notice, or "Sync failed: " and the error.
QString syncFailureMessage(const QString &error);
