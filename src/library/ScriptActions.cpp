/*
 * Carries out the app's changes to scripts: each one finds the repository through the container,
 * writes, and then starts a delayed cloud sync. The methods that insert a script also notify the
 * created-script listener. Storing comes first, so a write that throws is neither counted nor
 * followed by a sync.
 */
#include "library/ScriptActions.h"

#include "core/Log.h"
#include "core/Timers.h"
#include "library/ScriptProviders.h"
#include "library/ScriptRecords.h"
#include "library/ScriptRepository.h"
#include "library/SyncRequester.h"

#include <algorithm>

ScriptActions::ScriptActions(ProviderContainer &container, TimerScheduler &timers, NowFunction now)
    : m_container(container), m_timers(timers), m_now(std::move(now))
{
}

ScriptActions::~ScriptActions() = default;

void ScriptActions::countCreatedScript()
{
    // The script is stored by now; a counter that could not be written must not
    // turn the save into a failure for the user.
    try {
        m_container->read(scriptCreatedListenerProvider)();
    } catch (const std::exception &error) {
        logError(QStringLiteral("Failed to count created script"), QStringLiteral("Scripts"),
                 QString::fromUtf8(error.what()));
    }
}

qint64 ScriptActions::createScriptRecord(const QString &content, const QString &description, const QString &title,
                                         const QStringList &tags)
{
    const OraScript script = createScript(content, description, title, tags, m_now().toUTC());
    const qint64 id = m_container->read(scriptRepositoryProvider)->insertScript(script);
    countCreatedScript();
    scheduleCloudSync();
    return id;
}

OraScript ScriptActions::insertScriptRecord(const OraScript &script)
{
    const qint64 id = m_container->read(scriptRepositoryProvider)->insertScript(script);
    countCreatedScript();
    scheduleCloudSync();
    // The caller's own script keeps its old id; only the returned copy names the stored row.
    return script.copyWith({.id = id});
}

void ScriptActions::updateScriptRecord(const OraScript &script)
{
    m_container->read(scriptRepositoryProvider)->saveScript(script);
    scheduleCloudSync();
}

std::optional<OraScript> ScriptActions::updateScriptContent(qint64 id, const QString &content)
{
    const std::shared_ptr<ScriptRepository> repository = m_container->read(scriptRepositoryProvider);
    // The stored script is the base for the edit, not the selected copy, which may be older.
    const std::optional<OraScript> found = repository->findActiveScript(id);
    if (!found)
        return std::nullopt;
    const OraScript updated = withContent(*found, content, m_now().toUTC());
    repository->saveScript(updated);
    const std::optional<OraScript> selected = m_container->read(selectedScriptProvider);
    // The selection holds its own copy of the script and would go on showing the old content. It
    // is replaced only if it is the same script, so editing another one does not change what is
    // selected.
    if (selected && selected->id == id)
        m_container->notifier(selectedScriptProvider)->setState(updated);
    scheduleCloudSync();
    return updated;
}

bool ScriptActions::deleteScriptRecord(qint64 id)
{
    const bool deleted = m_container->read(scriptRepositoryProvider)->softDeleteScript(id);
    if (deleted)
        scheduleCloudSync();
    return deleted;
}

void ScriptActions::scheduleCloudSync()
{
    // Finished timers are cleared on the next call, not in their own callback, where erasing would
    // destroy the timer that is still running.
    std::erase_if(m_syncTimers, [](const std::unique_ptr<Timer> &timer) { return !timer->isActive(); });
    m_syncTimers.push_back(m_timers.singleShot(cloudSyncDelayMs, [this] {
        // Looked up when the timer fires, since the container may have gone during the delay.
        ProviderContainer *container = m_container.get();
        if (!container)
            return; // the app's container has gone: nothing left to sync
        // An exception leaving this callback would reach the timer's caller, not the code that
        // asked for the change.
        try {
            container->read(syncControllerProvider)->sync(false);
        } catch (...) {
            // The sync controller keeps its own status; nothing to report here.
        }
    }));
}
