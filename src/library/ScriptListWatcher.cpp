/*
 * Turns commit signals into list reads, one at a time: query() starts a read or, while one runs,
 * only sets m_dirty, and the handler of the running read starts the follow-up. Three commits
 * during one read therefore cause one more read.
 */
#include "library/ScriptListWatcher.h"

#include "library/AppDatabase.h"
#include "library/DatabaseSchema.h"
#include "library/ScriptCollection.h"

#include <QPointer>

ScriptListWatcher::ScriptListWatcher(std::shared_ptr<AppDatabase> database, ListCallback onList, ErrorCallback onError)
    : m_database(std::move(database)), m_onList(std::move(onList)), m_onError(std::move(onError))
{
    connect(m_database.get(), &AppDatabase::collectionChanged, this, [this](const QString &collection) {
        if (collection == QLatin1String(schema::oraScriptCollection))
            query();
    });
}

void ScriptListWatcher::start()
{
    query();
}

void ScriptListWatcher::query()
{
    if (m_running) {
        m_dirty = true;
        return;
    }
    m_running = true;
    m_dirty = false;
    m_database->readAsync<QList<ScriptSummary>>(
        this, [](SqliteConnection &connection) { return ScriptCollection::readActiveSummariesNewestFirst(connection); },
        [this](std::optional<QList<ScriptSummary>> scripts, const QString &error) {
            // Cleared before the callback, so a query() that the callback sets off starts a read
            // instead of only marking m_dirty.
            m_running = false;
            // A callback may end this watcher (the provider is rebuilt).
            QPointer<ScriptListWatcher> self(this);
            if (scripts)
                m_onList(*scripts);
            else
                m_onError(error);
            // self is tested first, because m_dirty is gone once the watcher is.
            if (self && m_dirty)
                query();
        });
}
