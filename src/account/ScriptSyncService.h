#pragma once
// Keeps the signed-in user's scripts and the backend table "ora_scripts" in step.
// One run pulls the rows changed since the last pull, then pushes every local
// script changed since it was last synchronised; per script the later
// modification time wins (the remote row wins a tie).
//
// The pull cursor is kept with the id of its user: a run for another user starts
// from the epoch, and signing out forgets both.
#include "core/Providers.h"
#include "library/OraScript.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class AppDatabase;
class BackendClient;
class BackendException;
class Clock;
class PreferencesStore;
struct PulledScriptRow;

inline constexpr const char *syncLastPullTimeKey = "sync_last_pull_time";
inline constexpr const char *syncLastPullUserKey = "sync_last_pull_user";
inline constexpr const char *scriptsTable = "ora_scripts";
inline constexpr const char *notSignedInError = "未登录";
inline constexpr const char *cloudSyncUpgradeRequired = "cloud_sync_upgrade_required";

struct SyncResult {
    bool success = false;
    std::optional<QString> error;
    bool operator==(const SyncResult &) const = default;
};

// How much one run pulls: the rows after the last page come with the next run.
struct SyncPullLimits {
    int pageSize = 1000;      // rows asked for per page
    int maxPages = 50;        // pages per run
    int applyBatchSize = 250; // rows per write transaction; the event loop runs between two
};

class ScriptSyncService : public std::enable_shared_from_this<ScriptSyncService>
{
public:
    ScriptSyncService(std::shared_ptr<BackendClient> backend, std::shared_ptr<AppDatabase> database,
                      std::shared_ptr<PreferencesStore> preferences, const Clock *clock = nullptr,
                      SyncPullLimits limits = SyncPullLimits());

    // Never throws: every failure becomes a failed result.
    QFuture<SyncResult> runSync();
    QFuture<void> pullRemoteChanges();
    // Reads and applies pulled rows; must run inside a write transaction. Returns the latest
    // remote time seen. Throws SyncRowError for a row that cannot be read.
    std::optional<QDateTime> applyRemoteRows(const QList<QVariantMap> &rows);
    // Applies rows already read; must run inside a write transaction. idsByUuid (the library's
    // script ids by lower-case uuid) gains the scripts it makes.
    void applyPulledRows(const QList<PulledScriptRow> &rows, QHash<QString, qint64> &idsByUuid);
    QFuture<void> pushLocalChanges();
    // Marks the script synchronised in a write transaction of its own, unless it changed
    // since the copy that was uploaded (it then stays dirty for the next run).
    void markPushed(const OraScript &uploaded);
    static bool needsPush(const OraScript &script);
    static QDateTime nextPullCursor(const std::optional<QDateTime> &latestRemote, const QDateTime &nowUtc,
                                    const QDateTime &cursor);
    static QString mapSyncError(const BackendException &error);
    QFuture<void> deleteCloudData();
    QFuture<void> detachLocalScriptsFromAccount();
    // Forgets the pull cursor (at sign-out).
    void forgetPullCursor();

    // The stored cursor when it belongs to this user, else the epoch; always UTC.
    QDateTime pullCursorFor(const QString &userId) const;

private:
    QDateTime nowUtc() const;
    std::optional<QString> signedInUserId() const;

    std::shared_ptr<BackendClient> m_backend;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    const Clock *m_clock;
    SyncPullLimits m_limits;
};

// "2026-03-01T09:00:00.000Z": UTC with milliseconds, the precision the database keeps.
QString syncTimestamp(const QDateTime &dateTime);
// Any ISO-8601 form (no zone: local time), as UTC; an invalid QDateTime when it is none.
QDateTime parseSyncTimestamp(const QString &text);

// The clock of the sync (the app's; tests put a fake one in its place).
extern const Provider<const Clock *> syncClockProvider;
extern const Provider<std::shared_ptr<ScriptSyncService>> syncServiceProvider;
