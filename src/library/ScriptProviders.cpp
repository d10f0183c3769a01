/*
 * Wires the script state together: the database service gives the repository, and the repository's
 * database feeds both the live list and the search index. ScriptsNotifier::build answers with
 * loading and leaves a ScriptListWatcher behind, whose callbacks set each later state. The list
 * and the index each listen for commits to the script collection on their own.
 */
#include "library/ScriptProviders.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Timers.h"
#include "library/DatabaseError.h"
#include "library/DatabaseSchema.h"
#include "library/DatabaseService.h"
#include "library/ScriptActions.h"
#include "library/ScriptListWatcher.h"
#include "library/ScriptRepository.h"
#include "library/ScriptSearchIndex.h"

namespace {
QDateTime utcNow()
{
    return appClock().now().toUTC();
}

// Created on first use and then shared by all ScriptActions built here; a static object outlives
// them until the program shuts down.
TimerScheduler &scriptTimers()
{
    static QtTimerScheduler timers;
    return timers;
}
} // namespace

// Defined here, where ScriptListWatcher is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
ScriptsNotifier::~ScriptsNotifier() = default;

void ScriptsNotifier::fail(const QString &error)
{
    logError(QStringLiteral("Failed to load scripts"), QStringLiteral("Scripts"), error);
}

ScriptListState ScriptsNotifier::build()
{
    // The old watcher goes first, so it can no longer set a state during the rebuild, and none is
    // left behind when the repository cannot be had.
    m_watcher.reset();
    std::shared_ptr<ScriptRepository> repository;
    try {
        repository = ref().watch(scriptRepositoryProvider);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        fail(text);
        return ScriptListState::error(text);
    }
    m_watcher = std::make_unique<ScriptListWatcher>(
        repository->database(),
        [this](const QList<ScriptSummary> &scripts) { setState(ScriptListState::data(scripts)); },
        [this](const QString &error) {
            fail(error);
            // Passes the last list along with the error, so a failed refresh does not lose the
            // scripts already loaded.
            setState(ScriptListState::error(error, state().valueOrNull()));
        });
    m_watcher->start();
    ref().onDispose([this] { m_watcher.reset(); });
    return ScriptListState::loading();
}

const Provider<DatabaseService *> databaseServiceProvider([](ProviderRef &) { return &databaseServiceInstance(); },
                                                          "databaseServiceProvider");

const Provider<std::shared_ptr<ScriptRepository>> scriptRepositoryProvider(
    [](ProviderRef &ref) {
        // The reset callback keeps this bare pointer, so the service must outlive the repository.
        DatabaseService *service = ref.watch(databaseServiceProvider);
        return std::make_shared<ScriptRepository>(
            service->database(), [service] { service->resetDefaultScriptsFlag(); }, utcNow);
    },
    "scriptRepositoryProvider");

const Provider<std::shared_ptr<ScriptActions>> scriptActionsProvider(
    [](ProviderRef &ref) { return std::make_shared<ScriptActions>(ref.container(), scriptTimers(), utcNow); },
    "scriptActionsProvider");

const Provider<std::shared_ptr<ScriptSearchIndex>> scriptSearchIndexProvider(
    [](ProviderRef &ref) {
        const std::shared_ptr<AppDatabase> database = ref.watch(scriptRepositoryProvider)->database();
        auto index = std::make_shared<ScriptSearchIndex>(database);
        ScriptSearchIndex *raw = index.get();
        // The index is the connection's context object, so the connection ends with it. The lambda
        // holds the bare pointer because a shared_ptr in there would keep the index alive through
        // its own connection.
        QObject::connect(database.get(), &AppDatabase::collectionChanged, raw, [raw](const QString &collection) {
            if (collection == QLatin1String(schema::oraScriptCollection))
                raw->refresh();
        });
        return index;
    },
    "scriptSearchIndexProvider");

void startScriptSearchIndex(ProviderContainer &container)
{
    try {
        container.read(scriptSearchIndexProvider);
    } catch (const std::exception &) {
        // No database yet: the first search asks again.
    }
}

// The default is a callable that does nothing, so callers need no check for an empty function.
const Provider<ScriptCreatedListener>
    scriptCreatedListenerProvider([](ProviderRef &) { return ScriptCreatedListener([] {}); },
                                  "scriptCreatedListenerProvider");

const NotifierProvider<ScriptsNotifier> scriptsProvider("scriptsProvider");

const StateProvider<std::optional<OraScript>>
    selectedScriptProvider([](ProviderRef &) { return std::optional<OraScript>(); }, "selectedScriptProvider");

const StateProvider<std::optional<qint64>>
    selectedScriptIdProvider([](ProviderRef &) { return std::optional<qint64>(); }, "selectedScriptIdProvider");
