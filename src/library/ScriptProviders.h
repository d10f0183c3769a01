#pragma once
// The global script state: the repository, the actions, the live list and the selection.
#include "core/AsyncValue.h"
#include "core/Providers.h"
#include "library/OraScript.h"
#include "library/ScriptSummary.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class ScriptActions;
class ScriptListWatcher;
class ScriptRepository;
class ScriptSearchIndex;

// The live list: loading until the first result, then the scripts (not
// deleted, newest updatedAt first) or the error. Its records carry no full
// text; selecting a script reads its text (ScriptRepository::findActiveScript).
using ScriptListState = AsyncValue<QList<ScriptSummary>>;

class ScriptsNotifier : public Notifier<ScriptListState>
{
public:
    ~ScriptsNotifier() override;

protected:
    ScriptListState build() override;

private:
    void fail(const QString &error);
    std::unique_ptr<ScriptListWatcher> m_watcher;
};

// The database service the script providers read; tests put their own in its place.
extern const Provider<DatabaseService *> databaseServiceProvider;
// Fails with "DatabaseService not initialized. Call initialize() first." before the database is open.
extern const Provider<std::shared_ptr<ScriptRepository>> scriptRepositoryProvider;
extern const Provider<std::shared_ptr<ScriptActions>> scriptActionsProvider;
// The home's text search over the open database, refreshed after every commit that touched the
// scripts; fails like the repository before the database is open.
extern const Provider<std::shared_ptr<ScriptSearchIndex>> scriptSearchIndexProvider;
// Creates the search index (it then catches up in the background); does nothing before the
// database is open.
void startScriptSearchIndex(ProviderContainer &container);
// Told after each new script is stored; it may throw (the save stands). Does nothing unless the
// app installs one (it counts created scripts for its review prompt).
using ScriptCreatedListener = std::function<void()>;
extern const Provider<ScriptCreatedListener> scriptCreatedListenerProvider;
// Retry: invalidate it; it is built again from the start.
extern const NotifierProvider<ScriptsNotifier> scriptsProvider;
extern const StateProvider<std::optional<OraScript>> selectedScriptProvider;
extern const StateProvider<std::optional<qint64>> selectedScriptIdProvider;
